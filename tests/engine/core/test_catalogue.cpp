// The message catalogues: the .mo reader (plural rules, the checks that refuse a damaged file),
// the desktop's language as the environment gives it, and the build's own catalogues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Catalogue.h"
#include "engine/core/Resources.h"
#include "engine/core/Services.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {

// A .mo file as msgfmt writes it: header, the two tables, then the strings (msgid "one\0many" and
// msgstr "f0\0f1..." for plural entries), without a hash table.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The .mo format wants the msgids in ascending order so that readers can search by halves.
    // Sorting also puts the empty msgid, whose translation is the header, first.
    auto sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    // 28 bytes of header, then 16 for each entry: a length and an offset of 4 bytes each, in both
    // tables. The fields not set below, such as the revision and the hash table's size, stay zero.
    std::string out(28 + 16 * sorted.size(), '\0');
    // Numbers go in with the byte order of the machine; the magic number, written the same way,
    // tells a reader which order that is.
    auto put = [&out](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    put(0, 0x950412de);
    put(8, uint32_t(sorted.size()));
    put(12, 28);
    put(16, uint32_t(28 + 8 * sorted.size()));
    for (int table = 0; table < 2; ++table)
        for (size_t i = 0; i < sorted.size(); ++i) {
            const std::string& s = table == 0 ? sorted[i].first : sorted[i].second;
            // With two entries the msgid table starts at 28 and the msgstr table at 28 + 16 = 44,
            // so the second msgstr's length is at 52 and its offset at 56.
            put(28 + 8 * sorted.size() * size_t(table) + 8 * i, uint32_t(s.size()));
            // The string's offset is the size of the file so far, so it must be taken before the
            // string is appended.
            put(28 + 8 * sorted.size() * size_t(table) + 8 * i + 4, uint32_t(out.size()));
            out += s;
            // The closing NUL is in the file but not in the stored length.
            out += '\0';
        }
    return out;
}

std::string Header(const std::string& plural) {
    // This is the translation of the empty msgid, where a catalogue states its charset and plural
    // rule.
    return "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + plural + "\n";
}

// 21 ends in 1 and is not 11, so it takes form 0. 22 takes form 1. 12 also ends in 2, but 12 % 100
// is neither below 10 nor at least 20, so it falls through to form 2.
const std::string kRussian =
    "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";

}  // namespace

// A rule that gives no usable index must still pick a form: n+5 with two forms gives 5 for n=0,
// which is out of range, so form 0 is used. The last rule checks how operators bind: for n=3,
// !(n<=2) is true and gives 2, while n=1 goes on to n>=1 and gives 1.
TEST(MessageCatalogueTest, PluralRulesPickTheFormForEachCount) {
    struct Case {
        const char* rule;
        std::map<unsigned long, int> forms;
    } cases[] = {
        {kRussian.c_str(), {{0, 2}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {11, 2}, {12, 2}, {21, 0}, {22, 1}, {111, 2}, {1001, 0}}},
        {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}}},
        {"nplurals=2; plural=n>1;", {{0, 0}, {1, 0}, {2, 1}}},                       // French
        {"nplurals=2; plural=n/0;", {{0, 0}, {5, 0}}},                              // dividing by zero picks the first
        {"nplurals=2; plural=n+5;", {{0, 0}, {3, 0}}},                              // out of range: the first
        {"nplurals=3; plural=!(n<=2) ? 2 : n>=1;", {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
    };
    for (const auto& c : cases) {
        std::string error;
        // The header entry alone is enough for a plural rule, so these catalogues hold no texts.
        const auto file = engine::MessageFile::Parse(MoFile({{"", Header(c.rule)}}), error);
        ASSERT_TRUE(file) << c.rule << ": " << error;
        for (const auto& [n, form] : c.forms) EXPECT_EQ(file->PluralIndex(n), form) << c.rule << " n=" << n;
    }
}

TEST(MessageCatalogueTest, ADamagedFileIsRefusedWithItsProblem) {
    // The first damaged copies each change one spot of this file, which the end of the test shows
    // to be readable as it stands.
    const std::string good = MoFile({{"", Header(kRussian)}, {"Shop", "Магазин"}});
    std::string lying = good;
    // Byte 8 is the low byte of the entry count on a little-endian machine. Fifty entries need a
    // msgid table of 400 bytes from offset 28, more than the 239 bytes of the whole file.
    lying[8] = 50;  // fifty entries said, two there
    std::string outside = good;
    // 28 + 16 + 8 + 4 = 56 is the offset field of the second translation. Its value 224 (0xE0)
    // becomes 240 (0xF0), in a file of 239 bytes.
    outside[28 + 16 + 8 + 4] = char(0xF0);  // a translation's offset past the end
    std::string unterminated = good;
    unterminated.back() = 'x';  // the last string lacks its NUL
    // `problem` is only a fragment to be found in the error, so the wording around it may change.
    // The revision case sets byte 6, inside the second 4-byte field of the header.
    const struct {
        const char* what;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "too short"},
        {"not a catalogue", std::string(64, 'a'), "magic"},
        {"a header cut short", good.substr(0, 12), "cut short"},
        {"more entries than there are", lying, "outside the file"},
        {"an offset past the end", outside, "outside the file"},
        {"a string without its end", unterminated, "outside the file"},
        {"a bad revision", [&] { std::string s = good; s[6] = 9; return s; }(), "revision"},
        {"not UTF-8", MoFile({{"Shop", "\xC3\x28"}}), "not UTF-8"},
        {"another charset", MoFile({{"", "Content-Type: text/plain; charset=KOI8-R\n"}}), "charset"},
        {"a plural rule that is no expression", MoFile({{"", Header("nplurals=2; plural=n ? ;")}}), "plural rule"},
        {"a rule nested too deep", MoFile({{"", Header("nplurals=2; plural=" + std::string(200, '(') + "n" + std::string(200, ')') + ";")}}), "plural rule"},
        {"no count of forms", MoFile({{"", Header("plural=n!=1;")}}), "nplurals"},
        {"a count of forms out of range", MoFile({{"", Header("nplurals=40; plural=n;")}}), "nplurals"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::MessageFile::Parse(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.what << ": " << error;
    }
    // The undamaged file must parse, or the refusals above would prove nothing about the damage.
    std::string error;
    const auto file = engine::MessageFile::Parse(good, error);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(file->Find("Shop"));
    EXPECT_EQ(*file->Find("Shop"), "Магазин");
}

TEST(MessageCatalogueTest, ADamagedCatalogueIsNamedAndTheTextsStayEnglish) {
    kit::TempDir dir{"locale"};
    kit::WriteFile(dir.path / "ru/LC_MESSAGES/quiv.mo", "not a catalogue at all, only words");
    kit::WriteFile(dir.path / "de/LC_MESSAGES/quiv.mo", MoFile({{"", Header("nplurals=2; plural=(n != 1);")},
                                                                {"Shop", "Laden"},
                                                                {std::string("Ad in %d second\0Ad in %d seconds", 31),
                                                                 std::string("Werbung in %d Sekunde\0Werbung in %d Sekunden", 44)}}));
    engine::Translation t;
    t.SetRoot(dir.path.string());
    // The list comes from the folders, not from reading the catalogues: "ru" is in it although its
    // file is unusable, and "en" although it has no folder.
    EXPECT_EQ(t.Available(), (std::vector<std::string>{"de", "en", "ru"}));
    kit::QuietLog quiet;
    // The only wanted language has a damaged file, so the choice falls back to English instead of
    // failing.
    EXPECT_EQ(t.UseFirst({"ru"}), "en");
    EXPECT_TRUE(quiet.capture.Contains((dir.path / "ru/LC_MESSAGES/quiv.mo").string())) << "the file is named";
    EXPECT_EQ(t.Text("Shop"), "Shop");
    // The list is in order of preference: "fr" and "de_AT" have no folder here, so the third is
    // taken. It also shows that the failure with "ru" does not stick.
    EXPECT_EQ(t.UseFirst({"fr", "de_AT", "de"}), "de");
    EXPECT_EQ(t.Text("Shop"), "Laden");
    EXPECT_EQ(t.Text("Levels"), "Levels") << "a text the catalogue lacks stays English";
    // The German rule n != 1 gives 0 for 1 and 1 for 3, which picks "Sekunde" and then "Sekunden".
    EXPECT_EQ(engine::Fill(t.Plural("Ad in %d second", "Ad in %d seconds", 1), {"1"}), "Werbung in 1 Sekunde");
    EXPECT_EQ(engine::Fill(t.Plural("Ad in %d second", "Ad in %d seconds", 3), {"3"}), "Werbung in 3 Sekunden");
    // Without an entry the choice is between the two English texts passed in, so 2 gives the
    // plural.
    EXPECT_EQ(t.Plural("Day", "Days", 2), "Days");
    EXPECT_FALSE(t.Knows("../de")) << "a code is a folder's name, never a path";
    EXPECT_EQ(t.UseFirst({"../de"}), "en");
}

// LC_ALL wins over LC_MESSAGES, and that over LANG. LANGUAGE, a list parted by colons, goes before
// the locale's own language. A code with a region is followed by the bare language, so "ru:zh_CN"
// under de_DE gives ru, zh_CN, zh, de_DE, de.
TEST(MessageCatalogueTest, TheDesktopsLanguageComesFromTheEnvironmentAsGettextReadsIt) {
    const struct {
        std::map<std::string, std::string> env;
        std::vector<std::string> wanted;
    } cases[] = {
        {{}, {}},
        {{{"LANG", "C.UTF-8"}}, {}},
        {{{"LANG", "POSIX"}, {"LANGUAGE", "ru"}}, {}},  // LANGUAGE is not read under the C locale
        {{{"LANG", "en_US.UTF-8"}}, {"en_US", "en"}},
        {{{"LANG", "zh_CN.UTF-8"}}, {"zh_CN", "zh"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, {"ru_RU", "ru"}},
        {{{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, {"zh_CN", "zh"}},
        {{{"LANG", "de_DE.UTF-8@euro"}, {"LANGUAGE", "ru:zh_CN"}}, {"ru", "zh_CN", "zh", "de_DE", "de"}},
        {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "../../etc:x/y"}}, {"en_GB", "en"}},  // no path in a code
    };
    for (const auto& c : cases) {
        // The lookup is passed in, so the cases need not change the environment of the test
        // process; like getenv, it gives null for a name that is not set.
        const auto got = engine::DesktopLanguages([&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        std::string where;
        // Spells out the case's variables, to tell which one failed.
        for (const auto& [k, v] : c.env) where += k + "=" + v + " ";
        EXPECT_EQ(got, c.wanted) << where;
    }
    // The language part ends in lower case and the region in upper case, joined by an underscore,
    // with the charset cut off.
    EXPECT_EQ(engine::NormalLanguageCode("zh-cn"), "zh_CN");
    EXPECT_EQ(engine::NormalLanguageCode("RU_ru.UTF-8"), "ru_RU");
}

TEST(MessageCatalogueTest, FillPutsTheArgumentsInTheirPlacesAndNothingElse) {
    EXPECT_EQ(engine::Fill("Themes %d / %d", {"1", "3"}), "Themes 1 / 3");
    // Numbered places let a translation put the arguments in another order than the English text.
    EXPECT_EQ(engine::Fill("%2$s, then %1$s", {"a", "b"}), "b, then a");
    // The second %s finds no argument and leaves two spaces behind, while the unknown %x stays as
    // written.
    EXPECT_EQ(engine::Fill("100%% %s %s %x", {"sure"}), "100% sure  %x") << "a missing argument is nothing";
    EXPECT_EQ(engine::Fill("%n%p%s", {"ok"}), "%n%pok") << "never a printf format";
}

// The build's catalogues: English without one, and the three languages whole.
TEST(MessageCatalogueTest, TheBuildsCataloguesSpeakChineseAndRussian) {
    // No SetRoot here, so the store of texts starts from its default folder, the build's own. The
    // list below is exact: a language added to the build has to be added to it.
    engine::Translation t;
    EXPECT_EQ(t.Available(), (std::vector<std::string>{"en", "ru", "zh_CN"})) << engine::Resources::LocaleRoot();
    EXPECT_EQ(t.UseFirst({"zh_CN"}), "zh_CN");
    EXPECT_EQ(t.Text("Loading..."), "加载中...");
    EXPECT_EQ(engine::Fill(t.Plural("Ad in %d second", "Ad in %d seconds", 3), {"3"}), "3秒后显示广告");
    // There is no folder for ru_RU, so the bare language after it is taken; the same object
    // changes language with each call.
    EXPECT_EQ(t.UseFirst({"ru_RU", "ru"}), "ru");
    EXPECT_EQ(t.Text("Settings"), "Настройки");
    EXPECT_EQ(t.UseFirst({"en_US"}), "en");
    EXPECT_EQ(t.Text("Settings"), "Settings");
}
