// quiv-author fill, trim and check, run as the content author runs them, on a copy of a small catalogue.
#include <gtest/gtest.h>

#include "game/content/CatalogueLoader.h"
#include "tests/game/content/CatalogueFixture.h"
#include "tests/kit/Process.h"

namespace {
using namespace cataloguetest;

// Gives each test a content folder with a catalogue file of its own, runs the built quiv-author on
// the two as a separate process, and reads the result back from disk through the game's own
// parser. Tests therefore see only what a user would: exit code, both outputs and the file. Author
// is public because ExpectRefused, a free function, calls it.
class AuthorCatalogue : public ContentFolder {
protected:
    void SetUp() override {
        ContentFolder::SetUp();
        file = (root / "catalogue.json").string();
        // Parsed and written out again rather than dumped as it is, so the file starts in the
        // layout that CatalogueFileText produces.
        kit::WriteFile(file, game::CatalogueFileText(Parsed(Good().dump())));
    }
    // Runs quiv-author on the fixture's content folder and catalogue.
public:
    // The line is split at white space, so neither the arguments nor the path of root may contain
    // any. The two options at the end go to every command, --help included.
    kit::Ran Author(const std::string& args) const {
        return kit::Run(kit::Command("quiv-author", args + " --content-dir " + root.string() + " --catalogue " + file));
    }
    // A text that does not parse fails the test with the first problem but does not stop it:
    // ASSERT cannot be used in a function that returns a value, so an empty catalogue is returned
    // instead.
    static game::BeatCatalogueData Parsed(const std::string& text) {
        std::vector<std::string> problems;
        auto cat = game::ParseCatalogueForEditing(text, "catalogue.json", problems);
        EXPECT_TRUE(cat) << (problems.empty() ? "" : problems[0]);
        return cat.value_or(game::BeatCatalogueData{});
    }
    game::BeatCatalogueData Written() const { return Parsed(kit::ReadFile(file)); }
    std::string file;
};
using AuthorFillTest = AuthorCatalogue;
using AuthorTrimTest = AuthorCatalogue;
using AuthorCheckTest = AuthorCatalogue;

// Runs each command line, expecting exit code 1, the message on standard error and the file unchanged.
void ExpectRefused(const AuthorCatalogue& t, const std::string& file,
                   const std::vector<std::pair<std::string, std::string>>& cases) {
    // Read once and compared after each case, so a command that alters the file is named by its
    // own arguments. The cases share one file, which works because each must leave it alone.
    const std::string before = kit::ReadFile(file);
    for (const auto& [args, message] : cases) {
        const kit::Ran run = t.Author(args);
        EXPECT_EQ(run.exitCode, 1) << args;
        EXPECT_NE(run.err.find(message), std::string::npos) << args << "\n" << run.err;
        EXPECT_EQ(kit::ReadFile(file), before) << args;
    }
}

// Verse 1 is the second verse, counted from 0, and the three clips go to the three beats in order.
TEST_F(AuthorFillTest, FillWritesAVerseAndKeepsEverythingElse) {
    const std::string before = kit::ReadFile(file);
    const kit::Ran run = Author("fill --theme one --verse 1 --clips music/t/c_v1.wav,music/t/d_v1.wav,music/t/e_v1.wav");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = kit::ReadFile(file);
    // Parsing the file and writing it again must give the same bytes, so a later rewrite changes
    // nothing but what it was asked to.
    EXPECT_EQ(text, game::CatalogueFileText(Parsed(text)));  // the stable layout
    const game::BeatCatalogueData cat = Written();
    const game::BeatCatalogueData old = Parsed(before);
    const auto& beats = cat.listThemeBeats[0].Beats;
    ASSERT_EQ(beats.size(), 3u);
    // The clip lands behind the verse the beat already had: the place in the list is the verse
    // index, whatever number the file name carries.
    EXPECT_EQ(beats[0].VersePaths, (std::vector<std::string>{"music/t/a_v1.wav", "music/t/c_v1.wav"}));
    EXPECT_EQ(beats[1].VersePaths, (std::vector<std::string>{"music/t/b_v1.wav", "music/t/d_v1.wav"}));
    EXPECT_EQ(beats[2].VersePaths, (std::vector<std::string>{"music/t/c_v1.wav", "music/t/e_v1.wav"}));
    // What the command was not given must equal the catalogue read before it ran.
    for (size_t i = 0; i < 3; ++i) {
        const auto& was = old.listThemeBeats[0].Beats[i];
        EXPECT_EQ(beats[i].IconOn, was.IconOn);
        EXPECT_EQ(beats[i].imgHumanIdle, was.imgHumanIdle);
        EXPECT_EQ(beats[i].animActivePath, was.animActivePath);
        EXPECT_EQ(beats[i].IsVideo, was.IsVideo);
    }
    // The other theme is as it was, but for the IDs its beats had by their place, now written down.
    Json two = game::CatalogueFileJson(cat)["themes"][1];
    // Theme one holds three beats, IDs 0 to 2, so the two beats of theme two stand at 3 and 4.
    EXPECT_EQ(two["beats"][0]["id"], 3);
    EXPECT_EQ(two["beats"][1]["id"], 4);
    // Taken out so that all the other members can be compared at once with the catalogue from
    // before, whose JSON has no IDs here.
    for (Json& b : two["beats"]) b.erase("id");
    EXPECT_EQ(two, game::CatalogueFileJson(old)["themes"][1]);
    for (const auto& entry : fs::directory_iterator(root))  // no temporary file left beside it
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// Four clips for the three beats of theme one make a fourth beat. Numbered by place it would be 3
// and push theme two to 4 and 5; instead it takes 5, one past the highest in use.
TEST_F(AuthorFillTest, BeatsAddedToAnEarlierThemeMoveNoOtherBeatsId) {
    const kit::Ran run = Author("fill --theme one --verse 0 --clips music/t/a_v1.wav,music/t/b_v1.wav,music/t/c_v1.wav,music/t/d_v1.wav");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const game::BeatCatalogueData cat = Written();
    // Collected theme by theme, which is why the new 5 stands between 2 and 3.
    std::vector<int> ids;
    for (const auto& t : cat.listThemeBeats)
        for (const auto& b : t.Beats) ids.push_back(b.ID);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 5, 3, 4})) << "the new beat takes a new ID; theme two keeps 3 and 4";
}

// Without --clips the number of beats stays at two. One icon is too few, so the second beat's icon
// is emptied with a warning, and the command still ends with 0.
TEST_F(AuthorFillTest, FillWithoutClipsChangesOnlyTheListsGiven) {
    const kit::Ran run = Author("fill --theme 1 --icons sprites/t/other.svg --inactive sprites/t/other.svg,sprites/t/other.svg");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Beats are counted from 0 in this message: beat 1 is the second one, the only one left
    // without an entry.
    EXPECT_NE(run.err.find("--icons has 1 entries for 2 beats; beats 1 to 1 get an empty value"), std::string::npos) << run.err;
    const game::BeatCatalogueData cat = Written();
    const auto& beats = cat.listThemeBeats[1].Beats;
    ASSERT_EQ(beats.size(), 2u);
    EXPECT_EQ(beats[0].IconOn, "sprites/t/other.svg");
    EXPECT_EQ(beats[1].IconOn, "");
    // --inactive had an entry for both beats; idle picture, off icon and verses were not named and
    // must be as before.
    for (const auto& b : beats) {
        EXPECT_EQ(b.imgHumanInActive, "sprites/t/other.svg");
        EXPECT_EQ(b.imgHumanIdle, "sprites/t/idle.svg");
        EXPECT_EQ(b.IconOff, "sprites/t/off.svg");
        EXPECT_EQ(b.VerseCount(), 1);
    }
    EXPECT_EQ(beats[0].VersePaths[0], "music/t/d_v1.wav");
}

TEST_F(AuthorFillTest, AnEmptyListEntryStaysInItsBeatsPlace) {
    // The list starts with a comma, so its first entry is empty. Were empty entries dropped, the
    // icon would move to the first beat.
    const kit::Ran run = Author("fill --theme 1 --icons ,sprites/t/other.svg");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const game::BeatCatalogueData cat = Written();
    const auto& beats = cat.listThemeBeats[1].Beats;
    ASSERT_EQ(beats.size(), 2u);
    EXPECT_EQ(beats[0].IconOn, "");
    EXPECT_EQ(beats[1].IconOn, "sprites/t/other.svg") << "the second entry belongs to the second beat";
}

// The catalogue has themes 0 and 1, so filling theme 3 must also create theme 2, with no beats, to
// keep the index that was asked for.
TEST_F(AuthorFillTest, FillPastTheLastThemeAppendsThemes) {
    const kit::Ran run = Author("fill --theme 3 --verse 0 --clips music/t/a_v1.wav --anims skeletons/t.json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("themes 2 to 2 were added empty"), std::string::npos) << run.err;
    const game::BeatCatalogueData cat = Written();
    ASSERT_EQ(cat.listThemeBeats.size(), 4u);
    // The lists of beats and of humans must grow together, one entry per theme in each.
    ASSERT_EQ(cat.listThemeHumans.size(), 4u);
    EXPECT_TRUE(cat.listThemeBeats[2].Beats.empty());
    // One clip makes one beat; its icon is empty because no --icons were given.
    ASSERT_EQ(cat.listThemeBeats[3].Beats.size(), 1u);
    EXPECT_EQ(cat.listThemeBeats[3].Beats[0].animActivePath, "skeletons/t.json");
    EXPECT_EQ(cat.listThemeBeats[3].Beats[0].IconOn, "");
}

TEST_F(AuthorFillTest, BadInputEndsWithOneAndLeavesTheFileAsItWas) {
    // The cases cover negative indexes, files that are missing or outside the content folder,
    // options that need one another, and unknown themes. List entries are counted from 1 in these
    // messages: the missing second clip is entry 2. The good clip before it must not be written
    // either.
    ExpectRefused(*this, file, {
        {"fill --theme -1 --verse 0 --clips music/t/a_v1.wav", "theme index -1 is negative"},
        {"fill --theme 0 --verse -2 --clips music/t/a_v1.wav", "verse index -2 is negative"},
        {"fill --theme 0 --verse 0 --clips music/t/a_v1.wav,music/t/nope.wav",
         "--clips entry 2 (music/t/nope.wav): not found in " + root.string()},
        {"fill --theme 0 --icons /etc/hostname", "--icons entry 1 (/etc/hostname): must be a path inside the content folder"},
        {"fill --theme 0 --anims ../catalogue.json", "--anims entry 1 (../catalogue.json): must be a path inside"},
        {"fill --theme 0 --clips music/t/a_v1.wav", "--clips needs --verse"},
        {"fill --theme jazz --icons sprites/t/on.svg", "no theme named \"jazz\" (themes: one, two)"},
        {"fill --theme 5 --icons sprites/t/on.svg", "theme 5 does not exist yet; give --clips"},
        {"fill --theme 0", "nothing to fill"},
        {"fill --verse 0", "--theme is required"},
    });
}

// Unlike fill, trim adds no themes: with two of them, index 2 is one past the last and is refused.
TEST_F(AuthorTrimTest, BadInputEndsWithOneAndLeavesTheFileAsItWas) {
    ExpectRefused(*this, file, {
        {"trim --theme 0 --max-verses 0", "--max-verses 0 must be at least 1"},
        {"trim --theme 2 --max-verses 1", "no theme 2; the catalogue has 2"},
        {"trim --theme -3 --max-verses 1", "theme index -3 is negative"},
        {"trim --theme 0", "--max-verses is required"},
    });
}

TEST_F(AuthorTrimTest, ACatalogueThatCannotBeRewrittenSafelyIsLeftAlone) {
    Json doc = Json::parse(kit::ReadFile(file));
    // A member the parser does not know could not be written back, so the command has to refuse
    // rather than drop it.
    doc["themes"][0]["beats"][0]["comment"] = "keep me";
    const std::string spoilt = doc.dump(2);
    kit::WriteFile(file, spoilt);
    const kit::Ran run = Author("trim --theme 0 --max-verses 1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("unknown member \"comment\"; a rewrite would lose it"), std::string::npos) << run.err;
    EXPECT_EQ(kit::ReadFile(file), spoilt);
    // With no catalogue there at all, fill must fail too and must not create one.
    fs::remove(file);
    EXPECT_EQ(Author("fill --theme 0 --icons sprites/t/on.svg").exitCode, 1);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AuthorTrimTest, TrimCutsEveryBeatOfTheThemeToTheCountGiven) {
    // No beat has more than two verses, so this is a success with nothing to do, not an error, and
    // the second trim starts from the same catalogue.
    const kit::Ran same = Author("trim --theme one --max-verses 2");
    ASSERT_EQ(same.exitCode, 0) << same.err;
    EXPECT_NE(same.out.find("nothing to trim"), std::string::npos) << same.out;
    const kit::Ran run = Author("trim --theme one --max-verses 1");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const game::BeatCatalogueData cat = Written();
    for (const auto& b : cat.listThemeBeats[0].Beats) EXPECT_EQ(b.VerseCount(), 1) << b.Name;
    // The first verse is the one that stays; the cut is made at the end of the list.
    EXPECT_EQ(cat.listThemeBeats[0].Beats[1].VersePaths[0], "music/t/b_v1.wav");
}

TEST_F(AuthorCheckTest, CheckListsEveryProblem) {
    // The untouched catalogue must pass first, so that the problems found below come from the two
    // files removed.
    const kit::Ran good = Author("check");
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("2 themes, 5 beats usable; 0 problems"), std::string::npos) << good.out;
    fs::remove(root / "music/t/e_v1.wav");
    fs::remove(root / "sprites/t/on.svg");
    // Both files are removed before this one run, and both must be reported: the check may not
    // stop at its first find. The problems are looked for on standard output, not on standard
    // error as with refused commands.
    const kit::Ran bad = Author("check --paths-only");
    EXPECT_EQ(bad.exitCode, 1);
    // Beats count from 0 and verses from 1 here: "e" is the second beat of theme two, and verse 1
    // is its only verse.
    EXPECT_NE(bad.out.find("error: " + file + ": theme \"two\" beat 1 (\"e\"): verse 1 file music/t/e_v1.wav not found"),
              std::string::npos)
        << bad.out;
    EXPECT_NE(bad.out.find("theme \"one\" beat 2 (\"c\"): iconOn file sprites/t/on.svg not found"), std::string::npos)
        << bad.out;
}

TEST_F(AuthorCheckTest, EachCatalogueCommandHasHelp) {
    for (const char* command : {"fill", "trim", "check"}) {
        // Help must end with 0 and print to standard output even though options such as --theme,
        // which fill and trim otherwise require, are absent.
        const kit::Ran run = Author(std::string(command) + " --help");
        EXPECT_EQ(run.exitCode, 0) << command;
        EXPECT_NE(run.out.find("--catalogue"), std::string::npos) << command;
    }
}

}  // namespace
