// Catalogue: the texts the player sees, in the player's language, from
// gettext message catalogues (<locale root>/<code>/LC_MESSAGES/quiv.mo, built
// from po/<code>.po). The texts in the code are English and are their own
// entries: English needs no file, and a text missing from a language shows in
// English.
//
//   label.Text = engine::Tr("Settings");
//   label.Text = engine::Fill(engine::TrN("Ad in %d second", "Ad in %d seconds", n), {std::to_string(n)});
//   const char* const names[] = {TrNoop("Music"), ...};  ...  engine::Tr(names[i]);
//
// The markers Tr, TrN and TrNoop are what xgettext extracts (po/quiv.pot).
//
// The language: the one chosen (--language, the Settings), else the desktop's,
// read from the environment as gettext reads it and not through the process
// locale, so a language whose locale is not generated on the machine still
// works: LANGUAGE (a list, "ru:de"), unless the locale (the first set of LC_ALL,
// LC_MESSAGES, LANG) is unset, C or POSIX, then that locale. Each entry is
// tried as given ("zh_CN"), then without its territory ("zh"); English when
// nothing matches.
//
// A .mo file is read whole and checked (bounds of every table and string,
// UTF-8 texts, the plural rule); a damaged one is refused with an error naming
// the file, and English is used.
//
// Main thread only.
#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One parsed .mo file.
class MessageFile {
public:
    // The catalogue in `bytes`, or none with the problem in `error`.
    static std::optional<MessageFile> Parse(std::string_view bytes, std::string& error);

    // The translation of `msgid`, or null when the file has none (or an empty one).
    const std::string* Find(std::string_view msgid) const;
    // The form of the plural entry `one` for `n`, or null.
    const std::string* FindPlural(std::string_view one, unsigned long n) const;
    int PluralIndex(unsigned long n) const;
    int PluralCount() const { return plurals; }
    size_t Size() const { return entries.size(); }

    struct Expr;  // the plural rule, parsed

private:
    std::map<std::string, std::vector<std::string>, std::less<>> entries;  // msgid -> forms
    std::shared_ptr<const Expr> rule;  // none: n != 1
    int plurals = 2;
};

// The languages the environment asks for, most wanted first, each as given and then
// without its territory ("zh_CN", "zh"); empty for English (C, POSIX or nothing set).
std::vector<std::string> DesktopLanguages(const std::function<const char*(const char*)>& getenv);

// A language code in its file's form: "zh-cn" and "zh_CN.UTF-8" -> "zh_CN", "RU" -> "ru".
std::string NormalLanguageCode(std::string_view code);

class Translation {
public:
    // The folder of the catalogues; empty: the one the build or the install names.
    void SetRoot(std::string root);
    const std::string& Root() const;
    // The languages with a catalogue in the root, and "en", sorted by code.
    std::vector<std::string> Available() const;

    // Uses the first of `codes` that has a good catalogue; English when none has. Returns the
    // code in use ("en" for English). A damaged file is refused with an error naming it.
    std::string UseFirst(const std::vector<std::string>& codes);
    // Whether `code` names English or a language with a catalogue in the root.
    bool Knows(std::string_view code) const;
    const std::string& Language() const { return language; }
    // Bumped at every change of language: a screen that built its texts compares it.
    int Generation() const { return generation; }

    std::string Text(std::string_view msgid) const;
    std::string Plural(std::string_view one, std::string_view many, unsigned long n) const;

private:
    std::string root;
    std::string language = "en";
    std::optional<MessageFile> file;
    int generation = 0;
};

// The process's translation (English until a language is chosen); reset by Services::Reset.
Translation& Texts();

std::string Tr(std::string_view msgid);
std::string TrN(std::string_view one, std::string_view many, long n);
// Marks a text for extraction where it is declared; translated with Tr where shown.
constexpr const char* TrNoop(const char* msgid) { return msgid; }
// `pattern` with its %s / %d (and %N$s, %N$d) replaced by `args` in order, %% by %. A
// placeholder without an argument becomes nothing; the pattern is never a printf format.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args);

// The name of a language in itself ("English", "简体中文", "Русский"), or the code.
std::string LanguageName(std::string_view code);

}  // namespace engine
