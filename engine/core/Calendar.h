// Calendar and region: the local date and time, the culture's date text, and
// the two-letter region code.
//
// The culture comes from the process locale (LC_ALL, then LC_TIME, then LANG;
// the first one set and not empty). Its date text is the short date, a space,
// and the long time, e.g. "12/23/2026 3:19:52 PM" for en-US and
// "23.12.2026 15:19:52" for de-DE; ParseDateTime reads that same form back.
// Known cultures: en-US, en-GB, fr-FR, de-DE, zh-CN, ru-RU; another territory
// of a known language takes that language's culture (de_AT -> de-DE), and
// anything else, C and POSIX included, takes the invariant culture
// ("12/23/2026 15:19:52").
//
// The region is the territory of the same locale (en_US.UTF-8 -> "US"), or the
// --region override; when neither names one the region is the empty text and
// callers decide what that means.
//
// Tests pin the clock and the culture:
//   engine::Calendar::SetNowOverride(engine::DateTime{2026, 12, 23, 15, 19, 52});
//   engine::Calendar::SetCultureOverride("de-DE");
//   engine::Calendar::FormatDateTime(engine::Calendar::Today());  // "23.12.2026 00:00:00"
//
// Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A civil date and time with no time zone attached (local wall-clock time).
struct DateTime {
    int Year = 1;
    int Month = 1;   // 1..12
    int Day = 1;     // 1..31
    int Hour = 0;    // 0..23
    int Minute = 0;
    int Second = 0;

    bool IsValid() const;
    DateTime Date() const { return {Year, Month, Day, 0, 0, 0}; }  // the same day at 00:00:00
    int64_t SecondsSinceEpoch() const;                // civil seconds since 1970-01-01 00:00:00
    static DateTime FromSecondsSinceEpoch(int64_t seconds);
    auto operator<=>(const DateTime&) const = default;
};

// to - from, in seconds and in (fractional) days.
int64_t SecondsBetween(const DateTime& from, const DateTime& to);
double DaysBetween(const DateTime& from, const DateTime& to);

// The date and time patterns of one culture. Pattern letters: d dd M MM yyyy
// (date), h hh (12-hour) H HH mm ss tt (time, tt = AM/PM designator); any other
// character is literal.
struct Culture {
    std::string Name;              // "en-US"; "" for the invariant culture
    std::string ShortDatePattern;  // "M/d/yyyy"
    std::string LongTimePattern;   // "h:mm:ss tt"
    std::string AmDesignator = "AM";
    std::string PmDesignator = "PM";
};

namespace Calendar {
DateTime Now();    // local time, or the override
DateTime Today();  // Now() at 00:00:00
void SetNowOverride(std::optional<DateTime> now);  // nullopt returns to the clock

const Culture& CurrentCulture();
// Accepts "de-DE" or a locale text such as "de_DE.UTF-8"; false (and a warning)
// when it names no known culture. nullopt returns to the process locale.
bool SetCultureOverride(std::optional<std::string_view> name);
const Culture* FindCulture(std::string_view nameOrLocale);  // null when unknown
const Culture& InvariantCulture();

// Short date, a space, long time.
std::string FormatDateTime(const DateTime& value);
std::string FormatDateTime(const DateTime& value, const Culture& culture);
// Reads that form back (surrounding spaces allowed; the time may be left out,
// meaning 00:00:00). Empty when the text is not a valid date of the culture.
std::optional<DateTime> ParseDateTime(std::string_view text);
std::optional<DateTime> ParseDateTime(std::string_view text, const Culture& culture);

// Two upper-case letters, or "" when unknown.
std::string Region();
// "ru" or "RU"; false (and an error naming the value) when it is not two letters.
// nullopt returns to the process locale.
bool SetRegionOverride(std::optional<std::string_view> code);

// The locale text the culture and region come from ("" when none is set).
std::string LocaleFromEnvironment();
}  // namespace Calendar

}  // namespace engine
