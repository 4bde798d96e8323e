/*
 * Supplies the local date and time, converts them to and from a culture's text, and derives
 * culture and region from the locale. Formatting and parsing share one tokenizer, ForEachToken, so
 * a pattern means the same in both directions. Three file-level overrides for clock, culture and
 * region are consulted before the system clock or the environment; they have no lock. Date
 * arithmetic goes through civil seconds since 1970, with no time zone involved.
 */
#include "engine/core/Calendar.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// .NET-style patterns, so the texts look like those a phone of that culture writes.
const Culture kInvariant{"", "MM/dd/yyyy", "HH:mm:ss"};
// FindCulture returns pointers into this table and cultureOverride keeps one, so the entries must
// stay in place for the whole run.
const std::array<Culture, 6> kCultures{{
    {"en-US", "M/d/yyyy", "h:mm:ss tt"},
    {"en-GB", "dd/MM/yyyy", "HH:mm:ss"},
    {"fr-FR", "dd/MM/yyyy", "HH:mm:ss"},
    {"de-DE", "dd.MM.yyyy", "HH:mm:ss"},
    {"zh-CN", "yyyy/M/d", "H:mm:ss"},
    {"ru-RU", "dd.MM.yyyy", "H:mm:ss"},
}};
// The culture a locale of a known language but another territory falls back to.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kLanguageDefaults{{
    {"en", "en-US"}, {"fr", "fr-FR"}, {"de", "de-DE"}, {"zh", "zh-CN"}, {"ru", "ru-RU"},
}};

// An empty or null override means the real source is used: the clock for this one, the locale for
// the two below.
std::optional<DateTime> nowOverride;
const Culture* cultureOverride = nullptr;
std::optional<std::string> regionOverride;

// These helpers handle ASCII only and ignore the C locale, so locale names and designators compare
// alike everywhere.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

struct LocaleParts {
    std::string language;   // lower case
    std::string territory;  // as written
};

// "de_DE.UTF-8@euro" or "de-DE" -> {"de", "DE"}.
LocaleParts SplitLocale(std::string_view text) {
    // Encoding and modifier go first, so that a dash in "UTF-8" is not taken for the separator:
    // "en_US.UTF-8" becomes "en_US", then "en" and "US".
    const size_t end = text.find_first_of(".@");
    if (end != std::string_view::npos) text = text.substr(0, end);
    LocaleParts parts;
    const size_t sep = text.find_first_of("_-");
    for (const char c : text.substr(0, sep)) parts.language += ToLower(c);
    if (sep != std::string_view::npos) parts.territory = std::string(text.substr(sep + 1));
    return parts;
}

// Requires exactly two ASCII letters and returns them in upper case, so "us" gives "US", while
// "USA" and "U1" give none.
std::optional<std::string> TwoLetterCode(std::string_view text) {
    if (text.size() != 2 || !IsAsciiLetter(text[0]) || !IsAsciiLetter(text[1])) return std::nullopt;
    return std::string{ToUpper(text[0]), ToUpper(text[1])};
}

// One run of a pattern: a letter repeated, or a single literal character.
struct Token {
    char letter;  // 0 for a literal
    int count;
    char literal;
};

bool IsPatternLetter(char c) {
    return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
}

// Splits "M/d/yyyy" into M once, a slash, d once, a slash and y four times. The callback has no
// way to stop the walk, so a caller that fails must ignore the remaining tokens itself.
template <typename F>
void ForEachToken(std::string_view pattern, F&& f) {
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (!IsPatternLetter(c)) {
            f(Token{0, 1, c});
            ++i;
            continue;
        }
        size_t j = i;
        while (j < pattern.size() && pattern[j] == c) ++j;
        f(Token{c, int(j - i), 0});
        i = j;
    }
}

// Pads with zeros but never cuts: 7 with two digits gives "07", and 2026 with two digits stays
// "2026".
void AppendNumber(std::string& out, int value, int minDigits) {
    std::string digits = std::to_string(value);
    if (int(digits.size()) < minDigits) out.append(size_t(minDigits) - digits.size(), '0');
    out += digits;
}

void FormatPattern(std::string& out, std::string_view pattern, const DateTime& v, const Culture& c) {
    ForEachToken(pattern, [&](const Token& t) {
        const int pad = t.count >= 2 ? t.count : 1;
        switch (t.letter) {
            case 0: out += t.literal; break;
            case 'd': AppendNumber(out, v.Day, pad); break;
            case 'M': AppendNumber(out, v.Month, pad); break;
            case 'y': AppendNumber(out, v.Year, t.count); break;
            // On the 12-hour clock both 0 and 12 are written as 12, and 13 becomes 1.
            case 'h': AppendNumber(out, v.Hour % 12 == 0 ? 12 : v.Hour % 12, pad); break;
            case 'H': AppendNumber(out, v.Hour, pad); break;
            case 'm': AppendNumber(out, v.Minute, pad); break;
            case 's': AppendNumber(out, v.Second, pad); break;
            case 't': out += v.Hour < 12 ? c.AmDesignator : c.PmDesignator; break;
        }
    });
}

// Reads one pattern against the text from `pos`; fills the fields it names.
class PatternReader {
public:
    // The position is held by reference, so the reader for the time continues where the caller
    // left off after the date. The 12-hour value and the AM/PM flag belong to one reader, hence to
    // one pattern.
    PatternReader(std::string_view text, size_t& pos, const Culture& culture)
        : text(text), pos(pos), culture(culture) {}

    bool Read(std::string_view pattern, DateTime& v) {
        bool ok = true;
        ForEachToken(pattern, [&](const Token& t) {
            if (ok) ok = ReadToken(t, v);
        });
        // The hour is settled after the whole pattern, because the designator may come after it.
        // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
        if (ok && hour12) {
            if (*hour12 < 1 || *hour12 > 12) return false;
            v.Hour = (*hour12 % 12) + (isPm ? 12 : 0);
        }
        return ok;
    }

private:
    bool ReadToken(const Token& t, DateTime& v) {
        switch (t.letter) {
            case 0: return ReadLiteral(t.literal);
            // Up to two digits are taken whether the pattern has one letter or two, so "1/5/2026"
            // and "01/05/2026" read alike. Ranges are left to DateTime::IsValid.
            case 'd': return ReadNumber(2, v.Day);
            case 'M': return ReadNumber(2, v.Month);
            case 'y': return ReadNumber(std::max(4, t.count), v.Year);
            case 'h': {
                int h = 0;
                if (!ReadNumber(2, h)) return false;
                hour12 = h;
                return true;
            }
            case 'H': return ReadNumber(2, v.Hour);
            case 'm': return ReadNumber(2, v.Minute);
            case 's': return ReadNumber(2, v.Second);
            case 't': return ReadDesignator();
        }
        return false;
    }

    bool ReadLiteral(char c) {
        // One space in the pattern accepts a run of spaces and tabs, but needs at least one.
        if (IsSpace(c)) {
            if (pos >= text.size() || !IsSpace(text[pos])) return false;
            while (pos < text.size() && IsSpace(text[pos])) ++pos;
            return true;
        }
        if (pos >= text.size() || text[pos] != c) return false;
        ++pos;
        return true;
    }

    // Takes digits until the limit or the first other character, and leaves out untouched when
    // there are none. With the limits passed here the value cannot overflow an int.
    bool ReadNumber(int maxDigits, int& out) {
        int value = 0;
        int digits = 0;
        while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0) return false;
        out = value;
        return true;
    }

    bool Matches(std::string_view word) const {
        // pos never passes the end of the text, so the subtraction cannot wrap. An empty
        // designator is refused, as it would match everywhere.
        if (word.empty() || text.size() - pos < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (ToLower(text[pos + i]) != ToLower(word[i])) return false;
        return true;
    }

    bool ReadDesignator() {
        if (Matches(culture.AmDesignator)) {
            pos += culture.AmDesignator.size();
            isPm = false;
            return true;
        }
        if (Matches(culture.PmDesignator)) {
            pos += culture.PmDesignator.size();
            isPm = true;
            return true;
        }
        return false;
    }

    std::string_view text;
    size_t& pos;
    const Culture& culture;
    std::optional<int> hour12;
    bool isPm = false;
};

// Needs a real calendar date; the casts to unsigned would turn a negative month or day into a
// large number.
std::chrono::sys_days ToDays(const DateTime& v) {
    return std::chrono::sys_days{std::chrono::year{v.Year} / std::chrono::month{unsigned(v.Month)} /
                                 std::chrono::day{unsigned(v.Day)}};
}

DateTime ClockNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // If the local time cannot be computed, the same instant is given as UTC. In the normal case,
    // tm counts years from 1900 and months from 0, hence the additions.
    if (!localtime_r(&t, &local)) return DateTime::FromSecondsSinceEpoch(int64_t(t));
    // A leap second (tm_sec 60) reads as the last second of the minute.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
            std::min(local.tm_sec, 59)};
}

}  // namespace

bool DateTime::IsValid() const {
    if (Year < 1 || Year > 9999) return false;
    // Coarse ranges are tested before the casts to unsigned. ymd.ok() then settles month lengths
    // and leap years: 29 February passes in 2028 but not in 2026.
    if (Month < 1 || Month > 12 || Day < 1 || Day > 31) return false;
    const std::chrono::year_month_day ymd{std::chrono::year{Year}, std::chrono::month{unsigned(Month)},
                                          std::chrono::day{unsigned(Day)}};
    return ymd.ok() && Hour >= 0 && Hour < 24 && Minute >= 0 && Minute < 60 && Second >= 0 && Second < 60;
}

// Each civil day counts as 86400 seconds, so clock changes for daylight saving do not appear in
// differences.
int64_t DateTime::SecondsSinceEpoch() const {
    const int64_t days = ToDays(*this).time_since_epoch().count();
    return days * kSecondsPerDay + Hour * 3600 + Minute * 60 + Second;
}

DateTime DateTime::FromSecondsSinceEpoch(int64_t seconds) {
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    // Division truncates toward zero, so times before 1970 need a step back: -1 gives day 0 and
    // rest -1, which becomes day -1 and rest 86399, that is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), int(rest / 3600),
            int(rest / 60 % 60), int(rest % 60)};
}

int64_t SecondsBetween(const DateTime& from, const DateTime& to) {
    return to.SecondsSinceEpoch() - from.SecondsSinceEpoch();
}

// Counts elapsed time, not midnights crossed: 36 hours give 1.5, and the result is negative when
// to is earlier than from.
double DaysBetween(const DateTime& from, const DateTime& to) {
    return double(SecondsBetween(from, to)) / double(kSecondsPerDay);
}

namespace Calendar {

DateTime Now() { return nowOverride ? *nowOverride : ClockNow(); }
DateTime Today() { return Now().Date(); }
void SetNowOverride(std::optional<DateTime> now) { nowOverride = now; }

const Culture& InvariantCulture() { return kInvariant; }

// Tries the exact culture first, then the default of the language. "de_AT" finds no "de-AT" and
// ends at de-DE; "zh_Hans_CN" has no two-letter territory and ends at zh-CN. Null is kept apart
// from the invariant culture so that SetCultureOverride can refuse an unknown name.
const Culture* FindCulture(std::string_view nameOrLocale) {
    const LocaleParts parts = SplitLocale(nameOrLocale);
    if (parts.language.empty() || parts.language == "c" || parts.language == "posix") return &kInvariant;
    const std::optional<std::string> territory = TwoLetterCode(parts.territory);
    if (territory) {
        const std::string name = parts.language + "-" + *territory;
        for (const Culture& c : kCultures)
            if (c.Name == name) return &c;
    }
    for (const auto& [language, cultureName] : kLanguageDefaults) {
        if (language != parts.language) continue;
        for (const Culture& c : kCultures)
            if (c.Name == cultureName) return &c;
    }
    return nullptr;
}

std::string LocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset, so the next one is tried.
        if (value && *value) return value;
    }
    return "";
}

// Without an override the environment is read again on each call, and an unknown locale falls back
// to the invariant culture.
const Culture& CurrentCulture() {
    if (cultureOverride) return *cultureOverride;
    const Culture* c = FindCulture(LocaleFromEnvironment());
    return c ? *c : kInvariant;
}

bool SetCultureOverride(std::optional<std::string_view> name) {
    if (!name) {
        cultureOverride = nullptr;
        return true;
    }
    // Looked up before anything is stored, so a refused name leaves the earlier override in force.
    const Culture* c = FindCulture(*name);
    if (!c) {
        Log::Warning("unknown culture \"" + std::string(*name) + "\"; keeping " +
                     (CurrentCulture().Name.empty() ? std::string("the invariant culture") : CurrentCulture().Name));
        return false;
    }
    cultureOverride = c;
    return true;
}

std::string FormatDateTime(const DateTime& value) { return FormatDateTime(value, CurrentCulture()); }

std::string FormatDateTime(const DateTime& value, const Culture& culture) {
    std::string out;
    FormatPattern(out, culture.ShortDatePattern, value, culture);
    out += ' ';
    FormatPattern(out, culture.LongTimePattern, value, culture);
    return out;
}

std::optional<DateTime> ParseDateTime(std::string_view text) { return ParseDateTime(text, CurrentCulture()); }

std::optional<DateTime> ParseDateTime(std::string_view text, const Culture& culture) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // Starts from zeros, not the defaults of DateTime: a time left out reads as midnight, and a
    // date field the pattern failed to fill would be caught by IsValid.
    DateTime v{0, 0, 0, 0, 0, 0};
    size_t pos = 0;
    if (!PatternReader(text, pos, culture).Read(culture.ShortDatePattern, v)) return std::nullopt;
    // In "12/23/2026 3:19:52 PM" under en-US the date ends at position 10; the space is skipped
    // and the time yields hour 15. "12/23/20261" is refused, as the year stops after four digits
    // and the leftover "1" is not a space.
    if (pos < text.size()) {
        if (!IsSpace(text[pos])) return std::nullopt;
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
        if (!PatternReader(text, pos, culture).Read(culture.LongTimePattern, v)) return std::nullopt;
        if (pos != text.size()) return std::nullopt;
    }
    // The readers check form only, so a date such as 30 February gets this far and is refused
    // here.
    if (!v.IsValid()) return std::nullopt;
    return v;
}

std::string Region() {
    if (regionOverride) return *regionOverride;
    // Uses only the written territory, not the culture's default: the locale "de" selects de-DE
    // but gives an empty region.
    return TwoLetterCode(SplitLocale(LocaleFromEnvironment()).territory).value_or("");
}

bool SetRegionOverride(std::optional<std::string_view> code) {
    if (!code) {
        regionOverride.reset();
        return true;
    }
    // Checked before the assignment, so a bad code keeps the earlier region, which the message
    // then names.
    std::optional<std::string> region = TwoLetterCode(*code);
    if (!region) {
        Log::Error("--region \"" + std::string(*code) + "\" is not a two-letter region code; keeping " +
                   (Region().empty() ? std::string("no region") : Region()));
        return false;
    }
    regionOverride = std::move(region);
    return true;
}

}  // namespace Calendar
}  // namespace engine
