// The catalogue records, beat IDs, the locked-list fill and the authoring steps.
#include "game/content/BeatCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {
using game::AuthoringSettings;
using game::BeatCatalogueData;
using game::BeatItemData;
using game::ClipRef;

// The length is seconds times 48000, cut to a whole number, so 0.01 gives 480 silent samples and
// 3.2 gives 153600. The trim tests depend on these lengths; the others only need a clip that is
// not null.
std::shared_ptr<const engine::AudioClip> Clip(double seconds) {
    return engine::AudioClip::FromSamples("c", 1, std::vector<float>(size_t(seconds * 48000), 0.0f));
}

// Fills the beat through SetAudio with rising indices, because each call sets the list length to
// index + 1. Counting down would cut off the verses already written. An empty path list gives a
// beat with no verses.
BeatItemData WithVerses(const std::vector<std::string>& paths) {
    BeatItemData b;
    for (size_t i = 0; i < paths.size(); ++i) b.SetAudio({paths[i], Clip(0.01)}, int(i));
    return b;
}

// A catalogue whose themes hold the given numbers of beats, each beat with one verse.
BeatCatalogueData WithThemes(const std::vector<int>& beatCounts) {
    BeatCatalogueData cat;
    for (int count : beatCounts) {
        game::ThemeBeat t;
        for (int i = 0; i < count; ++i) t.Beats.push_back(WithVerses({"v" + std::to_string(i)}));
        cat.listThemeBeats.push_back(t);
        // Each theme gets an entry in both lists, as the two are matched by index. A count of 0
        // still adds a theme, which the ID test needs.
        cat.listThemeHumans.emplace_back();
    }
    return cat;
}

// SetAudio leaves the list exactly index + 1 long: index 2 on an empty list pads two empty places
// before the clip, and index 0 on three verses drops the last two.
TEST(BeatCatalogueTest, SetAudioSizesTheVerseListToTheIndexItWrites) {
    struct Case {
        std::vector<std::string> before;
        std::string clip;  // "" for an empty clip
        int index;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{}, "c", 2, {"", "", "c"}},
        {{"a", "b", "d"}, "c", 0, {"c"}},
        {{"a", "b", "d"}, "", 0, {"a", "b", "d"}},  // an empty clip changes nothing, even the length
        {{}, "", 2, {}},
        {{"a"}, "c", 1, {"a", "c"}},
        {{"a", "b"}, "c", 1, {"a", "c"}},
    };
    for (const Case& c : cases) {
        BeatItemData b = WithVerses(c.before);
        const auto clip = c.clip.empty() ? nullptr : Clip(0.01);
        b.SetAudio({c.clip, clip}, c.index);
        EXPECT_EQ(b.VersePaths, c.after) << c.clip << " at " << c.index;
        // The size must match before going on, since the checks below index Verses by positions
        // taken from the expected list.
        ASSERT_EQ(b.Verses.size(), c.after.size());
        // An empty clip leaves the list as it was, so its index may lie past the end: with an
        // empty list and index 2 there is no Verses[2] to read.
        if (clip) {
            EXPECT_EQ(b.Verses[size_t(c.index)], clip);
        }
        // Paths and clips are parallel lists, and a place is empty in both or in neither.
        for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(b.Verses[i] == nullptr, c.after[i].empty()) << i;
    }
}

TEST(BeatCatalogueTest, BadVerseIndicesAndCountsChangeNothing) {
    // The capture must be in place before the two bad calls, each of which logs one error and
    // leaves the beat as it was.
    engine::LogCapture log;
    BeatItemData b = WithVerses({"a", "b"});
    b.SetAudio({"c", Clip(0.01)}, -1);
    b.ResizeListVerses(-3);
    EXPECT_EQ(b.VersePaths, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b.Verses.size(), 2u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

TEST(BeatCatalogueTest, ResizeListVersesKeepsTheFirstOnes) {
    BeatItemData b = WithVerses({"a", "b", "c"});
    b.ResizeListVerses(1);
    EXPECT_EQ(b.VersePaths, std::vector<std::string>{"a"});
    // Growing after a cut gives empty places; the old "b" and "c" do not come back.
    b.ResizeListVerses(3);
    EXPECT_EQ(b.VersePaths, (std::vector<std::string>{"a", "", ""}));
    EXPECT_NE(b.Verses[0], nullptr);
    EXPECT_EQ(b.Verses[2], nullptr);
    EXPECT_TRUE(b.Verse(2).Empty());
    // Verse answers with an empty clip past the end as well as for an empty place, so index 7 of a
    // list of 3 is a legal question.
    EXPECT_TRUE(b.Verse(7).Empty());
}

TEST(BeatCatalogueTest, BeatIdsCountAcrossThemes) {
    // These beats carry no ID of their own, so the ID is the number of beats in earlier themes
    // plus the index: theme 1 index 2 gives 8 + 2 = 10, and theme 3 index 0 gives 8 + 3 + 0 = 11.
    // A theme or index that names no beat gives -1, as does each index into the empty theme 2.
    const BeatCatalogueData cat = WithThemes({8, 3, 0, 2});
    struct Case {
        int theme, index, id;
    };
    for (const Case c : {Case{0, 0, 0}, {0, 7, 7}, {1, 0, 8}, {1, 2, 10}, {3, 0, 11}, {3, 1, 12},
                         {0, 8, -1}, {2, 0, -1}, {4, 0, -1}, {-1, 0, -1}, {1, -1, -1}})
        EXPECT_EQ(game::BeatId(cat, c.theme, c.index), c.id) << c.theme << "/" << c.index;
    EXPECT_EQ(game::BeatsBefore(cat, 0), 0);
    EXPECT_EQ(game::BeatsBefore(cat, 3), 11);
    // The theme count itself is accepted and gives the total, 8 + 3 + 0 + 2 = 13. Only a negative
    // theme gives -1 here.
    EXPECT_EQ(game::BeatsBefore(cat, 4), 13);
    EXPECT_EQ(game::BeatsBefore(cat, -1), -1);
}

TEST(BeatCatalogueTest, LockedListFillsFromVideoBeatsOnlyWhenEmpty) {
    BeatCatalogueData cat = WithThemes({8, 4});
    cat.listThemeBeats[0].Beats[3].IsVideo = true;
    // Beat 0 of theme 1 comes after the eight beats of theme 0, so its ID in the locked list is 8.
    cat.listThemeBeats[1].Beats[0].IsVideo = true;
    std::vector<int> locked;
    EXPECT_TRUE(game::FillBeatsLock(cat, locked));
    EXPECT_EQ(locked, (std::vector<int>{3, 8}));
    // The same catalogue would give 3 and 8, but a list that already holds something wins, and
    // false tells the caller that nothing was written.
    std::vector<int> kept{5};
    EXPECT_FALSE(game::FillBeatsLock(cat, kept));
    EXPECT_EQ(kept, std::vector<int>{5});
}

// Only the audio list is filled. The sprite and animation lists stay empty and the update switches
// keep their defaults, so a test sets just those it is about.
AuthoringSettings FillSettings(int theme, int verse, int clips) {
    AuthoringSettings s;
    s.editorThemeIndex = theme;
    s.editorVerseIndex = verse;
    for (int i = 0; i < clips; ++i) s.listAudios.push_back({"clip" + std::to_string(i), Clip(0.01)});
    return s;
}

// The beat count follows the clips, not the icons: 7 clips turn a theme of 2 beats into 7, and
// beats 5 and 6, for which there is no sprite, get an empty IconOn.
TEST(BeatCatalogueTest, FillGivesBeatsPastTheEndOfAShortListAnEmptyValue) {
    BeatCatalogueData cat = WithThemes({2});
    AuthoringSettings s = FillSettings(0, 0, 7);
    for (int i = 0; i < 5; ++i) s.listSprites.push_back("icon" + std::to_string(i));
    s.isUpdateListHumanIdle = s.isUpdateListHumanInActive = s.isUpdateListAnimHumanActive = false;
    ASSERT_TRUE(game::AddBeatsToTheme(cat, s));
    const auto& beats = cat.listThemeBeats[0].Beats;
    ASSERT_EQ(beats.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(beats[i].IconOn, i < 5 ? "icon" + std::to_string(i) : "") << i;
        EXPECT_EQ(beats[i].VersePaths, std::vector<std::string>{"clip" + std::to_string(i)}) << i;
        // This compares pointers: the beat shares the clip held in the settings instead of having
        // its own copy.
        EXPECT_EQ(beats[i].Verses[0], s.listAudios[i].Data) << i;
    }
}

TEST(BeatCatalogueTest, FillWritesOnlySwitchedOnFieldsAndNeverIconOffOrIsVideo) {
    BeatCatalogueData cat = WithThemes({2});
    // Each field starts with a value unlike the new ones, so that an unwanted write shows up. The
    // idle and inactive switches are left at their default, which is on.
    for (BeatItemData& b : cat.listThemeBeats[0].Beats) {
        b.IconOn = "on";
        b.IconOff = "off";
        b.imgHumanIdle = "idle";
        b.imgHumanInActive = "inactive";
        b.animActivePath = "anim";
        b.IsVideo = true;
    }
    AuthoringSettings s = FillSettings(0, 0, 2);
    s.listSprites = {"newOn", "newOn"};
    s.listSpriteHumanIdle = {"newIdle", "newIdle"};
    s.listSpriteHumanInActive = {"newInactive", "newInactive"};
    s.listAnimHumanActive = {{"newAnim", nullptr}, {"newAnim", nullptr}};
    s.isUpdateListSprites = false;
    s.isUpdateListAnimHumanActive = false;
    s.isUpdateListAudios = false;
    ASSERT_TRUE(game::AddBeatsToTheme(cat, s));
    for (const BeatItemData& b : cat.listThemeBeats[0].Beats) {
        EXPECT_EQ(b.IconOn, "on");
        EXPECT_EQ(b.IconOff, "off");
        EXPECT_EQ(b.imgHumanIdle, "newIdle");
        EXPECT_EQ(b.imgHumanInActive, "newInactive");
        EXPECT_EQ(b.animActivePath, "anim");
        EXPECT_TRUE(b.IsVideo);
        EXPECT_EQ(b.VersePaths.size(), 1u);  // the audio switch is off: the old verse stays
    }
}

// A fill writes through verse index + 1 and drops what lies behind it, so verses have to be filled
// in rising order. Doing verse 0 again takes every beat from two verses back to one, and verse 1
// must then be filled anew.
TEST(BeatCatalogueTest, FillingALowerVerseAgainCutsTheLaterOnes) {
    BeatCatalogueData cat;
    ASSERT_TRUE(game::AddBeatsToTheme(cat, FillSettings(0, 0, 3)));
    ASSERT_TRUE(game::AddBeatsToTheme(cat, FillSettings(0, 1, 3)));
    for (const BeatItemData& b : cat.listThemeBeats[0].Beats) EXPECT_EQ(b.VerseCount(), 2);
    ASSERT_TRUE(game::AddBeatsToTheme(cat, FillSettings(0, 0, 2)));  // fewer clips: the third beat goes
    ASSERT_EQ(cat.listThemeBeats[0].Beats.size(), 2u);
    for (const BeatItemData& b : cat.listThemeBeats[0].Beats) EXPECT_EQ(b.VerseCount(), 1);
}

TEST(BeatCatalogueTest, FillingAThemePastTheEndAppendsEmptyThemes) {
    BeatCatalogueData cat = WithThemes({4});
    const BeatCatalogueData before = cat;
    // With one theme present, index 3 needs three more: 1 and 2 are added empty and 3 receives the
    // two beats. Theme 0 must come through unchanged.
    ASSERT_TRUE(game::AddBeatsToTheme(cat, FillSettings(3, 0, 2)));
    ASSERT_EQ(cat.listThemeBeats.size(), 4u);
    EXPECT_EQ(cat.listThemeHumans.size(), 4u);  // every theme index keeps its performers entry
    EXPECT_EQ(cat.listThemeBeats[0].Beats.size(), 4u);
    EXPECT_EQ(cat.listThemeBeats[0].Beats[3].VersePaths, before.listThemeBeats[0].Beats[3].VersePaths);
    EXPECT_TRUE(cat.listThemeBeats[1].Beats.empty());
    EXPECT_TRUE(cat.listThemeBeats[2].Beats.empty());
    EXPECT_EQ(cat.listThemeBeats[3].Beats.size(), 2u);
}

TEST(BeatCatalogueTest, FillRefusesNegativeIndices) {
    engine::LogCapture log;
    BeatCatalogueData cat = WithThemes({2});
    EXPECT_FALSE(game::AddBeatsToTheme(cat, FillSettings(-1, 0, 3)));
    EXPECT_FALSE(game::AddBeatsToTheme(cat, FillSettings(0, -1, 3)));
    // A refused fill leaves the catalogue as it was: no theme is added and the two beats are not
    // replaced by three.
    EXPECT_EQ(cat.listThemeBeats.size(), 1u);
    EXPECT_EQ(cat.listThemeBeats[0].Beats.size(), 2u);
    EXPECT_TRUE(log.Contains("theme index -1 is negative"));
    EXPECT_TRUE(log.Contains("verse index -1 is negative"));
}

// The period is the shortest first verse, here 3.2 of 4.0, 3.2 and 4.0. The count handed back is
// the largest one found before the cut, so it is 2 although every beat ends with one verse.
TEST(BeatCatalogueTest, TrimTakesThePeriodAndCutsEveryBeatOfTheTheme) {
    BeatCatalogueData cat;
    game::ThemeBeat t;
    for (double first : {4.0, 3.2, 4.0}) {
        BeatItemData b;
        b.SetAudio({"v1", Clip(first)}, 0);
        t.Beats.push_back(b);
    }
    t.Beats[1].SetAudio({"v2", Clip(3.2)}, 1);
    cat.listThemeBeats = {t};
    AuthoringSettings s;
    s.editorMaxVerseCount = 1;
    // The trim only ever lowers this value, so it has to start above any real length.
    float duration = 999;
    int maxVerseCount = 0;
    ASSERT_TRUE(game::TrimThemeVerses(cat, s, duration, maxVerseCount));
    EXPECT_FLOAT_EQ(duration, 3.2f);
    EXPECT_EQ(maxVerseCount, 2);
    for (const BeatItemData& b : cat.listThemeBeats[0].Beats) {
        EXPECT_EQ(b.VerseCount(), 1);
        EXPECT_EQ(b.VersePaths[0], "v1");
    }
}

TEST(BeatCatalogueTest, TrimLeavesVersesAloneAtOrAboveTheLargestCount) {
    BeatCatalogueData cat = WithThemes({3});
    cat.listThemeBeats[0].Beats[0].SetAudio({"second", Clip(0.01)}, 1);
    AuthoringSettings s;
    // The limit equals the largest count, so no list is resized. Resizing all beats to 2 would pad
    // beats 1 and 2 with an empty second verse, and the last check guards against that.
    s.editorMaxVerseCount = 2;
    float duration = 0.001f;  // shorter than any beat: stays
    int maxVerseCount = 0;
    ASSERT_TRUE(game::TrimThemeVerses(cat, s, duration, maxVerseCount));
    EXPECT_FLOAT_EQ(duration, 0.001f);
    EXPECT_EQ(maxVerseCount, 2);
    EXPECT_EQ(cat.listThemeBeats[0].Beats[0].VerseCount(), 2);
    EXPECT_EQ(cat.listThemeBeats[0].Beats[1].VerseCount(), 1);
}

TEST(BeatCatalogueTest, TrimRefusesToLeaveBeatsWithoutAFirstVerse) {
    engine::LogCapture log;
    BeatCatalogueData cat = WithThemes({2});
    AuthoringSettings s;  // editorMaxVerseCount 0
    float duration = 999;
    int maxVerseCount = 0;
    EXPECT_FALSE(game::TrimThemeVerses(cat, s, duration, maxVerseCount));
    for (const BeatItemData& b : cat.listThemeBeats[0].Beats) EXPECT_EQ(b.VerseCount(), 1);
    // Theme 1 lies past the end of a one-theme catalogue. This refusal logs the second of the two
    // errors counted below.
    s.editorThemeIndex = 1;
    EXPECT_FALSE(game::TrimThemeVerses(cat, s, duration, maxVerseCount));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

// The fill has to run before the trim. It gives both beats two verses, which the trim reports as
// the maximum of 2 and then cuts to one. In the other order the trim would see a single beat with
// one verse.
TEST(BeatCatalogueTest, AnEditRunsTheTriggeredStepsOnceAndClearsTheirTriggers) {
    BeatCatalogueData cat = WithThemes({1});
    AuthoringSettings s = FillSettings(0, 1, 2);
    s.addCurrentAudiosAndSpritesToBeats = true;
    s.relimitMaxVerseCountForAllBeats = true;
    s.editorMaxVerseCount = 1;
    float duration = 999;
    int maxVerseCount = 0;
    game::ApplyAuthoringEdit(cat, s, duration, maxVerseCount);
    // The triggers are one-shot flags inside the settings: the edit clears them in the caller's
    // object, so a second call with the same settings does no work.
    EXPECT_FALSE(s.addCurrentAudiosAndSpritesToBeats);
    EXPECT_FALSE(s.relimitMaxVerseCountForAllBeats);
    // Filled verse 1 of two beats, then trimmed back to one verse.
    ASSERT_EQ(cat.listThemeBeats[0].Beats.size(), 2u);
    EXPECT_EQ(maxVerseCount, 2);
    for (const BeatItemData& b : cat.listThemeBeats[0].Beats) EXPECT_EQ(b.VerseCount(), 1);
    // Without triggers an edit changes nothing.
    s.editorVerseIndex = 0;
    // The inputs are changed so that a fill run without its trigger would not see the same
    // settings as the first one did.
    s.listAudios.clear();
    game::ApplyAuthoringEdit(cat, s, duration, maxVerseCount);
    EXPECT_EQ(cat.listThemeBeats[0].Beats.size(), 2u);
}

}  // namespace
