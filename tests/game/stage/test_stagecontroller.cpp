// The stage flow on a headless stage with the screens controller and the
// camera rig: the redirect of a cold start, home, a theme behind the cover,
// the way home, and the end-of-level sequence with its timing.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/PrefStore.h"
#include "engine/core/Resources.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "game/services/Constants.h"
#include "game/services/GlobalController.h"
#include "game/scenery/CameraController.h"
#include "game/stage/StageController.h"
#include "game/ui/GameUIController.h"
#include "tests/game/stage/StageFixture.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/Until.h"

namespace {
using namespace stagetest;
using game::GlobalController;
using game::StageController;
using game::StageScreen;

// Runs the stage's screen flow frame by frame on a headless engine and checks what has happened
// just before and just after each step's moment. A test calls BuildFlow first, which lays home,
// the stage, the result panels, the cover and the camera rig around a catalogue. It then calls
// StartGame, GetBackHome or End and moves the clock with Until, measured from one stored start
// time. The outcome is read from the shared global values, the panels' alpha, the saved
// preferences and the counts of the fake mediation. OnDisk swaps the catalogue's loops for files,
// for the tests about decoding.
class StageFlowTest : public StageFixture {
protected:
    static game::BeatCatalogueData ThreeThemes() {
        return Catalogue({Theme("a", Beats("a", 3)), Theme("b", Beats("b", 2)), Theme("c", Beats("c", 7))});
    }
    // As the game reads a catalogue: every loop written to its path in a content folder of the test's,
    // its length known, its samples not loaded.
    game::BeatCatalogueData OnDisk(game::BeatCatalogueData catalogue) {
        previousRoot = engine::Resources::ContentRoot();
        std::filesystem::create_directories(dir / "content");
        engine::Resources::SetContentRoot((dir / "content").string());
        for (auto& theme : catalogue.listThemeBeats)
            for (auto& beat : theme.Beats) {
                // Cleared first because the loop below appends one length per verse; lengths
                // already there would shift every index.
                beat.VerseFrames.clear();
                for (size_t v = 0; v < beat.Verses.size(); ++v) {
                    const auto& clip = *beat.Verses[v];
                    const auto file = dir / "content" / beat.VersePaths[v];
                    std::filesystem::create_directories(file.parent_path());
                    std::vector<float> samples(clip.Samples().begin(), clip.Samples().end());
                    // The value also marks the file: a clip whose first sample is 0.5 was read
                    // back from here, not taken from the catalogue in memory.
                    samples[0] = 0.5f;  // something to hear
                    EXPECT_TRUE(audiotest::WriteSound(file.string(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, clip.Channels(), samples));
                    beat.VerseFrames.push_back(clip.Frames());
                    // The path and the length stay, the samples go, so a loop can be heard again
                    // only after its file has been decoded.
                    beat.Verses[v] = nullptr;
                }
            }
        return catalogue;
    }
    // The content root outlives a test, so one that called OnDisk puts the old root back;
    // otherwise later tests would look for content in this test's folder. An empty previousRoot
    // means there is nothing to restore.
    void TearDown() override {
        StageFixture::TearDown();
        if (!previousRoot.empty()) engine::Resources::SetContentRoot(previousRoot);
    }
    // The stage of three themes, the screens controller over it, the flow and a rig with an end framing.
    void BuildFlow(float camEndSize = 3) { BuildFlow(ThreeThemes(), camEndSize); }
    void BuildFlow(const game::BeatCatalogueData& catalogue, float camEndSize = 3) {
        Build(catalogue);
        GlobalController::StartSceneName = "Splash";  // as the splash leaves it
        // Counting starts here, so whatever building the stage asked for is left out, and the
        // banner that home asks for in the closing Step reads as exactly 1.
        mediation.banners = mediation.mrecs = 0;
        engine::Object& root = e->CreateObject("Flow");
        ui = &root.AddComponent<game::GameUIController>();
        auto group = [&](const char* name, float alpha) {
            auto& g = e->CreateObject(name, &root).AddComponent<engine::Group>();
            g.Alpha = alpha;
            return &g;
        };
        ui->startUI = group("Home", 0);
        ui->inGameUI = group("InGame", 0);
        ui->resultWin = group("ResultWin", 0);
        ui->resultFail = group("ResultFail", 0);
        ui->cover = &e->CreateObject("Cover", &root).AddComponent<engine::Image>();
        // The cover starts opaque and fades out by itself, which is why several tests let 0.5 s
        // pass before they take their start time.
        ui->cover->Color.a = 1;
        flow = &root.AddComponent<StageController>();
        engine::Object& rigObject = e->CreateObject("CameraRig");
        rig = &rigObject.AddComponent<game::CameraController>();
        rig->GameCamera = engine::Camera::Main(*e);
        rig->minOrthoSize = 0;
        rig->camEndY = -2;
        // A size of 0 stands for a rig without an end framing: no camera move at the end of a
        // level and so no mrec, as the last test checks.
        rig->camEndSize = camEndSize;
        Step();
    }
    std::string SavedData() const { return engine::Prefs().GetString(game::Constants::PackageName() + ".gamedata"); }
    // Steps to `seconds` after `since`, not after the present moment, so a chain of calls with the
    // same `since` gathers no drift. The 1e-9 absorbs rounding in the summed frame times, and the
    // frame limit turns a stopped clock into a failure instead of an endless loop.
    void Until(double since, double seconds) {
        EXPECT_TRUE(kit::StepUntil([&] { return Now() - since >= seconds - 1e-9; }, [&] { Step(); }, kit::FramesFor(seconds)))
            << "the clock stood still";
    }

    game::GameUIController* ui = nullptr;
    StageController* flow = nullptr;
    game::CameraController* rig = nullptr;
    std::string previousRoot;
};

TEST_F(StageFlowTest, AColdStartGoesToTheSplashAndAStartFromItShowsHomeWithTheBanner) {
    BuildFlow();
    EXPECT_EQ(StageController::Instance(), flow);
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::Home);
    EXPECT_EQ(ui->startUI->Alpha, 1);
    EXPECT_EQ(ui->inGameUI->Alpha, 0);
    EXPECT_EQ(mediation.banners, 1);

    // The main set opened while the global value still names it: the splash never ran.
    e->MarkSurvives(*e->FindByPath("Services"));
    e->RegisterScreenSet("Game", [](engine::Engine& en) { en.CreateObject("GameRoot").AddComponent<StageController>(); });
    e->RegisterScreenSet("Splash", [](engine::Engine& en) { en.CreateObject("SplashRoot"); });
    // The start scene naming the very set being opened is what the flow takes for a cold start.
    // BuildFlow had set "Splash", so its own start went on to home.
    GlobalController::StartSceneName = "Game";
    // Home's start above has already counted one banner; without the reset the last check could
    // not tell the two starts apart.
    mediation.banners = 0;
    e->OpenScreenSetNow("Game");
    Step(2);
    EXPECT_EQ(e->ActiveScreenSet(), "Splash");
    EXPECT_EQ(StageController::Instance(), nullptr);
    EXPECT_EQ(mediation.banners, 0) << "the replaced set asks for nothing";
}

TEST_F(StageFlowTest, StartGameBuildsTheThemeAtOnceAndShowsTheStageUnderTheCover) {
    BuildFlow();
    Seconds(0.5);  // the cover of the start is gone
    const double start = Now();
    flow->StartGame(2);
    EXPECT_EQ(beats->CurrentThemeIndex(), 2);
    EXPECT_EQ(Tiles().size(), 7u) << "built while home is still shown";
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::Home);
    EXPECT_TRUE(ui->cover->RaycastTarget);
    // The cover takes 0.3 s to close. One frame earlier, at about 0.283 s, the stage must still be
    // hidden; one frame later, at about 0.317 s, the screens have changed places.
    Until(start, 0.3 - 1.0 / 60);
    EXPECT_EQ(ui->inGameUI->Alpha, 0);
    Until(start, 0.3 + 1.0 / 60);
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::InGame);
    EXPECT_EQ(ui->inGameUI->Alpha, 1);
    EXPECT_EQ(ui->startUI->Alpha, 0);
    EXPECT_GT(ui->cover->Color.a, 0.9f) << "then the cover fades out";
    // 0.3 s to close and 0.4 s to open again make 0.7 s; two frames of slack put the check at
    // about 0.733 s.
    Until(start, 0.3 + 0.4 + 2.0 / 60);
    EXPECT_EQ(ui->cover->Color.a, 0);
}

// The catalogue holds lengths, not samples: the grid and the period are there at once, the loops
// come in under the cover, and they go with the stage.
TEST_F(StageFlowTest, AThemesLoopsAreDecodedUnderTheCoverAndLetGoWhenTheStageCloses) {
    // A second, untouched catalogue to compare with, since OnDisk empties the verses of the one it
    // is given.
    const game::BeatCatalogueData inMemory = ThreeThemes();
    BuildFlow(OnDisk(ThreeThemes()));
    Seconds(0.5);
    const double start = Now();
    flow->StartGame(1);
    ASSERT_EQ(Tiles().size(), 2u);
    EXPECT_FLOAT_EQ(beats->Duration(), 1.0f) << "the period from the lengths";
    EXPECT_EQ(Tile(0).Verses()[0], nullptr) << "not decoded on the main thread";
    Until(start, 0.3 + 1.0 / 60);
    ASSERT_EQ(GlobalController::CurrentStage, StageScreen::InGame);
    // Weak pointers, so that the test keeps no loop alive itself: once the stage lets go of a
    // clip, its entry here expires.
    std::vector<std::weak_ptr<const engine::AudioClip>> held;
    for (size_t i = 0; i < 2; ++i) {
        const auto& clip = Tile(i).Verses().at(0);
        ASSERT_NE(clip, nullptr);
        // Just the length is compared with the catalogue in memory, because OnDisk changed the
        // first sample; that one is checked against 0.5 below.
        const auto& expected = *inMemory.listThemeBeats[1].Beats[i].Verses[0];
        EXPECT_EQ(clip->Frames(), expected.Frames());
        EXPECT_EQ(clip->Samples()[0], 0.5f);
        held.push_back(clip);
    }
    EXPECT_FLOAT_EQ(beats->Duration(), 1.0f);
    DropNow(Tile(0), Human(0));
    Seconds(0.6);
    EXPECT_TRUE(Tile(0).audioSource->IsPlaying());

    flow->GetBackHome();
    Seconds(0.5);
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::Home);
    for (const auto& clip : held) EXPECT_TRUE(clip.expired()) << "the loops went with the stage";

    flow->StartGame(1);  // and come back the next time
    // Just past the 0.3 s at which the screens change, so the loops must have been decoded anew by
    // then.
    Seconds(0.35);
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::InGame);
    EXPECT_NE(Tile(1).Verses().at(0), nullptr);
}

TEST_F(StageFlowTest, AThemeWhoseLoopCannotBeDecodedStaysClosedAndTheLogNamesTheFile) {
    game::BeatCatalogueData catalogue = OnDisk(ThreeThemes());
    BuildFlow(catalogue);
    const std::string broken = catalogue.listThemeBeats[2].Beats[4].VersePaths[0];
    kit::WriteFile(dir / "content" / broken, "RIFF but no sound");  // spoiled after the catalogue was read
    Seconds(0.5);
    // Capturing starts after the stage is built, so a matching line can come only from opening the
    // theme.
    engine::LogCapture log;
    const double start = Now();
    flow->StartGame(2);
    Until(start, 0.3 + 1.0 / 60);
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::Home);
    EXPECT_EQ(ui->startUI->Alpha, 1);
    // The interstitial timer belongs to an open stage; a theme that failed to open must not leave
    // it running over home.
    EXPECT_FALSE(GlobalController::Instance()->IsInvoking("ShowAds"));
    bool named = false;
    // One single error line has to carry the theme, the beat's index, the path and the reason; the
    // same words spread over several lines do not count. Beats are numbered from 0, so "beat 4" is
    // the fifth of theme c's seven.
    for (const auto& line : log.Lines())
        named = named || (line.level == engine::LogLevel::Error && line.text.find("theme \"c\" beat 4") != std::string::npos &&
                          line.text.find(broken) != std::string::npos && line.text.find("not opened") != std::string::npos);
    EXPECT_TRUE(named);
    // The grid built by StartGame is checked one frame later, giving the removed tiles time to
    // leave the stage.
    Step();
    EXPECT_TRUE(Tiles().empty()) << "nothing of it is left";
    Seconds(0.5);
    EXPECT_EQ(ui->cover->Color.a, 0);

    flow->StartGame(0);  // another theme opens as ever
    Seconds(0.35);
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::InGame);
    EXPECT_NE(Tile(0).Verses().at(0), nullptr);
}

TEST_F(StageFlowTest, GetBackHomeSilencesOnlyUnderTheOpaqueCoverThenCancelsTheInterstitialTimer) {
    BuildFlow();
    flow->StartGame(0);
    Seconds(1);
    DropNow(Tile(0), Human(0));
    // The clock's first tick comes 0.5 s after the first drop, so at 0.6 s the loop is sounding.
    Seconds(0.6);
    ASSERT_TRUE(Tile(0).audioSource->IsPlaying());
    auto* global = GlobalController::Instance();
    ASSERT_TRUE(global->IsInvoking("ShowAds"));

    const double back = Now();
    flow->GetBackHome();
    // Sound, screen and timer are all read on both sides of the 0.3 s mark. Stopping the beats
    // when home is asked for, not when the cover has closed, would fail the first of these checks.
    Until(back, 0.3 - 1.0 / 60);
    EXPECT_TRUE(Tile(0).audioSource->IsPlaying()) << "still heard while the cover fades in";
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::InGame);
    EXPECT_TRUE(global->IsInvoking("ShowAds"));
    Until(back, 0.3 + 1.0 / 60);
    EXPECT_FALSE(beats->IsPlaying());
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::Home);
    EXPECT_EQ(ui->startUI->Alpha, 1);
    EXPECT_FALSE(global->IsInvoking("ShowAds"));
    Step();
    EXPECT_TRUE(Tiles().empty());
}

TEST_F(StageFlowTest, AWinRecordsTheLevelSavesAfterTwoSecondsThenShowsTheResultTheCameraMoveAndTheMrec) {
    // The next level is the first unfinished one after a finished one, from the lowest up; the saved
    // list is kept sorted.
    constexpr int kMax = std::numeric_limits<int>::max();
    // `levels` is the finished list before the win, `after` the list once saved, `next` the level
    // that follows. With current 3 and {1, 3} the list stays as it is, and the walk up from 1
    // finds 2 missing, so 2 is next.
    struct Case { int current; std::vector<int> levels, after; int next; } cases[] = {
        {1, {1}, {1, 1}, 2},                                     // level 1 is appended on every win
        {3, {1, 3}, {1, 3}, 2},                                  // other levels once; the gap at 2 comes next
        {2, {1}, {1, 2}, 3},
        {2, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 6},                // a replay of 2 leads back to 6, not on to 3
        {4, {3, 1, 2}, {1, 2, 3, 4}, 5},                         // an unsorted list
        {6, {5, 1, 4, 2, 3}, {1, 2, 3, 4, 5, 6}, 7},             // the end of the list
        {kMax, {1}, {1, kMax}, 2},                               // a stored 2^31 - 1
        {kMax, {kMax}, {kMax}, kMax},                            // no level after it: it stays, not a negative one
    };
    for (const auto& c : cases) {
        // Each case needs a flow of its own, because a level that is over ignores any further End.
        BuildFlow();
        const std::string name = "level " + std::to_string(c.current) + " of " + ::testing::PrintToString(c.levels);
        GlobalController::CurrentLevelIndex = c.current;
        // Any count but 0 would do; it makes the reset to 0 on a win visible.
        GlobalController::ReplayCount = 4;
        Data().Data.Levels = c.levels;
        // Taken after the list was changed in memory, so a difference later on comes from the
        // win's own save.
        const std::string before = SavedData();
        const double start = Now();
        flow->End(true);
        flow->End(true);  // once only
        EXPECT_TRUE(flow->IsOver());
        Until(start, 2 - 1.0 / 60);
        EXPECT_EQ(Data().Data.Levels, c.levels) << name;
        EXPECT_EQ(SavedData(), before) << name;
        Until(start, 2 + 1.0 / 60);
        EXPECT_EQ(Data().Data.Levels, c.after) << name;
        EXPECT_EQ(GlobalController::CurrentLevelIndex, c.next) << name;
        EXPECT_EQ(Data().Data.LevelIndex, c.next) << name;
        EXPECT_NE(SavedData(), before) << name << ": saved";
        // The comma closes the number: without it a search for 2 would also accept 21.
        EXPECT_NE(SavedData().find("\"LevelIndex\":" + std::to_string(c.next) + ","), std::string::npos) << name << ": " << SavedData();
        EXPECT_EQ(GlobalController::ReplayCount, 0) << name;
        EXPECT_EQ(ui->resultWin->Alpha, 0) << name << ": the panel waits 0.5 s";
        // 2 s to the save, 0.5 s of waiting and 0.2 s of fading make 2.7 s, plus four frames of
        // slack. The camera sets off with the panel at 2.5 s and needs 0.5 s, so it is still on
        // its way here and the mrec has not been asked for.
        Until(start, 2.5 + 0.2 + 4.0 / 60);
        EXPECT_EQ(ui->resultWin->Alpha, 1) << name;
        EXPECT_EQ(ui->resultFail->Alpha, 0) << name;
        EXPECT_EQ(mediation.mrecs, 0) << name << ": the camera is still moving";
        Until(start, 2.5 + 0.5 + 6.0 / 60);
        EXPECT_FLOAT_EQ(rig->GetObject().LocalPosition().y, -2) << name;
        EXPECT_FLOAT_EQ(rig->GameCamera->OrthographicSize, 3) << name;
        EXPECT_EQ(mediation.mrecs, 1) << name;
        // Long enough for a sequence started by the second End to show itself: a second mrec, or
        // for level 1 a third 1 in the list.
        Seconds(5);
        EXPECT_EQ(mediation.mrecs, 1) << name << ": one sequence";
        EXPECT_EQ(Data().Data.Levels, c.after) << name << ": one sequence";
    }
}

TEST_F(StageFlowTest, ALossSavesNothingAndShowsTheFailPanelAfterOneAndAHalfSeconds) {
    BuildFlow();
    GlobalController::CurrentLevelIndex = 2;
    // A win of level 2 would turn this list into {1, 2} and move on to 3, so the unchanged values
    // below rule out that the later End(true) was recorded.
    Data().Data.Levels = {1};
    const std::string before = SavedData();
    const double start = Now();
    flow->End(false);
    flow->End(true);  // ignored: the level is over
    Until(start, 1.5 - 1.0 / 60);
    EXPECT_EQ(ui->resultFail->Alpha, 0);
    Until(start, 1.5 + 0.2 + 4.0 / 60);
    EXPECT_EQ(ui->resultFail->Alpha, 1);
    EXPECT_EQ(ui->resultWin->Alpha, 0);
    // Carries the clock well past the 2 s at which a win would have saved, and past the end of the
    // camera move.
    Seconds(3);
    EXPECT_EQ(Data().Data.Levels, std::vector<int>{1});
    EXPECT_EQ(GlobalController::CurrentLevelIndex, 2);
    EXPECT_EQ(SavedData(), before);
    EXPECT_EQ(mediation.mrecs, 1) << "after the camera move";
}

TEST_F(StageFlowTest, WithoutAnEndFramingThePanelIsShownAndTheMrecIsNot) {
    // camEndY is still -2 here, so it is the size of 0 alone that keeps the camera at y 0.
    BuildFlow(0);
    flow->End(false);
    // By 4 s the fail panel, due at 1.5 s, is fully shown, and a camera move with its mrec would
    // have been over too.
    Seconds(4);
    EXPECT_EQ(ui->resultFail->Alpha, 1);
    EXPECT_EQ(mediation.mrecs, 0);
    EXPECT_FLOAT_EQ(rig->GetObject().LocalPosition().y, 0);
}

}  // namespace
