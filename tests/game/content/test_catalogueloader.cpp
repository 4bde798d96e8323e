// Reading, checking and writing the catalogue file.
#include "game/content/CatalogueLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "game/content/BeatCategory.h"
#include "tests/game/content/CatalogueFixture.h"

namespace {
using namespace cataloguetest;
using engine::LogLevel;
using game::CatalogueCheck;

// Tests here reach the loader in two ways. Most edit a good document and hand its text to the
// reader through Read, so no catalogue file is needed, only the content files it names. The others
// write catalogue.json under the content root and call LoadCatalogue, which reports its problems
// through the log and not in a returned list.
class CatalogueLoaderTest : public ContentFolder {
protected:
    // The name "cat.json" is only a label; no such file is opened, and the reader puts it in front
    // of every problem. PathsOnly is the default because it looks the named files up without
    // decoding them. Tests about lengths, sounds or skeletons have to ask for more.
    game::CatalogueReport Read(const Json& doc, CatalogueCheck check = CatalogueCheck::PathsOnly) {
        return game::ReadCatalogue(doc.dump(), "cat.json", check);
    }
    // Turns a theme into one comparable list. A beat left out still takes an entry, so a
    // comparison also shows that the beats after it have not moved.
    static std::vector<std::string> Names(const game::ThemeBeat& t) {
        std::vector<std::string> names;
        for (const auto& b : t.Beats) names.push_back(b.LeftOut ? "-" : b.Name);  // "-": left out, place kept
        return names;
    }
};

TEST_F(CatalogueLoaderTest, AGoodCatalogueLoadsWholeWithItsLengthsButNoSamplesOrSkeletons) {
    kit::WriteFile(root / "catalogue.json", Good().dump());
    engine::LogCapture log;
    // Called without arguments, this reads catalogue.json from the content root and takes the
    // lengths but keeps no decoded clips. That is why the verse pointers below are null while
    // VerseLength has values.
    const game::BeatCatalogueData cat = game::LoadCatalogue();
    // One sum covers both levels: a whole catalogue must load without even a warning.
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u);
    ASSERT_EQ(cat.listThemeBeats.size(), 2u);
    ASSERT_EQ(cat.listThemeHumans.size(), 2u);
    const game::ThemeBeat& one = cat.listThemeBeats[0];
    EXPECT_EQ(one.Name, "one");
    EXPECT_EQ(one.Title, "one");  // no title given: the name
    EXPECT_FLOAT_EQ(one.Tempo, 120);
    EXPECT_EQ(one.Background, "sprites/t/bg.svg");
    EXPECT_EQ(one.LoudImage, "sprites/t/loud.svg");
    EXPECT_EQ(Names(one), (std::vector<std::string>{"a", "b", "c"}));
    const game::BeatItemData& b = one.Beats[1];
    EXPECT_EQ(b.IconOn, "sprites/t/on.svg");
    EXPECT_EQ(b.IconOff, "sprites/t/off.svg");
    EXPECT_EQ(b.imgHumanIdle, "sprites/t/idle.svg");
    EXPECT_EQ(b.imgHumanInActive, "sprites/t/inactive.svg");
    EXPECT_TRUE(b.IsVideo);
    // The skeletons were checked and let go, and the loops not decoded: both are decoded when their
    // stage opens; the lengths come from the headers.
    EXPECT_EQ(b.animActive, nullptr);
    EXPECT_EQ(b.animActivePath, "skeletons/t.json");
    ASSERT_EQ(b.Verses.size(), 2u);
    EXPECT_EQ(b.Verses[0], nullptr);
    EXPECT_EQ(b.Verses[1], nullptr);
    // VerseLength is known without a decoded clip, so code that needs only the length must ask for
    // it here and not go through the null Verses entry.
    EXPECT_EQ(b.VerseLength(0), kShort);
    EXPECT_EQ(b.VerseLength(1), kLong);
    const auto& humans = cat.listThemeHumans[1].Humans;
    ASSERT_EQ(humans.size(), 5u);
    EXPECT_EQ(humans[2].Name, "Human_3");
    EXPECT_FLOAT_EQ(humans[2].X, 0);
    EXPECT_FLOAT_EQ(humans[2].Y, 250.5f);
    EXPECT_EQ(humans[2].Skin, "two");
}

TEST_F(CatalogueLoaderTest, TheReadReportsTheShareOfThemesReadAndEndsAtOne) {
    kit::WriteFile(root / "catalogue.json", Good().dump());
    std::vector<float> heard;
    const game::BeatCatalogueData cat =
        game::LoadCatalogue("catalogue.json", CatalogueCheck::Lengths, [&](float share) { heard.push_back(share); });
    ASSERT_EQ(cat.listThemeBeats.size(), 2u);
    // One call comes for each theme, with themes read over themes in all: 1/2, then 2/2. Both
    // values are exact as floats, so a plain comparison is enough.
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 1.0f}));  // the splash's bar waits on these
}

// The paths are filled in and checked while every clip and skeleton pointer stays null. Code that
// is handed the result of such a read must not use those pointers.
TEST_F(CatalogueLoaderTest, APathsOnlyReadResolvesButDecodesNothing) {
    const game::CatalogueReport report = Read(Good());
    EXPECT_TRUE(report.Problems.empty());
    for (const auto& t : report.Catalogue.listThemeBeats)
        for (const auto& b : t.Beats) {
            EXPECT_EQ(b.animActive, nullptr);
            for (const auto& v : b.Verses) EXPECT_EQ(v, nullptr);
            EXPECT_FALSE(b.VersePaths.front().empty());
        }
}

TEST_F(CatalogueLoaderTest, ABadEntryIsNamedAndLeftOutAndTheRestLoads) {
    using Edit = std::function<void(Json&)>;
    // Builds a function that finds one beat in whatever document it is given later. The inner
    // lambda copies theme and index because they are gone once the outer call returns. The
    // reference return type matters too: without it each edit would change a copy and the document
    // would stay good.
    auto beat = [](int theme, int index) { return [=](Json& d) -> Json& { return d["themes"][theme]["beats"][index]; }; };
    auto b1 = beat(0, 1);
    // Each case does one kind of damage to a good document. The message is matched as a part of
    // the problem text, so a case can leave out the wording another case already covers.
    struct Case {
        Edit edit;
        std::string message;
        std::vector<std::string> one;  // beats of theme "one" after the read; empty: the theme is left out
    };
    // A bad beat keeps its place, so "c" is still beat 2 (its ID does not move).
    const std::vector<std::string> all{"a", "b", "c"}, noB{"a", "-", "c"};
    // The rule behind the table is how far a fault spreads. A fault inside a beat costs that beat,
    // while a fault in the theme's own fields, its performers or its empty beat list costs the
    // whole theme. Theme "one" has five performers, so removing one gives 4, just under the lower
    // limit of 5.
    const Case cases[] = {
        {[&](Json& d) { b1(d).erase("iconOn"); }, "theme \"one\" beat 1 (\"b\"): iconOn is missing (beat left out)", noB},
        {[&](Json& d) { b1(d)["isVideo"] = 1; }, "beat 1 (\"b\"): isVideo: expected true or false, found a number", noB},
        {[&](Json& d) { b1(d)["humanIdle"] = nullptr; }, "beat 1 (\"b\"): humanIdle: expected a text, found null", noB},
        {[&](Json& d) { b1(d)["verses"][1] = "music/t/missing_v2.wav"; },
         "theme \"one\" beat 1 (\"b\"): verse 2 file music/t/missing_v2.wav not found (beat left out)", noB},
        {[&](Json& d) { b1(d)["verses"] = Json::array(); }, "beat 1 (\"b\"): has no first verse", noB},
        {[&](Json& d) { b1(d)["verses"][0] = nullptr; }, "beat 1 (\"b\"): has no first verse", noB},
        {[&](Json& d) { b1(d)["verses"][1] = 7; }, "beat 1 (\"b\"): verse 2: expected a text or null, found a number", noB},
        {[&](Json& d) { b1(d)["iconOff"] = ""; }, "beat 1 (\"b\"): iconOff is empty", noB},
        {[&](Json& d) { b1(d)["animActive"] = "../outside.json"; },
         "animActive path \"../outside.json\" climbs out of the content folder", noB},
        {[&](Json& d) { b1(d)["iconOn"] = "/etc/passwd"; }, "iconOn path \"/etc/passwd\" is absolute", noB},
        {[&](Json& d) { b1(d) = 5; }, "theme \"one\" beat 1: expected an object, found a number", noB},
        {[&](Json& d) { b1(d)["id"] = -1; }, "beat 1 (\"b\"): id: expected a whole number from 0, found -1", noB},
        {[&](Json& d) { b1(d)["id"] = 1.5; }, "beat 1 (\"b\"): id: expected a whole number from 0, found 1.5", noB},
        {[&](Json& d) { b1(d)["id"] = "1"; }, "beat 1 (\"b\"): id: expected a whole number from 0, found a text", noB},
        {[&](Json& d) { d["themes"][0]["background"] = "sprites/t/none.svg"; },
         "theme \"one\": background file sprites/t/none.svg not found (theme left out)", {}},
        {[&](Json& d) { d["themes"][0].erase("loudspeaker"); }, "theme \"one\": loudspeaker is missing", {}},
        {[&](Json& d) { d["themes"][0]["beats"] = Json::array(); }, "theme \"one\": has no beats (theme left out)", {}},
        {[&](Json& d) { d["themes"][0]["performers"].erase(0); },
         "theme \"one\": has 4 performers; a theme needs 5 to 7", {}},
        {[&](Json& d) { d["themes"][0]["performers"][2]["x"] = "left"; },
         "theme \"one\" performer 2 (\"Human_3\"): x: expected a number, found a text (theme left out)", {}},
        {[&](Json& d) { d["themes"][0]["bpm"] = -5; }, "theme \"one\": bpm must be above 0", {}},
        {[&](Json& d) { d["themes"][0].erase("name"); }, "theme 0: name is missing (theme left out)", {}},
        {[&](Json& d) {
             // Each of the three beats is bad only by itself, but with all of them left out the
             // theme has nothing to play, so it is left out as well.
             for (int i = 0; i < 3; ++i) beat(0, i)(d)["verses"][0] = "music/t/gone.wav";
         },
         "theme \"one\": has no usable beats (theme left out)", {}},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh document, so the damage of one case does not reach the
        // next.
        Json doc = Good();
        c.edit(doc);
        const game::CatalogueReport report = Read(doc);
        bool found = false;
        for (const auto& p : report.Problems) {
            EXPECT_EQ(p.Level, LogLevel::Error) << p.Text;
            EXPECT_EQ(p.Text.rfind("cat.json: ", 0), 0u) << p.Text;
            // All problems are searched, since one edit can cause several: three beats without
            // their sound file are reported one by one before the theme is.
            found = found || p.Text.find(c.message) != std::string::npos;
        }
        EXPECT_TRUE(found) << c.message << "\n" << (report.Problems.empty() ? "(no problem)" : report.Problems[0].Text);
        const auto& themes = report.Catalogue.listThemeBeats;
        ASSERT_EQ(themes.size(), c.one.empty() ? 1u : 2u) << c.message;
        // Beats and performers are matched by theme index, so a theme left out has to disappear
        // from both lists.
        ASSERT_EQ(report.Catalogue.listThemeHumans.size(), themes.size()) << c.message;
        if (!c.one.empty()) {
            EXPECT_EQ(Names(themes[0]), c.one) << c.message;
        }
        // Theme "two" is last whether or not "one" was kept, so back() finds it in each case, and
        // it must be untouched by damage done to the other theme.
        EXPECT_EQ(Names(themes.back()), (std::vector<std::string>{"d", "e"})) << c.message;
    }
}

// Own IDs stay with their beats wherever they stand; a beat without one is known by its place in the file.
TEST_F(CatalogueLoaderTest, BeatIdsAreTheFilesOwnAndAnIdUsedTwiceIsRefused) {
    // Asks BeatId instead of reading the ID field, so the list shows what callers get, whether an
    // ID was written in the file or comes from the beat's place.
    auto ids = [](const game::BeatCatalogueData& cat) {
        std::vector<int> out;
        for (size_t t = 0; t < cat.listThemeBeats.size(); ++t)
            for (size_t i = 0; i < cat.listThemeBeats[t].Beats.size(); ++i) out.push_back(game::BeatId(cat, int(t), int(i)));
        return out;
    };
    {  // no ids: places, as before beats had ids; a theme left out still takes its places
        Json doc = Good();
        doc["themes"][0].erase("loudspeaker");
        const auto report = Read(doc);
        // Beats a, b and c took places 0 to 2 before their theme was left out, so d and e are 3
        // and 4. Counting only the beats that were kept would give 0 and 1.
        EXPECT_EQ(ids(report.Catalogue), (std::vector<int>{3, 4}));
    }
    {  // own ids, and a beat added in front of the first theme's: nothing moves
        Json doc = Good();
        const int own[] = {0, 1, 2, 3, 4};
        // k is set up beside t and not reset, so the numbering runs on from the first theme into
        // the second.
        for (int t = 0, k = 0; t < 2; ++t)
            for (Json& b : doc["themes"][t]["beats"]) b["id"] = own[k++];
        Json added = Beat("z", {"music/t/a_v1.wav"});
        added["id"] = 5;
        // The new beat stands first but carries ID 5. If IDs came from places, this insertion
        // would move b from 1 to 2 and every other beat with it.
        doc["themes"][0]["beats"].insert(doc["themes"][0]["beats"].begin(), added);
        const auto report = Read(doc);
        // Problems[0] is safe to name in the message, because a streamed message is evaluated only
        // when the check fails, and then there is at least one problem.
        EXPECT_TRUE(report.Problems.empty()) << report.Problems[0].Text;
        EXPECT_EQ(ids(report.Catalogue), (std::vector<int>{5, 0, 1, 2, 3, 4}));
        std::vector<int> locked;
        game::FillBeatsLock(report.Catalogue, locked);
        EXPECT_EQ(locked, (std::vector<int>{1, 4})) << "the video beats b and e, by their own IDs";
    }
    struct Case {
        std::vector<Json> own;  // the five beats' ids in file order (null: none)
        std::vector<std::string> problems;
        std::vector<std::string> namesTwo;
        bool editRefused;  // an id written twice; a place is no id the editing read counts
    };
    // When two beats claim an ID, the earlier one in the file keeps it and the later one is left
    // out. In the second case d falls back on its place, 3, which no other beat uses, so it stays
    // with a remark. In the third, a has no ID and so holds place 0, which collides with the 0
    // written for d. The editing read accepts that file, since only one beat has the ID in
    // writing.
    const Case cases[] = {
        {{0, 1, 2, 1, 4},
         {"cat.json: theme \"two\" beat 0 (\"d\"): id 1 is already used by theme \"one\" beat 1 (\"b\") (beat left out)"},
         {"-", "e"}, true},
        {{10, 11, 12, nullptr, 13},
         {"cat.json: theme \"two\" beat 0 (\"d\"): has no id; its place gives it 3 (give every beat an id, so that "
          "adding beats moves none)"},
         {"d", "e"}, false},
        {{nullptr, nullptr, nullptr, 0, 7},
         {"cat.json: theme \"two\" beat 0 (\"d\"): id 0 is already used by theme \"one\" beat 0 (\"a\") (beat left out)"},
         {"-", "e"}, false},
    };
    for (const Case& c : cases) {
        Json doc = Good();
        // k counts through all five beats. The condition reads own[k] and then steps k, so the
        // assignment after it has to look at k - 1 to get the same entry.
        for (int t = 0, k = 0; t < 2; ++t)
            for (Json& b : doc["themes"][t]["beats"])
                if (!c.own[size_t(k++)].is_null()) b["id"] = c.own[size_t(k - 1)];
        const auto report = Read(doc);
        std::vector<std::string> texts;
        for (const auto& p : report.Problems)  // (in the last case a, b and c are each told they have no id)
            if (p.Text.find("beat 0 (\"d\")") != std::string::npos) texts.push_back(p.Text);
        EXPECT_EQ(texts, c.problems) << doc.dump();
        ASSERT_EQ(report.Catalogue.listThemeBeats.size(), 2u);
        EXPECT_EQ(Names(report.Catalogue.listThemeBeats[1]), c.namesTwo);
        // Editing refuses an id given twice too, and writes the ids back as given.
        std::vector<std::string> problems;
        const auto edited = game::ParseCatalogueForEditing(doc.dump(), "cat.json", problems);
        EXPECT_EQ(!edited, c.editRefused) << (problems.empty() ? "" : problems[0]);
        if (edited) {
            // Beat e is the one to look at because it has a written ID in every case. The two
            // cases that get this far must give back 13 and 7.
            EXPECT_EQ(game::CatalogueFileJson(*edited)["themes"][1]["beats"][1]["id"], c.own[4]);
        }
    }
}

// These oddities bring warnings only, and nothing is left out. They mark the line between what the
// game's read puts up with and what it treats as an error.
TEST_F(CatalogueLoaderTest, KeptOddities) {
    Json doc = Good();
    doc["themes"][0]["beats"][1]["verses"][1] = nullptr;  // an empty later verse falls back to the first
    doc["themes"][0]["beats"][0]["colour"] = "red";
    doc["version"] = 2;
    doc["themes"][1]["name"] = "one";
    const game::CatalogueReport report = Read(doc);
    std::vector<std::string> texts;
    for (const auto& p : report.Problems) {
        EXPECT_EQ(p.Level, LogLevel::Warning) << p.Text;
        texts.push_back(p.Text);
    }
    // The order is fixed as well as the wording: the top level of the file first, then the beat in
    // theme "one", then the repeated name, which is noticed at the second theme.
    EXPECT_EQ(texts, (std::vector<std::string>{"cat.json: unknown member \"version\" ignored",
                                               "cat.json: theme \"one\" beat 0 (\"a\"): unknown member \"colour\" ignored",
                                               "cat.json: theme \"one\": the name is used by an earlier theme too"}));
    ASSERT_EQ(report.Catalogue.listThemeBeats.size(), 2u);
    // The null verse keeps its place as an empty path, so the list is still two long. Only the
    // first verse may not be null, as the others fall back on it.
    EXPECT_EQ(report.Catalogue.listThemeBeats[0].Beats[1].VersePaths, (std::vector<std::string>{"music/t/b_v1.wav", ""}));
}

TEST_F(CatalogueLoaderTest, AnUnusableFileGivesAnEmptyCatalogueAndAnError) {
    struct Case {
        const char* text;  // nullptr: no file
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "catalogue.json: cannot read the catalogue"},
        {"{\"themes\": [", "catalogue.json: not valid JSON"},
        {"[1, 2]", "catalogue.json: expected an object with a \"themes\" list, found a list"},
        {"{\"themes\": {}}", "catalogue.json: has no \"themes\" list"},
    };
    for (const Case& c : cases) {
        // Removed in every round so that no text from an earlier case remains and the nullptr case
        // really has no file. Removing a file that is not there is no error for fs::remove.
        fs::remove(root / "catalogue.json");
        if (c.text) kit::WriteFile(root / "catalogue.json", c.text);
        engine::LogCapture log;
        const game::BeatCatalogueData cat = game::LoadCatalogue();
        // A file refused as a whole gives empty lists and not a half-read catalogue. The reason
        // goes only to the log, as LoadCatalogue returns nothing but the data.
        EXPECT_TRUE(cat.listThemeBeats.empty()) << c.message;
        EXPECT_TRUE(cat.listThemeHumans.empty()) << c.message;
        bool found = false;
        for (const auto& line : log.Lines())
            found = found || (line.level == LogLevel::Error && line.text.find(c.message) != std::string::npos);
        EXPECT_TRUE(found) << c.message;
    }
}

// The game's read (lengths from the headers) and the full one (every clip decoded) find the same
// problems, but for how they word a sound file they cannot use.
TEST_F(CatalogueLoaderTest, TheLengthsAndFullChecksCheckSoundsAnimationsAndSkins) {
    kit::WriteFile(root / "music/t/junk_v1.wav", "not a sound file");
    // This is valid JSON, but "bones" is a number where a list belongs, so the file gets past the
    // JSON parser and fails as a skeleton.
    kit::WriteFile(root / "skeletons/junk.json", "{\"bones\": 3}");
    // A usable skeleton that lacks two things the theme wants: it has Sound_1 but no Sound_2, and
    // only the default skin. Each gap brings a warning, and the beat stays.
    kit::WriteFile(root / "skeletons/small.json", R"({"bones": [{"name": "root"}], "skins": {"default": {}},
        "animations": {"Sound_1": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 5}]}}}}})");
    Json doc = Good();
    doc["themes"][0]["beats"][0]["verses"][0] = "music/t/junk_v1.wav";
    doc["themes"][0]["beats"][2]["animActive"] = "skeletons/junk.json";
    doc["themes"][1]["beats"][0]["animActive"] = "skeletons/small.json";
    // The same document goes through both checks and must give the same list, so that a problem
    // found by the full check is also seen by the cheaper one the game runs.
    for (const auto& [check, junk] : {std::pair{CatalogueCheck::Lengths, "is not a usable sound file"},  // both probe the header first
                                      std::pair{CatalogueCheck::Full, "is not a usable sound file"}}) {
        engine::LogCapture log;  // the decoders say why on their own
        const game::CatalogueReport report = Read(doc, check);
        std::vector<std::pair<LogLevel, std::string>> problems;
        for (const auto& p : report.Problems) problems.push_back({p.Level, p.Text});
        const std::vector<std::pair<LogLevel, std::string>> expected{
            {LogLevel::Error, std::string("cat.json: theme \"one\" beat 0 (\"a\"): verse 1 file music/t/junk_v1.wav ") + junk + " (beat left out)"},
            {LogLevel::Error, "cat.json: theme \"one\" beat 2 (\"c\"): animActive file skeletons/junk.json is not a usable skeleton (beat left out)"},
            {LogLevel::Warning, "cat.json: theme \"two\" beat 0 (\"d\"): skeletons/small.json has no animation \"Sound_2\" (verse 2 is reached by the clock)"},
            {LogLevel::Warning, "cat.json: theme \"two\" performer 0 (\"Human_1\"): skin \"two\" is not in skeletons/small.json (used by theme \"two\" beat 0 (\"d\"))"},
        };
        // The whole list is compared in order: beats in file order, then the performer's skin. The
        // skin warning names the beat whose skeleton lacks it, since a performer has to fit the
        // skeletons of the theme's beats.
        EXPECT_EQ(problems, expected);
        ASSERT_EQ(report.Catalogue.listThemeBeats.size(), 2u);
        EXPECT_EQ(Names(report.Catalogue.listThemeBeats[0]), (std::vector<std::string>{"-", "b", "-"}));
        EXPECT_EQ(Names(report.Catalogue.listThemeBeats[1]), (std::vector<std::string>{"d", "e"}));
        const game::BeatItemData& b = report.Catalogue.listThemeBeats[0].Beats[1];
        // The one difference between the checks on a good beat: Full keeps the decoded clips and
        // Lengths leaves the pointers null. The two lengths below are the same either way.
        EXPECT_EQ(b.Verses[0] != nullptr, check == CatalogueCheck::Full);
        EXPECT_EQ(b.VerseLength(0), kShort);
        EXPECT_EQ(b.VerseLength(1), kLong);
    }
}

TEST_F(CatalogueLoaderTest, EditingKeepsEveryEntryAndTheFileTextIsStable) {
    Json doc = Good();
    // The writer must leave the "&" as it is and not escape it; the text check below looks for the
    // plain title.
    doc["themes"][0]["title"] = "One & Only";
    doc["themes"][0]["bpm"] = 97.5;
    // 0.1 has no exact binary form. The file text must still say 0.1 and not a longer row of
    // digits, or each save would change lines nobody edited.
    doc["themes"][0]["performers"][0]["x"] = 0.1;
    // A null between two paths has to survive as a place. If it were dropped, the third verse
    // would become the second.
    doc["themes"][1]["beats"][0]["verses"] = {"music/t/d_v1.wav", nullptr, "music/t/e_v1.wav"};
    doc["themes"][1]["beats"][1]["iconOff"] = "";  // not yet authored: kept for editing
    // The game's read would leave out a theme with no name, performers or beats. The editing read
    // keeps it, because an author may save work that is not finished.
    doc["themes"].push_back({{"name", ""}, {"background", ""}, {"loudspeaker", ""},
                             {"performers", Json::array()}, {"beats", Json::array()}});
    std::vector<std::string> problems;
    const auto cat = game::ParseCatalogueForEditing(doc.dump(), "cat.json", problems);
    ASSERT_TRUE(cat) << (problems.empty() ? "" : problems[0]);
    ASSERT_EQ(cat->listThemeBeats.size(), 3u);
    EXPECT_EQ(cat->listThemeBeats[1].Beats[1].IconOff, "");
    const std::string text = game::CatalogueFileText(*cat);
    // Compared as raw text, since the order of members and the indentation are part of what must
    // stay the same. Comparing parsed JSON would not notice either.
    EXPECT_NE(text.find("\n  \"themes\": [\n    {\n      \"name\": \"one\",\n      \"title\": \"One & Only\",\n      \"bpm\": 97.5,"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("        {\"name\": \"Human_1\", \"x\": 0.1, \"y\": 250.5, \"skin\": \"one\"},\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"verses\": [\"music/t/d_v1.wav\", null, \"music/t/e_v1.wav\"],"), std::string::npos) << text;
    // Read back, it is the same catalogue and writes the same text.
    const auto again = game::ParseCatalogueForEditing(text, "cat.json", problems);
    ASSERT_TRUE(again);
    // Writing, reading and writing again must give the same text. This catches a value that
    // changes a little with each pass, which a single round trip could miss.
    EXPECT_EQ(game::CatalogueFileText(*again), text);
    EXPECT_EQ(game::CatalogueFileJson(*again), game::CatalogueFileJson(*cat));
    // The null verse is an empty path in memory and null in the file, and it comes back to its own
    // place, index 1.
    EXPECT_EQ(again->listThemeBeats[1].Beats[0].VersePaths, (std::vector<std::string>{"music/t/d_v1.wav", "", "music/t/e_v1.wav"}));
    EXPECT_FLOAT_EQ(again->listThemeHumans[0].Humans[0].X, 0.1f);
}

// The editing read is stricter than the game's in one way: an unknown member is only a warning
// there but a refusal here, because saving writes just the members the reader knows. A value of
// the wrong type refuses the whole file too, where the game's read would leave out one entry.
TEST_F(CatalogueLoaderTest, EditingRefusesWhatARewriteWouldLoseOrGetWrong) {
    struct Case {
        std::function<void(Json&)> edit;
        std::string message;
    };
    const Case cases[] = {
        {[](Json& d) { d["themes"][0]["beats"][1]["colour"] = "red"; },
         "cat.json: theme \"one\" beat 1 (\"b\"): unknown member \"colour\"; a rewrite would lose it"},
        {[](Json& d) { d["version"] = 1; }, "cat.json: unknown member \"version\"; a rewrite would lose it"},
        {[](Json& d) { d["themes"][1]["performers"][0]["y"] = true; },
         "cat.json: theme \"two\" performer 0 (\"Human_1\"): y: expected a number, found true/false"},
        {[](Json& d) { d["themes"] = 3; }, "cat.json: has no \"themes\" list"},
    };
    for (const Case& c : cases) {
        Json doc = Good();
        c.edit(doc);
        std::vector<std::string> problems;
        EXPECT_FALSE(game::ParseCatalogueForEditing(doc.dump(), "cat.json", problems)) << c.message;
        // Compared with the complete list, so each fault must give exactly one message and no
        // further ones that follow from it.
        EXPECT_EQ(problems, std::vector<std::string>{c.message});
    }
}

// The automation answer once spelt the flag "IsVideo"; an entry copied from one still reads, and a rewrite spells it as the file does.
TEST_F(CatalogueLoaderTest, TheOldSpellingIsVideoStillReads) {
    Json doc = Good();
    // A reference into doc, so every change made through it is in the text of the next dump,
    // including the one made further down after the first reads.
    Json& a = doc["themes"][0]["beats"][0];
    a.erase("isVideo");
    a["IsVideo"] = true;
    const game::CatalogueReport report = Read(doc);
    EXPECT_TRUE(report.Problems.empty()) << report.Problems[0].Text;
    EXPECT_TRUE(report.Catalogue.listThemeBeats[0].Beats[0].IsVideo);
    std::vector<std::string> problems;
    const auto edited = game::ParseCatalogueForEditing(doc.dump(), "cat.json", problems);
    ASSERT_TRUE(edited) << problems[0];
    // Only the file's own spelling may be written. If both were, the next read would warn about an
    // entry that the tool itself had saved.
    const Json rewritten = game::CatalogueFileJson(*edited)["themes"][0]["beats"][0];
    EXPECT_EQ(rewritten["isVideo"], true);
    EXPECT_FALSE(rewritten.contains("IsVideo"));

    a["isVideo"] = false;  // both: the file's own spelling wins, and the read says so
    const game::CatalogueReport both = Read(doc);
    ASSERT_EQ(both.Problems.size(), 1u);
    EXPECT_EQ(both.Problems[0].Level, LogLevel::Warning);
    EXPECT_EQ(both.Problems[0].Text,
              "cat.json: theme \"one\" beat 0 (\"a\"): both isVideo and its old spelling IsVideo given; isVideo is used");
    // The entry now holds IsVideo true and isVideo false, so the value shows which spelling was
    // followed, beside what the warning says.
    EXPECT_FALSE(both.Catalogue.listThemeBeats[0].Beats[0].IsVideo);
}

TEST_F(CatalogueLoaderTest, TheAutomationViewListsIdsVerseLengthsAndPerformers) {
    // The sample counts in the view come from the clips or their headers, so this needs a read
    // that goes beyond the paths.
    const game::CatalogueReport full = Read(Good(), CatalogueCheck::Full);
    ASSERT_TRUE(full.Problems.empty());
    const Json view = game::CatalogueToJson(full.Catalogue);
    ASSERT_EQ(view["themes"].size(), 2u);
    const Json& two = view["themes"][1];
    EXPECT_EQ(two["name"], "two");
    // Theme "one" has three beats with IDs 0 to 2, so "two" starts at 3 and its beat at index 1
    // has ID 4.
    EXPECT_EQ(two["firstBeatId"], 3);
    EXPECT_EQ(two["performers"].size(), 5u);
    EXPECT_EQ(two["beats"][1]["ID"], 4);
    EXPECT_EQ(two["beats"][1]["isVideo"], true);
    const Json& b = view["themes"][0]["beats"][1];
    EXPECT_EQ(b["ID"], 1);
    EXPECT_EQ(b["verses"], Json::parse(R"([{"file": "music/t/b_v1.wav", "samples": 3840},
                                           {"file": "music/t/b_v2.wav", "samples": 4800}])"));
    const Json paths = game::CatalogueToJson(Read(Good()).Catalogue);
    // A read of paths only has no lengths, and the view then says null. A 0 would look like a real
    // but empty clip.
    EXPECT_TRUE(paths["themes"][0]["beats"][1]["verses"][0]["samples"].is_null());
}

// A theme's combos: a good one loads with every member; a bad one is named, left out alone, and the theme stays.
TEST_F(CatalogueLoaderTest, ABadComboIsNamedAndLeftOutAndItsThemeStays) {
    using Edit = std::function<void(Json&)>;
    // Both helpers return references so that an edit reaches the document itself. They look
    // "combos" up on each call because the list is put into the document only later, just before
    // the edit runs.
    auto combos = [](Json& d) -> Json& { return d["themes"][0]["combos"]; };
    auto first = [&](Json& d) -> Json& { return combos(d)[0]; };
    struct Case {
        Edit edit;
        std::string message;  // "": loads without a word
    };
    // A combo names either beats or categories, one of the two and never both. Beats are given by
    // ID and must belong to the combo's own theme: 3 is refused because it is d, the first beat of
    // theme "two". For a repeated name the later combo is the one that goes.
    const Case cases[] = {
        {[](Json&) {}, ""},
        {[&](Json& d) { first(d)["beats"] = {0, 3}; },
         "theme \"one\" combo 0 (\"AB\"): beats: 3 is not a beat of theme \"one\" (combo left out)"},
        {[&](Json& d) { first(d)["categories"] = {"drums"}; }, "combo 0 (\"AB\"): names both beats and categories"},
        {[&](Json& d) { first(d).erase("beats"); }, "combo 0 (\"AB\"): names neither beats nor categories"},
        {[&](Json& d) { first(d)["beats"] = Json::array(); }, "combo 0 (\"AB\"): beats is empty"},
        {[&](Json& d) { first(d)["beats"] = {0, 0}; }, "combo 0 (\"AB\"): beats: beat 0 is named twice"},
        {[&](Json& d) { first(d)["beats"] = {"a"}; },
         "combo 0 (\"AB\"): beats: expected beat IDs (whole numbers from 0), found a text (combo left out)"},
        {[&](Json& d) { first(d)["beats"] = {-2}; }, "combo 0 (\"AB\"): beats: expected beat IDs (whole numbers from 0), found -2"},
        {[&](Json& d) { first(d)["lights"] = "red"; }, "combo 0 (\"AB\"): lights: \"red\" is not a colour"},
        {[&](Json& d) { first(d)["bonus"] = "music/t/none.wav"; },
         "combo 0 (\"AB\"): bonus file music/t/none.wav not found (combo left out)"},
        {[&](Json& d) { first(d)["bonus"] = "../x.wav"; }, "combo 0 (\"AB\"): bonus path \"../x.wav\" climbs out of the content folder"},
        {[&](Json& d) { first(d).erase("name"); }, "theme \"one\" combo 0: name is missing (combo left out)"},
        {[&](Json& d) { first(d)["hint"] = 4; }, "combo 0 (\"AB\"): hint: expected a text, found a number"},
        {[&](Json& d) { first(d) = "AB"; }, "theme \"one\" combo 0: expected an object, found a text"},
        {[&](Json& d) { combos(d)[1]["name"] = "AB"; },
         "combo 1 (\"AB\"): the name is used by an earlier combo of the theme (combo left out)"},
        {[&](Json& d) { combos(d)[1]["categories"] = {"drums", "kazoo"}; },
         "combo 1 (\"All\"): categories: \"kazoo\" is not a category (drums, bass, chords, melody, voice, effects)"},
        {[&](Json& d) { d["themes"][0]["beats"][1]["iconOn"] = 3; },
         "combo 0 (\"AB\"): beats: theme \"one\" beat 1 (\"b\") was left out (combo left out)"},
    };
    for (const Case& c : cases) {
        Json doc = Good();
        // The combos go in before the edit, as most edits reach into them. Combo AB uses beats 0
        // and 1, the places of a and b, and All uses categories only, so it stays when beat b is
        // broken in the last case.
        doc["themes"][0]["combos"] = Json::parse(R"([
            {"name": "AB", "hint": "a and b", "beats": [0, 1], "bonus": "music/t/c_v1.wav", "lights": "ff8000"},
            {"name": "All", "categories": ["drums", "bass"]}])");
        c.edit(doc);
        const game::CatalogueReport report = Read(doc);
        bool found = false;
        for (const auto& p : report.Problems) {
            EXPECT_EQ(p.Text.rfind("cat.json: ", 0), 0u) << p.Text;
            found = found || (!c.message.empty() && p.Text.find(c.message) != std::string::npos);
        }
        if (c.message.empty()) EXPECT_TRUE(report.Problems.empty()) << report.Problems[0].Text;
        else EXPECT_TRUE(found) << c.message << "\n" << (report.Problems.empty() ? "(no problem)" : report.Problems[0].Text);
        // Whatever is wrong with a combo, both themes have to stay. This also holds for the last
        // case, where the beat behind the combo is bad.
        ASSERT_EQ(report.Catalogue.listThemeBeats.size(), 2u) << c.message;
        const auto& loaded = report.Catalogue.listThemeBeats[0].Combos;
        // The expected message also tells which combo should be missing. Each bool counts as 0 or
        // 1, so the size is 2 - 0 - 0 for a good list and 2 - 1 - 0 when combo 0 is named.
        const bool firstBad = c.message.find("combo 0") != std::string::npos,
                   secondBad = c.message.find("combo 1") != std::string::npos;
        ASSERT_EQ(loaded.size(), size_t(2 - firstBad - secondBad)) << c.message;
        if (c.message.empty()) {
            EXPECT_EQ(loaded[0].Name, "AB");
            EXPECT_EQ(loaded[0].Hint, "a and b");
            EXPECT_EQ(loaded[0].Beats, (std::vector<int>{0, 1}));
            EXPECT_EQ(loaded[0].BonusPath, "music/t/c_v1.wav");
            EXPECT_EQ(loaded[0].Lights, "ff8000");
            EXPECT_EQ(loaded[1].Categories, (std::vector<std::string>{"drums", "bass"}));
            // Combo All gives no lights, so this is the default, white, filled in by the reader.
            EXPECT_EQ(loaded[1].Lights, "ffffff");
        }
    }
}

// The file keeps its combos through an edit, and the `catalogue` answer lists them.
TEST_F(CatalogueLoaderTest, CombosSurviveAnEditAndTheAutomationViewListsThem) {
    Json doc = Good();
    // No beat here has an ID of its own, so d and e are known by their places, 3 and 4, and the
    // combo of theme "two" has to use those and not 0 and 1.
    doc["themes"][1]["combos"] = Json::parse(R"([{"name": "DE", "beats": [3, 4], "lights": "00ff00"},
                                                 {"name": "Low", "hint": "the low end", "categories": ["bass"]}])");
    std::vector<std::string> problems;
    const auto cat = game::ParseCatalogueForEditing(doc.dump(), "cat.json", problems);
    ASSERT_TRUE(cat) << (problems.empty() ? "" : problems[0]);
    const std::string text = game::CatalogueFileText(*cat);
    // DE has no hint or bonus, and the file text leaves both out instead of writing empty values.
    // The automation view below does the opposite and lists them as "" and null.
    EXPECT_NE(text.find("      \"combos\": [\n        {\n          \"name\": \"DE\",\n          \"beats\": [3, 4],\n"
                        "          \"lights\": \"00ff00\"\n        },\n"),
              std::string::npos)
        << text;
    const auto again = game::ParseCatalogueForEditing(text, "cat.json", problems);
    ASSERT_TRUE(again);
    EXPECT_EQ(game::CatalogueFileText(*again), text);

    const Json view = game::CatalogueToJson(Read(doc).Catalogue);
    // A theme without combos shows an empty list, so a reader of the view can loop over the member
    // without first asking whether it is there.
    EXPECT_EQ(view["themes"][0]["combos"], Json::array());
    EXPECT_EQ(view["themes"][1]["combos"], Json::parse(R"([
        {"name": "DE", "hint": "", "beats": [3, 4], "bonus": null, "lights": "00ff00"},
        {"name": "Low", "hint": "the low end", "categories": ["bass"], "bonus": null, "lights": "ffffff"}])"));
}

// The shipped catalogue: complete, in step with the loop recipes, and in its stable layout.
class CatalogueContentTest : public ::testing::Test {
protected:
    kit::QuietLog quiet;
    // Members are set up in the order they are declared, so content has to stand above text, which
    // is read through it. Each test gets a new fixture and reads the file afresh.
    const fs::path content = fs::path(QUIV_SOURCE_DIR) / "content";
    const std::string text = kit::ReadFile(content / "catalogue.json");
};

// Takes the instrument name of a recipe loop and is a different function from game::CategoryOf,
// which takes a beat. An instrument in none of the sets gives a text that matches no file name, so
// the path checks fail and show which instrument is missing from the table.
std::string CategoryOf(const std::string& instrument) {
    // The table tools/art/palettes.py draws the performers by.
    const std::pair<const char*, std::set<std::string>> categories[] = {
        {"drums", {"kit", "hat", "shaker", "kick", "snare", "clap", "perc"}},
        {"bass", {"bass", "sub"}},
        {"chords", {"pad", "keys", "stab", "organ"}},
        {"melody", {"string", "lead", "pluck", "bell", "mallet", "flute"}},
        {"voice", {"choir", "chop", "hum", "vox"}},
        {"fx", {"riser", "sweep", "texture"}},
    };
    for (const auto& [category, instruments] : categories)
        if (instruments.count(instrument)) return category;
    return "unknown instrument " + instrument;
}

TEST_F(CatalogueContentTest, EveryThemeIsCompleteAndMatchesItsRecipe) {
    std::vector<std::string> problems;
    const auto cat = game::ParseCatalogueForEditing(text, "catalogue.json", problems);
    ASSERT_TRUE(cat) << (problems.empty() ? "" : problems[0]);
    // Compares the whole file with what the writer makes of it, so an edit by hand that only
    // changes spacing or the order of members fails here too.
    EXPECT_EQ(game::CatalogueFileText(*cat), text) << "catalogue.json is not in the layout quiv-author writes";
    ASSERT_GE(cat->listThemeBeats.size(), 3u);
    for (size_t t = 0; t < cat->listThemeBeats.size(); ++t) {
        const game::ThemeBeat& theme = cat->listThemeBeats[t];
        const size_t performers = cat->listThemeHumans[t].Humans.size();
        EXPECT_TRUE(performers >= 5 && performers <= 7) << theme.Name;
        EXPECT_TRUE(theme.Beats.size() >= 18 && theme.Beats.size() <= 20) << theme.Name;
        std::map<std::string, int> categories;
        int videos = 0, twoVerses = 0;
        // The last argument turns exceptions off: a recipe that is missing or not valid JSON then
        // gives a value that is no object, and the next check reports it with the theme's name.
        const Json recipe = Json::parse(kit::ReadFile(content / "music" / (theme.Name + ".json")), nullptr, false);
        ASSERT_TRUE(recipe.is_object()) << theme.Name;
        // An exact comparison of floats works because the recipe's tempo is turned into a float,
        // as the catalogue's is.
        EXPECT_EQ(recipe["bpm"].get<float>(), theme.Tempo) << theme.Name;
        for (const game::BeatItemData& b : theme.Beats) {
            videos += b.IsVideo;
            twoVerses += b.VerseCount() >= 2;
            const Json* loop = nullptr;
            // Recipe loops are matched by name and not by position, so the two files may list them
            // in a different order. The pointer leads into recipe, which outlives the loop over
            // the beats.
            for (const Json& l : recipe["loops"]) if (l["name"] == b.Name) loop = &l;
            ASSERT_NE(loop, nullptr) << theme.Name << "/" << b.Name << " is not a loop of its recipe";
            const std::string tile = CategoryOf((*loop)["instrument"]);
            ++categories[tile];
            // There are two groupings here. An instrument such as "riser" counts under fx for the
            // variety check at the end, but its pictures and skeleton are those of chords, so its
            // files are idle_chords.svg and skeletons/chords.json.
            const std::string category = tile == "fx" ? "chords" : tile;  // a keys player performs the effects
            const std::string where = theme.Name + "/" + b.Name;
            EXPECT_EQ(b.IconOn, "sprites/" + theme.Name + "/icon_" + b.Name + ".svg") << where;
            EXPECT_EQ(b.IconOff, "sprites/" + theme.Name + "/icon_" + b.Name + "_off.svg") << where;
            EXPECT_EQ(b.imgHumanIdle, "sprites/performer/idle_" + category + ".svg") << where;
            EXPECT_EQ(b.imgHumanInActive, "sprites/performer/inactive_" + category + ".svg") << where;
            EXPECT_EQ(b.animActivePath, "skeletons/" + category + ".json") << where;
            ASSERT_EQ(size_t(b.VerseCount()), (*loop)["verses"].size()) << where;
            // Verse indices start at 0 and file names at 1, so verse 0 of a loop is the file
            // ending in _v1.wav.
            for (int v = 0; v < b.VerseCount(); ++v)
                EXPECT_EQ(b.VersePaths[size_t(v)], "music/" + theme.Name + "/" + b.Name + "_v" + std::to_string(v + 1) + ".wav");
        }
        EXPECT_GE(videos, 2) << theme.Name;
        EXPECT_GE(twoVerses, 1) << theme.Name;
        // Looking up a category that no beat had puts a 0 into the map, so a missing category
        // fails the check like one with too few beats.
        for (const char* c : {"drums", "bass", "chords", "melody", "voice", "fx"})
            EXPECT_GE(categories[c], 2) << theme.Name << " has too few " << c;
    }
}

// Saved games name beats by these IDs: the beats shipped before beats had ids keep the places they had.
TEST_F(CatalogueContentTest, EveryBeatHasItsOwnIdAndTheFirstFortyTwoKeepTheirs) {
    std::vector<std::string> problems;
    const auto cat = game::ParseCatalogueForEditing(text, "catalogue.json", problems);
    ASSERT_TRUE(cat) << (problems.empty() ? "" : problems[0]);
    // The position in this list is the ID: pop/beat is 0, hiphop/boom is 15 and electro/kick is
    // 28, up to 41 for electro/hey. Sorting the list or putting a name in between would ask for
    // other IDs than saved games hold, so new beats do not belong here.
    const char* first[] = {
        "pop/beat", "pop/hats", "pop/claps", "pop/shaker", "pop/bass", "pop/sub", "pop/pad", "pop/keys",
        "pop/hook", "pop/arp", "pop/bells", "pop/marimba", "pop/choir", "pop/hey", "pop/hum",
        "hiphop/boom", "hiphop/hats", "hiphop/perc", "hiphop/808", "hiphop/bassline", "hiphop/rhodes", "hiphop/pad",
        "hiphop/bell", "hiphop/guitar", "hiphop/flute", "hiphop/uh", "hiphop/ooh", "hiphop/hum",
        "electro/kick", "electro/tops", "electro/hats", "electro/perc", "electro/bass", "electro/reese",
        "electro/supersaw", "electro/stabs", "electro/arp", "electro/lead", "electro/bells", "electro/yeah",
        "electro/choir", "electro/hey"};
    std::map<int, std::string> byId;
    for (const auto& t : cat->listThemeBeats)
        for (const auto& b : t.Beats) {
            EXPECT_GE(b.ID, 0) << t.Name << "/" << b.Name << " has no id";
            // emplace adds nothing when the key is there already and says so in second, which is
            // how an ID used twice is noticed.
            EXPECT_TRUE(byId.emplace(b.ID, t.Name + "/" + b.Name).second) << "id " << b.ID << " twice";
        }
    // A number that no beat has gives an empty name here, so a lost ID is reported as a mismatch
    // with the name that should have it.
    for (int id = 0; id < int(std::size(first)); ++id) EXPECT_EQ(byId[id], first[id]) << "id " << id;
}

TEST_F(CatalogueContentTest, EveryFileItNamesIsThere) {
    // Looking up paths needs no decoding, so this test does not wait for the built loops as the
    // next two do. Any problem counts, a warning too, and ADD_FAILURE goes on, so one run lists
    // them all.
    const game::CatalogueReport report = game::ReadCatalogue(text, "catalogue.json", CatalogueCheck::PathsOnly);
    for (const auto& p : report.Problems) ADD_FAILURE() << p.Text;
}

TEST_F(CatalogueContentTest, TheGameLoadsItWithoutAProblem) {
    // The music index stands for the whole set of built loops. Without them the full read could
    // not decode the clips, so the test is skipped and does not fail.
    if (!fs::exists(fs::path(engine::Resources::GeneratedRoot()) / "music" / "index.json"))
        GTEST_SKIP() << "the generated loops are not built";
    const game::CatalogueReport report = game::ReadCatalogue(text, "catalogue.json", CatalogueCheck::Full);
    for (const auto& p : report.Problems) ADD_FAILURE() << p.Text;
    // Every theme's loops are one length, so the period is a whole loop.
    for (const game::ThemeBeat& t : report.Catalogue.listThemeBeats)
        for (const game::BeatItemData& b : t.Beats)
            for (const auto& v : b.Verses)
                if (v) {
                    // Every verse is measured against the first verse of the theme's first beat.
                    // Lengths may differ from theme to theme, but within one they must be equal to
                    // the frame, or the loops would drift apart as they repeat.
                    EXPECT_EQ(v->Frames(), t.Beats[0].Verses[0]->Frames()) << t.Name << "/" << b.Name;
                }
}

// Every theme offers three combos or more, each one a stage can hold: its beats free to drop (no
// video lock), no more of them than performers, its categories among the theme's loops, its bonus
// loop as long as the theme's loops.
TEST_F(CatalogueContentTest, EveryThemeHasThreeCombosAPlayerCanHold) {
    if (!fs::exists(fs::path(engine::Resources::GeneratedRoot()) / "music" / "index.json"))
        GTEST_SKIP() << "the generated loops are not built";
    const game::CatalogueReport report = game::ReadCatalogue(text, "catalogue.json", CatalogueCheck::Full);
    const auto& themes = report.Catalogue.listThemeBeats;
    // Exactly three, where the completeness test above asks for three or more, so adding a theme
    // means changing this number.
    ASSERT_EQ(themes.size(), 3u);
    for (size_t t = 0; t < themes.size(); ++t) {
        const game::ThemeBeat& theme = themes[t];
        EXPECT_GE(theme.Combos.size(), 3u) << theme.Name;
        const size_t performers = report.Catalogue.listThemeHumans[t].Humans.size();
        std::set<std::string> categories;
        // The names are taken from the beats by the same function the game has, so they can be
        // compared directly with the category names a combo uses.
        for (const game::BeatItemData& b : theme.Beats) categories.insert(game::Name(game::CategoryOf(b)));
        for (const game::ComboData& c : theme.Combos) {
            const std::string what = theme.Name + "/" + c.Name;
            EXPECT_FALSE(c.Hint.empty()) << what;
            // One of the two lists is empty, because the reader refuses a combo that names both,
            // so the larger size is the number of performers the combo takes up.
            EXPECT_LE(std::max(c.Beats.size(), c.Categories.size()), performers) << what;
            // The beat is searched for by ID and not by index, since a beat's own ID need not
            // match its place. A beat behind a video would keep the player from completing the
            // combo until it is unlocked.
            for (int id : c.Beats)
                for (const game::BeatItemData& b : theme.Beats)
                    if (b.ID == id) EXPECT_FALSE(b.IsVideo) << what << ": beat " << b.Name << " is behind a video";
            for (const std::string& k : c.Categories) EXPECT_TRUE(categories.count(k)) << what << ": " << k;
            // The reader accepts a combo without a bonus, but a shipped one must have it. The
            // check has to stop the test here, as the next line reads the length through this
            // pointer.
            ASSERT_NE(c.Bonus, nullptr) << what;
            EXPECT_EQ(c.Bonus->Frames(), theme.Beats[0].Verses[0]->Frames()) << what;
        }
    }
}

}  // namespace
