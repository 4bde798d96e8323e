// Combos on the stage: a combo heard whole for one cycle opens its scene on the next tick (lights,
// backdrop, special moves, its bonus loop on the tick's sample) and is saved as found; a break in
// a cycle ends the scene and the bonus loop on the next tick.
#include "game/stage/ComboWatcher.h"

#include "game/widgets/UIToast.h"

#include <cmath>

#include "tests/game/stage/StageFixture.h"

namespace {
using namespace stagetest;

class ComboWatcherTest : public StageFixture {
protected:
    static constexpr int kPeriod = 36000;  // 0.75 s
    // Beats p (0.25), q (0.125) and r (0.0625), each an impulse on its first sample; combo "PQ"
    // is p and q with a bonus impulse of 0.5, combo "Low" the drums and the bass.
    void BuildCombos() {
        game::ThemeBeat theme = Theme("a", {Beat("p", {kPeriod}, false, 0.25f), Beat("q", {kPeriod}, false, 0.125f),
                                            Beat("r", {kPeriod}, false, 0.0625f), Beat("kick", {kPeriod}),
                                            Beat("bass", {kPeriod})});
        game::ComboData pq;
        pq.Name = "PQ";
        pq.Beats = {0, 1};
        pq.Lights = "ff0000";
        pq.BonusPath = "music/t/bonus_v1.wav";
        pq.Bonus = Clip("bonus", kPeriod, 0.5f);
        game::ComboData low;
        low.Name = "Low";
        low.Categories = {"drums", "bass"};
        theme.Combos = {pq, low};
        Build(Catalogue({theme}));
        watcher = stage->GetComponentInChildren<game::ComboWatcher>(true);
        ASSERT_NE(watcher, nullptr);
        audio.SetTap([this](const float* stereo, int frames, int64_t first) {
            for (int i = 0; i < frames; ++i)
                if (std::abs(stereo[2 * i]) > 1e-4f) spikes.push_back({first + i, stereo[2 * i]});
        });
        beats->SetUp(0);
        Step(5);
    }
    // Runs the clock on to just past tick `k` (1: the first, 0.5 s after the first drop at `start`).
    void ToTick(int k) {
        const double at = start + 0.5 + double(k - 1) * kPeriod / kRate + 0.1;
        if (Now() < at) Seconds(at - Now());
    }
    float SpikeAt(int tick) const {
        for (const auto& s : spikes)
            if (s.frame == firstTick + int64_t(tick - 1) * kPeriod) return s.value;
        return 0;
    }
    struct Spike { int64_t frame; float value; };
    std::vector<Spike> spikes;
    game::ComboWatcher* watcher = nullptr;
    double start = 0;
    int64_t firstTick = 0;
};

TEST_F(ComboWatcherTest, AComboHeldACycleOpensItsSceneWithItsBonusLoopOnTheTicksSampleAndIsSaved) {
    BuildCombos();
    start = Now();
    DropNow(Tile(0), Human(0));
    DropNow(Tile(1), Human(1));
    ToTick(1);
    ASSERT_FALSE(spikes.empty());
    firstTick = spikes.front().frame;
    EXPECT_EQ(watcher->Scene(), -1) << "heard from this tick: not yet a whole cycle";
    EXPECT_TRUE(Data().Data.Combos.empty());
    ToTick(2);
    EXPECT_EQ(watcher->Scene(), 0);
    EXPECT_TRUE(watcher->SceneShown());
    EXPECT_TRUE(watcher->lights->GetObject().ActiveSelf());
    EXPECT_FLOAT_EQ(watcher->lights->Color.r, 1);
    EXPECT_FLOAT_EQ(watcher->lights->Color.g, 0);
    EXPECT_LT(watcher->backdrop->Color.g, 1) << "the backdrop takes the lights' tint";
    EXPECT_TRUE(Human(0).SpecialMove());
    EXPECT_TRUE(Human(1).SpecialMove());
    EXPECT_FALSE(Human(2).SpecialMove()) << "an empty slot has no move to make";
    EXPECT_EQ(Data().Data.Combos, (std::vector<std::string>{"a/PQ"}));
    EXPECT_NE(engine::Prefs().GetString("com.quiv.game.gamedata", "").find("\"Combos\":[\"a/PQ\"]"), std::string::npos)
        << "saved at once";
    EXPECT_EQ(watcher->toast->Message(), "Combo found: PQ!");
    ToTick(3);
    // The bonus loop starts on the tick's own sample, and restarts with the loops at every tick it holds.
    EXPECT_NEAR(SpikeAt(1), 0.375f, 1e-4f);
    EXPECT_NEAR(SpikeAt(2), 0.875f, 1e-4f);
    EXPECT_NEAR(SpikeAt(3), 0.875f, 1e-4f);

    // A mute and an unmute within one cycle break it: the scene and the bonus end on the next tick.
    beats->ToggleMute(Human(1));
    Step(3);
    beats->ToggleMute(Human(1));
    EXPECT_EQ(watcher->Scene(), 0) << "the scene lasts to the tick";
    ToTick(4);
    EXPECT_EQ(watcher->Scene(), -1);
    EXPECT_FALSE(watcher->SceneShown());
    EXPECT_FALSE(watcher->lights->GetObject().ActiveSelf());
    EXPECT_FLOAT_EQ(watcher->backdrop->Color.g, 1);
    EXPECT_FALSE(Human(0).SpecialMove());
    EXPECT_FALSE(watcher->bonusSource->IsPlaying());
    EXPECT_NEAR(SpikeAt(4), 0.375f, 1e-4f) << "no bonus from the tick after the break";
    // Heard whole again from that tick, it opens again a cycle later; found once.
    ToTick(5);
    EXPECT_EQ(watcher->Scene(), 0);
    EXPECT_NEAR(SpikeAt(5), 0.875f, 1e-4f);
    EXPECT_EQ(Data().Data.Combos.size(), 1u);
    EXPECT_EQ(watcher->ScenesStarted(), 2);

    // Taking a beat off ends it on the next tick too; the last beat off stops the clock and the scene at once.
    beats->TakeOff(Human(1));
    ToTick(6);
    EXPECT_EQ(watcher->Scene(), -1);
    EXPECT_NEAR(SpikeAt(6), 0.25f, 1e-4f);
}

TEST_F(ComboWatcherTest, ACategoryComboHoldsWithAnyBeatOfEachCategoryAndAFoundComboSurvivesARestart) {
    BuildCombos();
    start = Now();
    DropNow(Tile(3), Human(0));  // "kick": drums
    DropNow(Tile(2), Human(1));  // "r": no category of the combo
    ToTick(2);
    EXPECT_EQ(watcher->Scene(), -1);
    DropNow(Tile(4), Human(2));  // "bass", mid-cycle: heard from the next tick
    ToTick(3);
    EXPECT_EQ(watcher->Scene(), -1) << "the bass has not played a whole cycle yet";
    ToTick(4);
    EXPECT_EQ(watcher->Scene(), 1);
    EXPECT_EQ(Data().Data.Combos, (std::vector<std::string>{"a/Low"}));
    // A solo on the drums silences the bass: broken.
    beats->ToggleSolo(Human(0));
    ToTick(5);
    EXPECT_EQ(watcher->Scene(), -1);

    beats->StopAll();
    Build(Catalogue({Theme("a", {Beat("p", {kPeriod})})}));  // the next start of the game
    EXPECT_EQ(Data().Data.Combos, (std::vector<std::string>{"a/Low"}));
    EXPECT_TRUE(game::ComboWatcher::IsFound("a", "Low"));
    EXPECT_FALSE(game::ComboWatcher::IsFound("a", "PQ"));
}

TEST_F(ComboWatcherTest, TheLastBeatOffEndsTheSceneWithTheClock) {
    BuildCombos();
    start = Now();
    DropNow(Tile(0), Human(0));
    DropNow(Tile(1), Human(1));
    ToTick(2);
    ASSERT_EQ(watcher->Scene(), 0);
    beats->ResetAll();
    Seconds(1);
    EXPECT_FALSE(beats->IsPlaying());
    EXPECT_EQ(watcher->Scene(), -1);
    EXPECT_FALSE(watcher->bonusSource->IsPlaying());
    EXPECT_FALSE(watcher->lights->GetObject().ActiveSelf());
}

}  // namespace
