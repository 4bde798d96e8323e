/*
 * Reads a gettext message catalogue into memory, picks the player's language and answers every
 * text lookup, with the English text as the fallback. MessageFile::Parse checks the raw bytes,
 * hands the header entry to ReadPluralForms and keeps the other entries in a map; RuleParser turns
 * the plural rule into an Expr tree that PluralIndex evaluates for each count.
 * Translation::UseFirst chooses and loads one catalogue, and until it succeeds lookups return the
 * English they were given. Tr and TrN go through the single Translation from Texts, so a language
 * change shows in the next call, while strings already returned are copies and stay as they were.
 */
#include "engine/core/Catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

constexpr uint32_t kMagic = 0x950412de;
// 16 << 20 is 16777216 bytes (16 MiB), the size limit UseFirst hands to AtomicFile::Read.
constexpr size_t kMaxFileBytes = 16u << 20;
constexpr const char* kDomain = "quiv";

// Walks the text one sequence at a time: the lead byte gives the length n, then the n - 1 bytes
// after it must look like 10xxxxxx. Empty text passes.
bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // C0 and C1 could only start overlong forms of ASCII, and F5 upward would lie beyond
        // U+10FFFF, so they get length 0 and are refused, as is a continuation byte in lead
        // position.
        const size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The result has at least one element: empty text gives one empty string, and a trailing separator
// gives an empty last one. MessageFile::Find relies on this when it takes front() of an entry.
std::vector<std::string> Split(std::string_view s, char at) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        const size_t to = s.find(at, from);
        out.emplace_back(s.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
        if (to == std::string_view::npos) return out;
        from = to + 1;
    }
}

}  // namespace

// The plural rule as a tree: a C expression over n, as gettext writes it.
struct MessageFile::Expr {
    char op = 0;  // 'n', '#' (number), '!', '?', and the binary operators ('|' for ||, '&' for &&,
                  // '=' ==, '~' !=, '<', '>', 'l' <=, 'g' >=, '+', '-', '*', '/', '%')
    unsigned long value = 0;
    // Which children are set depends on op: none for 'n' and '#', a for '!', a and b for the
    // binary operators, all three for '?'. Eval follows them without a null check, so a new
    // operator must keep to this.
    std::shared_ptr<const Expr> a, b, c;

    unsigned long Eval(unsigned long n) const {
        switch (op) {
            case 'n': return n;
            case '#': return value;
            case '!': return !a->Eval(n);
            case '?': return a->Eval(n) ? b->Eval(n) : c->Eval(n);
            case '|': return a->Eval(n) || b->Eval(n);
            case '&': return a->Eval(n) && b->Eval(n);
            default: break;
        }
        // Leaves and '!' have returned by now, so b is set here. '|', '&' and '?' returned earlier
        // too, which leaves the side they don't need unevaluated, as in C.
        const unsigned long x = a->Eval(n), y = b->Eval(n);
        switch (op) {
            case '=': return x == y;
            case '~': return x != y;
            case '<': return x < y;
            case '>': return x > y;
            case 'l': return x <= y;
            case 'g': return x >= y;
            case '+': return x + y;
            // Unsigned arithmetic: n - 1 for n = 0 wraps to a huge value. If that ends up as the
            // result of the rule, PluralIndex turns it into form 0.
            case '-': return x - y;
            case '*': return x * y;
            case '/': return y ? x / y : 0;  // a rule dividing by zero picks the first form, never traps
            case '%': return y ? x % y : 0;
            default: return 0;
        }
    }
};

namespace {

using ExprPtr = std::shared_ptr<const MessageFile::Expr>;

// Recursive descent with one method per precedence level, from Cond (?:, loosest) down to Primary
// (n, a number, parentheses). Each level asks the next tighter one for its operands, so n%10==1 &&
// n%100!=11 groups as in C without a precedence table. An instance parses one text once, since at,
// depth and ok are not reset.
class RuleParser {
public:
    explicit RuleParser(std::string_view text) : s(text) {}
    ExprPtr Parse() {
        ExprPtr e = Cond();
        Skip();
        // Leftover text is an error: "n 1" parses n, stops before the 1 and gives null.
        return ok && at == s.size() ? e : nullptr;
    }

private:
    static ExprPtr Make(char op, ExprPtr a = nullptr, ExprPtr b = nullptr, ExprPtr c = nullptr, unsigned long v = 0) {
        auto e = std::make_shared<MessageFile::Expr>();
        e->op = op, e->a = std::move(a), e->b = std::move(b), e->c = std::move(c), e->value = v;
        return e;
    }
    void Skip() {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    }
    // Skips spaces, then consumes the token if it is next. On a mismatch nothing but the spaces is
    // consumed, so callers can try one operator after another.
    bool Eat(std::string_view token) {
        Skip();
        if (s.substr(at, token.size()) != token) return false;
        // "<" must not eat the start of "<=", nor "!" of "!="
        if (token.size() == 1 && at + 1 < s.size() && s[at + 1] == '=' && std::strchr("<>!=", token[0])) return false;
        at += token.size();
        return true;
    }
    // Returns a real node and not null, so callers can finish building their trees on the way out.
    // The cleared ok ends the operator loops and makes Parse return null.
    ExprPtr Fail() {
        ok = false;
        return Make('#');
    }
    ExprPtr Cond() {
        // Bounds the recursion. A pair of parentheses costs two levels, one here and one in Unary:
        // a bare n reaches depth 2, 31 pairs around it reach 64 and pass, and 32 pairs are
        // refused.
        if (++depth > 64) return Fail();
        ExprPtr e = Or();
        if (ok && Eat("?")) {
            ExprPtr yes = Cond();
            if (!Eat(":")) return Fail();
            // The else branch is a whole conditional again, so n==1 ? 0 : n==2 ? 1 : 2 groups to
            // the right, as in C.
            ExprPtr no = Cond();
            e = Make('?', e, yes, no);
        }
        --depth;
        return e;
    }
    ExprPtr Or() {
        ExprPtr e = And();
        while (ok && Eat("||")) e = Make('|', e, And());
        return e;
    }
    ExprPtr And() {
        ExprPtr e = Equality();
        while (ok && Eat("&&")) e = Make('&', e, Equality());
        return e;
    }
    ExprPtr Equality() {
        ExprPtr e = Relation();
        while (ok) {
            if (Eat("==")) e = Make('=', e, Relation());
            else if (Eat("!=")) e = Make('~', e, Relation());
            else break;
        }
        return e;
    }
    ExprPtr Relation() {
        ExprPtr e = Sum();
        while (ok) {
            if (Eat("<=")) e = Make('l', e, Sum());
            else if (Eat(">=")) e = Make('g', e, Sum());
            else if (Eat("<")) e = Make('<', e, Sum());
            else if (Eat(">")) e = Make('>', e, Sum());
            else break;
        }
        return e;
    }
    ExprPtr Sum() {
        ExprPtr e = Product();
        // The loop wraps the tree built so far as the left operand, which makes operators of one
        // level group to the left: 10-4-3 is (10-4)-3 = 3. Recursing on the right side would give
        // 9.
        while (ok) {
            if (Eat("+")) e = Make('+', e, Product());
            else if (Eat("-")) e = Make('-', e, Product());
            else break;
        }
        return e;
    }
    ExprPtr Product() {
        ExprPtr e = Unary();
        while (ok) {
            if (Eat("*")) e = Make('*', e, Unary());
            else if (Eat("/")) e = Make('/', e, Unary());
            else if (Eat("%")) e = Make('%', e, Unary());
            else break;
        }
        return e;
    }
    ExprPtr Unary() {
        if (++depth > 64) return Fail();
        ExprPtr e;
        if (Eat("!")) e = Make('!', Unary());
        else e = Primary();
        --depth;
        return e;
    }
    ExprPtr Primary() {
        Skip();
        if (at < s.size() && s[at] == 'n') {
            ++at;
            return Make('n');
        }
        if (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
            unsigned long v = 0;
            size_t digits = 0;
            while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
                // Nine digits at most: 999999999 fits an unsigned long even where that is 32 bits
                // wide.
                if (++digits > 9) return Fail();
                v = v * 10 + unsigned(s[at++] - '0');
            }
            return Make('#', nullptr, nullptr, nullptr, v);
        }
        if (Eat("(")) {
            ExprPtr e = Cond();
            if (!Eat(")")) return Fail();
            return e;
        }
        return Fail();
    }

    std::string_view s;
    size_t at = 0;
    int depth = 0;
    bool ok = true;
};

// "Plural-Forms: nplurals=3; plural=...;" from the header entry; false when it is there and malformed.
bool ReadPluralForms(std::string_view header, int& count, ExprPtr& rule, std::string& error) {
    for (const std::string& line : Split(header, '\n')) {
        static constexpr std::string_view kKey = "Plural-Forms:";
        if (line.compare(0, kKey.size(), kKey) != 0) continue;
        const std::string_view value = std::string_view(line).substr(kKey.size());
        // The search for the rule starts at the first semicolon, past the count; with no semicolon
        // it starts at the beginning.
        const size_t np = value.find("nplurals="), pl = value.find("plural=", value.find(';') == std::string_view::npos ? 0 : value.find(';'));
        if (np == std::string_view::npos || pl == std::string_view::npos) {
            error = "its Plural-Forms has no nplurals or no plural rule";
            return false;
        }
        const std::string_view countText = value.substr(np + 9, value.find(';', np) - (np + 9));
        int n = 0;
        for (char ch : countText)
            if (std::isdigit(static_cast<unsigned char>(ch))) n = n * 10 + (ch - '0');
            else if (!std::isspace(static_cast<unsigned char>(ch)) || n > 100) { n = 0; break; }
        if (n < 1 || n > 6) {
            error = "its nplurals is not a count from 1 to 6";
            return false;
        }
        // The closing semicolon and spaces must go, because RuleParser refuses any text left over
        // after the expression.
        std::string_view ruleText = value.substr(pl + 7);
        while (!ruleText.empty() && (std::isspace(static_cast<unsigned char>(ruleText.back())) || ruleText.back() == ';'))
            ruleText.remove_suffix(1);
        // The length limit covers what the depth counter does not: a long chain such as n+n+n is
        // built by a loop, yet gives a tree as deep as the chain, which Eval walks by recursion.
        ExprPtr parsed = ruleText.size() <= 1000 ? RuleParser(ruleText).Parse() : nullptr;
        if (!parsed) {
            error = "its plural rule \"" + std::string(ruleText.substr(0, 80)) + "\" is not an expression of n";
            return false;
        }
        // Written only once both parts are good, so a refused header leaves the caller's count and
        // rule untouched.
        count = n;
        rule = std::move(parsed);
        return true;
    }
    // No Plural-Forms line is no error: the caller keeps its defaults, two forms and no rule.
    return true;
}

}  // namespace

std::optional<MessageFile> MessageFile::Parse(std::string_view bytes, std::string& error) {
    // Reads 4 bytes at any offset, with memcpy because the offset need not be aligned. The bounds
    // test subtracts, since at + 4 could wrap for a huge offset.
    auto word = [&](size_t at, bool swapped) -> std::optional<uint32_t> {
        if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return swapped ? __builtin_bswap32(v) : v;
    };
    const auto magic = word(0, false);
    if (!magic) {
        error = "it is too short for a message catalogue";
        return std::nullopt;
    }
    // A file written with the other byte order shows the magic number reversed; every later word
    // is then swapped as it is read.
    const bool swapped = *magic == __builtin_bswap32(kMagic);
    if (*magic != kMagic && !swapped) {
        error = "it is not a message catalogue (no .mo magic number)";
        return std::nullopt;
    }
    const auto revision = word(4, swapped), count = word(8, swapped), originals = word(12, swapped),
               translations = word(16, swapped);
    if (!revision || !count || !originals || !translations) {
        error = "its header is cut short";
        return std::nullopt;
    }
    // Just the upper 16 bits are judged: 0x00010001 passes, 0x00020000 is refused.
    if ((*revision >> 16) > 1) {
        error = "its format revision " + std::to_string(*revision >> 16) + " is not known";
        return std::nullopt;
    }
    // One string of a table: its length and offset, the bytes and a NUL after them all in the file.
    auto text = [&](uint32_t table, uint32_t i, std::string_view& out) {
        // A table row is 8 bytes, the length and then the offset, so row 3 of a table at 28 starts
        // at 52.
        const size_t at = size_t(table) + size_t(i) * 8;
        const auto length = word(at, swapped), offset = word(at + 4, swapped);
        // The test is >= because the NUL after the text must be in the file too. In a file of 100
        // bytes, 5 bytes at offset 95 are refused, while at offset 94 they pass if byte 99 is NUL.
        if (!length || !offset || size_t(*offset) + size_t(*length) >= bytes.size() || bytes[*offset + *length] != '\0')
            return false;
        out = bytes.substr(*offset, *length);
        return true;
    };
    MessageFile file;
    for (uint32_t i = 0; i < *count; ++i) {
        std::string_view id, str;
        if (!text(*originals, i, id) || !text(*translations, i, str)) {
            error = "entry " + std::to_string(i) + " of " + std::to_string(*count) + " lies outside the file";
            return std::nullopt;
        }
        if (!ValidUtf8(id) || !ValidUtf8(str)) {
            error = "entry " + std::to_string(i) + " is not UTF-8 text";
            return std::nullopt;
        }
        // The entry with the empty msgid is the header. It sets the plural rule, and the continue
        // keeps it out of the map of texts.
        if (id.empty()) {
            // A header that names no charset passes, since the bytes themselves were checked as
            // UTF-8 above.
            if (str.find("charset=") != std::string_view::npos && str.find("charset=UTF-8") == std::string_view::npos &&
                str.find("charset=utf-8") == std::string_view::npos) {
                error = "its texts are not UTF-8 (Content-Type names another charset)";
                return std::nullopt;
            }
            if (!ReadPluralForms(str, file.plurals, file.rule, error)) return std::nullopt;
            continue;
        }
        // A plural entry's msgid is "one\0many"; it is found by its first form.
        const std::string_view key = id.substr(0, id.find('\0'));
        // Key and forms are copied out of bytes, so the caller may free the buffer after Parse. If
        // a msgid occurs twice, the later entry replaces the earlier one.
        file.entries[std::string(key)] = Split(str, '\0');
    }
    return file;
}

// An empty first form counts as untranslated, so the caller shows English and not a blank. The
// pointer refers into the map and lasts as long as this MessageFile.
const std::string* MessageFile::Find(std::string_view msgid) const {
    const auto it = entries.find(msgid);
    return it == entries.end() || it->second.front().empty() ? nullptr : &it->second.front();
}

int MessageFile::PluralIndex(unsigned long n) const {
    // Without a rule, n != 1 gives form 0 for 1 and form 1 for everything else, 0 included. A rule
    // result outside the declared count becomes form 0: with three forms, a result of 5 gives 0.
    const unsigned long i = rule ? rule->Eval(n) : (n != 1);
    return i < unsigned(plurals) ? int(i) : 0;
}

const std::string* MessageFile::FindPlural(std::string_view one, unsigned long n) const {
    const auto it = entries.find(one);
    if (it == entries.end()) return nullptr;
    const size_t i = size_t(PluralIndex(n));
    // An entry may hold fewer forms than the header declares; a form that is absent or empty gives
    // null, and Translation::Plural then falls back to English.
    return i < it->second.size() && !it->second[i].empty() ? &it->second[i] : nullptr;
}

std::string NormalLanguageCode(std::string_view code) {
    // find returns npos, the largest value, when a character is absent, so min picks whichever
    // comes first, or keeps the whole code: "de_DE@euro" becomes "de_DE".
    code = code.substr(0, std::min(code.find('.'), code.find('@')));
    std::string out;
    bool territory = false;
    for (char ch : code) {
        if (ch == '-' || ch == '_') {
            territory = true;
            out += '_';
        } else {
            out += char(territory ? std::toupper(static_cast<unsigned char>(ch)) : std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    return out;
}

// The lookup is passed in, so the result depends on nothing but what it answers. With
// LANG=de_AT.UTF-8 and LANGUAGE=ru:de, wanted is ru, de, de_AT and so is the result, because the
// "de" cut from de_AT is already there.
std::vector<std::string> DesktopLanguages(const std::function<const char*(const char*)>& getenv) {
    auto value = [&](const char* name) {
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale = value(name); !locale.empty()) break;
    const std::string base = NormalLanguageCode(locale);
    // Compared in lower case because NormalLanguageCode has already turned "C.UTF-8" into "c".
    // Returning here means LANGUAGE is not even read for these locales.
    if (base.empty() || base == "c" || base == "posix") return {};
    std::vector<std::string> wanted;
    for (const std::string& entry : Split(value("LANGUAGE"), ':'))
        if (!entry.empty()) wanted.push_back(NormalLanguageCode(entry));
    wanted.push_back(base);
    std::vector<std::string> out;
    auto add = [&](const std::string& code) {
        // Codes stand for folder names under the root, so an entry with a slash or other
        // punctuation is dropped.
        const bool safe = !code.empty() && std::all_of(code.begin(), code.end(), [](char ch) {
            return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
        });
        if (safe && std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
    };
    for (const std::string& code : wanted) {
        add(code);
        // The short form goes right after its own long form and before the next wish: "pt_BR:fr"
        // gives pt_BR, pt, fr.
        if (const size_t cut = code.find('_'); cut != std::string::npos) add(code.substr(0, cut));
    }
    return out;
}

// Does not reload anything: a catalogue already in use stays until the next UseFirst.
void Translation::SetRoot(std::string value) { root = std::move(value); }

const std::string& Translation::Root() const { return root.empty() ? Resources::LocaleRoot() : root; }

std::vector<std::string> Translation::Available() const {
    std::vector<std::string> out{"en"};
    std::error_code ec;
    // An absent or unreadable root sets ec, which ends the loop and leaves just "en". The file
    // test in the body may set ec as well, but increment clears it on success before the condition
    // looks again.
    for (fs::directory_iterator it(Root(), ec), end; !ec && it != end; it.increment(ec)) {
        // The folder name is taken as it stands, while UseFirst looks for normalized codes: a
        // folder "zh-cn" would be listed here but not matched.
        const std::string code = it->path().filename().string();
        if (code != "en" && fs::is_regular_file(it->path() / "LC_MESSAGES" / (std::string(kDomain) + ".mo"), ec))
            out.push_back(code);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Checks that the file exists, not that it parses, and does not drop a territory: with just a "ru"
// folder, "ru_RU" is unknown.
bool Translation::Knows(std::string_view code) const {
    const std::string normal = NormalLanguageCode(code);
    if (normal == "en" || normal.rfind("en_", 0) == 0) return true;
    const auto all = Available();
    return std::find(all.begin(), all.end(), normal) != all.end();
}

std::string Translation::UseFirst(const std::vector<std::string>& codes) {
    const std::string before = language;
    // English is set before the search, so each way out of the loop without a loaded catalogue
    // leaves a consistent state.
    language = "en";
    file.reset();
    const auto available = Available();
    for (const std::string& given : codes) {
        const std::string code = NormalLanguageCode(given);
        // English ends the search, because it needs no file; codes after it are not tried.
        if (code == "en" || code.rfind("en_", 0) == 0) break;
        // No territory is dropped here. The caller has to list both "de_AT" and "de", as
        // DesktopLanguages does.
        if (std::find(available.begin(), available.end(), code) == available.end()) continue;
        const std::string path = (fs::path(Root()) / code / "LC_MESSAGES" / (std::string(kDomain) + ".mo")).string();
        std::string problem;
        std::optional<std::string> bytes = AtomicFile::Read(path, problem, kMaxFileBytes);
        std::optional<MessageFile> parsed;
        if (bytes) parsed = MessageFile::Parse(*bytes, problem);
        if (!parsed) {
            Log::Error("message catalogue " + path + ": " + problem + "; the texts stay in English");
            // A catalogue that is present but can't be read or parsed ends the search in English;
            // later codes are not tried.
            break;
        }
        language = code;
        file = std::move(parsed);
        break;
    }
    // Compares the codes before and after, so choosing the language already in use reloads its
    // file without making screens rebuild.
    if (language != before) ++generation;
    return language;
}

std::string Translation::Text(std::string_view msgid) const {
    if (file)
        if (const std::string* s = file->Find(msgid)) return *s;
    return std::string(msgid);
}

std::string Translation::Plural(std::string_view one, std::string_view many, unsigned long n) const {
    if (file)
        if (const std::string* s = file->FindPlural(one, n)) return *s;
    // The English rule, used with no catalogue and also for a single entry the catalogue lacks.
    return std::string(n == 1 ? one : many);
}

Translation& Texts() {
    static Translation instance;  // English again at Services::Reset; a new launch keeps the language
    return instance;
}

std::string Tr(std::string_view msgid) { return Texts().Text(msgid); }

std::string TrN(std::string_view one, std::string_view many, long n) {
    // The sign is dropped before the form is chosen, so -1 takes the same form as 1.
    return Texts().Plural(one, many, n < 0 ? static_cast<unsigned long>(-n) : static_cast<unsigned long>(n));
}

// Copies the pattern from left to right and replaces placeholders on the way. Inserted arguments
// are not scanned again, so a "%s" inside one appears as it is.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        size_t j = i + 1;
        if (pattern[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // Without a number the placeholder takes the argument whose turn it is. "%2$s %1$s" with
        // {"a", "b"} gives "b a": the first has index 1, the second index 0.
        size_t index = next;
        size_t k = j;
        size_t position = 0;
        while (k < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[k])) && position < 100)
            position = position * 10 + size_t(pattern[k++] - '0');
        // The digits count as a position only when '$' follows; otherwise j still points at the
        // first digit and the text falls through to the literal case.
        if (k > j && k < pattern.size() && pattern[k] == '$' && position >= 1) {
            index = position - 1;
            j = k + 1;
        }
        if (j < pattern.size() && (pattern[j] == 's' || pattern[j] == 'd')) {
            if (index < args.size()) out += *(args.begin() + index);
            if (index == next) ++next;
            i = j;
        } else {
            // Just the '%' is copied and i stays, so what follows goes through the loop as
            // ordinary text: "%5d" comes out unchanged.
            out += pattern[i];
        }
    }
    return out;
}

std::string LanguageName(std::string_view code) {
    const std::string c = NormalLanguageCode(code);
    if (c == "en") return "English";
    if (c == "zh_CN" || c == "zh") return "简体中文";
    if (c == "ru") return "Русский";
    // A language without a name here gives its normalized code, not the text passed in: "pt-br"
    // gives "pt_BR".
    return c;
}

}  // namespace engine
