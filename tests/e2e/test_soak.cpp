// The seeded soak: the whole game, headless on the virtual clock, played at
// random (drags of tiles onto performers, taps on performers, mutes, solos,
// the reset control, going home and back, the panels of the home screen),
// with the stage's invariants checked at the end of every frame:
//  - the clock runs exactly while a beat is active;
//  - no tile is held by two performers;
//  - every loop playing at a tick restarted on that tick's sample (its
//    position is the samples rendered since, modulo its length).
// `make test` runs five simulated minutes (one in an unoptimised build, such as
// CI's sanitizer build, where a frame costs some forty times more);
// QUIV_SOAK_MINUTES=60 runs the hour, printing the process's memory every
// simulated minute (QUIV_SOAK_SEED picks another seed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Calendar.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Services.h"
#include "engine/core/TimedCallContext.h"
#include "engine/ui/Toggle.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {

using game::BeatController;
using game::BeatItem;
using game::HumanItem;

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

#ifdef __OPTIMIZE__
constexpr int kDefaultMinutes = 5;
#else
constexpr int kDefaultMinutes = 1;
#endif

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class Soak {
public:
    explicit Soak(const std::string& dataDir, uint64_t seed) : rng(seed) {
        // The first day's bonus would cover the home screen.
        std::ofstream(dataDir + "/prefs.json") << R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0]}})";
        engine::Services::ResetStatics();
        app::Options o;
        o.headless = true;
        o.dataDir = dataDir;
        o.seed = seed;
        o.region = "US";
        runtime = std::make_unique<app::Runtime>(o);
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->Engine().AddSystem(engine::Engine::Phase::FrameEnd, [this] { Check(); });  // after the audio's
        runtime->OpenFirstScreenSet();
    }
    ~Soak() {
        if (BeatController* b = watched) b->onCycle.Remove(cycleListener);
        automation.reset();
        runtime.reset();
    }

    // One random thing a player does, then a random pause.
    void Act() {
        BeatController* beats = BeatController::Instance();
        const bool onStage = beats && !beats->Humans().empty() && !beats->Tiles().empty();
        const int dice = Below(100);
        ++(onStage ? stageActs : homeActs);
        if (onStage) {
            const auto tiles = beats->Tiles();
            const auto humans = beats->Humans();
            HumanItem& h = *humans[size_t(Below(int(humans.size())))];
            if (dice < 40) Drag(tiles[size_t(Below(int(tiles.size())))]->GetObject(), h.GetObject());
            else if (dice < 52) Tap(h.GetObject());
            else if (dice < 62 && h.toggleAudio) Tap(h.toggleAudio->GetObject());
            else if (dice < 72 && h.toggleHeadphone) Tap(h.toggleHeadphone->GetObject());
            else if (dice < 77 && beats->btnReset) Tap(beats->btnReset->GetObject());
            else if (dice < 81) Run("click Canvas/Stage/Stage/Auto");
            else if (dice < 85) {
                Run("click Canvas/Stage/Stage/TopBar/Back");
                Run("wait 0.3");
                Run(Below(3) ? "click Canvas/PopUp/Box/Yes" : "click Canvas/PopUp/Box/No");
            }
        } else {
            if (dice < 45) Run("click Canvas/Home/Theme_" + std::to_string(Below(3)));
            else if (dice < 60) Panel("Canvas/Home/Shop", "Canvas/Shop/Box/Close");
            else if (dice < 75) {
                Run("click Canvas/Home/Levels");
                Run("wait 0.6");
                if (Below(2)) Run("click Canvas/LevelSelector/Box/List/Viewport/Content/Level_" + std::to_string(1 + Below(3)));
                else Run("click Canvas/LevelSelector/Box/Close");
            } else if (dice < 88) Panel("Canvas/Home/Settings", "Canvas/Settings/Box/Close");
        }
        // Whatever covers the screen now (an ad, a rating, a bonus, a question) is closed now and then.
        if (Below(6) == 0) {
            Run("ads close");
            Run("click Canvas/RateUs/Box/Close");
            Run("click Canvas/DailyBonus/Box/Claim");
            Run("click Canvas/PopUp/Box/No");
        }
        Run("step " + std::to_string(1 + Below(Below(10) ? 30 : 300)));
    }

    double Time() const { return runtime->Engine().GetClock().UnscaledTime(); }
    long Frames() const { return frames; }
    long Ticks() const { return ticks; }
    long LoopsChecked() const { return loopsChecked; }
    long StageActs() const { return stageActs; }
    long HomeActs() const { return homeActs; }

private:
    int Below(int n) { return n <= 1 ? 0 : int(rng() % uint64_t(n)); }
    void Run(const std::string& line) {
        const std::string answer = automation->Execute(line);
        ASSERT_FALSE(answer.empty()) << line;
        ASSERT_TRUE(answer.front() == '{') << line << ": " << answer;
        ASSERT_FALSE(runtime->Engine().QuitRequested()) << "after " << line;
    }
    std::string At(const engine::Object& o) {
        const auto r = runtime->Engine().ScreenRectOf(o);
        if (!r) return {};
        const engine::Vec2 c = r->Center();
        return std::to_string(int(c.x)) + " " + std::to_string(int(c.y));
    }
    void Tap(const engine::Object& o) {
        if (const std::string at = At(o); !at.empty()) Run("tap " + at);
    }
    void Drag(const engine::Object& from, const engine::Object& to) {
        const std::string a = At(from), b = At(to);
        if (!a.empty() && !b.empty()) Run("drag " + a + " " + b + " " + std::to_string(0.05 + 0.05 * Below(6)));
    }
    void Panel(const std::string& open, const std::string& close) {
        Run("click " + open);
        Run("wait " + std::to_string(0.2 + 0.2 * Below(4)));
        Run("click " + close);
    }

    // The invariants, at the end of every frame (the audio rendered up to the frame's time).
    void Check() {
        ++frames;
        BeatController* beats = BeatController::Instance();
        if (beats != watched) {
            if (watched) watched->onCycle.Remove(cycleListener);
            watched = beats;
            lastTick = -1;
            if (beats)
                cycleListener = beats->onCycle.Add([this] {
                    const engine::TimedCallContext* call = engine::CurrentTimedCall();
                    ASSERT_NE(call, nullptr) << "a tick runs as the clock's timed call";
                    ASSERT_GE(call->dueFrame, 0) << "the clock repeats by whole samples";
                    lastTick = call->dueFrame + engine::CurrentAudio()->LatencyFrames();
                    ++ticks;
                });
        }
        if (!beats) return;
        ASSERT_EQ(beats->IsPlaying(), !beats->ListBeatActive().empty())
            << "the clock runs exactly while a beat is active, at " << Time() << " s";
        std::set<const BeatItem*> held;
        for (const HumanItem* h : beats->Humans()) {
            if (!h->beat) continue;
            ASSERT_TRUE(held.insert(h->beat.Get()).second)
                << "tile " << h->beat->GetObject().Path() << " on two performers at " << Time() << " s";
        }
        if (!beats->IsPlaying()) lastTick = -1;
        const int64_t rendered = engine::CurrentAudio()->Stats().framesRendered;
        if (lastTick < 0 || rendered <= lastTick) return;
        for (const auto& ref : beats->ListBeatActive()) {
            const BeatItem* tile = ref.Get();
            if (!tile || !tile->audioSource || !tile->audioSource->IsPlaying()) continue;
            const auto& clip = tile->audioSource->Clip();
            if (!clip || clip->Frames() <= 0) continue;
            ++loopsChecked;
            ASSERT_EQ(tile->audioSource->TimeSamples(), (rendered - lastTick) % clip->Frames())
                << tile->GetObject().Path() << " did not restart on the tick's sample " << lastTick << " (rendered "
                << rendered << ", at " << Time() << " s)";
        }
    }

    std::mt19937_64 rng;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
    BeatController* watched = nullptr;
    int cycleListener = 0;
    int64_t lastTick = -1;  // the output sample the last tick's loops start on
    long frames = 0, ticks = 0, loopsChecked = 0, stageActs = 0, homeActs = 0;
};

TEST(SoakTest, RandomPlayKeepsTheStageInvariantsEveryFrame) {
    const int minutes = EnvInt("QUIV_SOAK_MINUTES", kDefaultMinutes);
    const uint64_t seed = uint64_t(EnvInt("QUIV_SOAK_SEED", 20261225));
    const bool report = std::getenv("QUIV_SOAK_MINUTES") != nullptr;
    kit::TempDir dir{"soak"};
    kit::QuietLog quiet;
    engine::Calendar::SetCultureOverride("en-US");
    {
        Soak soak(dir.string(), seed);
        long firstMinuteKiB = 0, mostKiB = 0;
        for (int minute = 1; minute <= minutes; ++minute) {
            while (soak.Time() < 60.0 * minute) {
                soak.Act();
                if (::testing::Test::HasFatalFailure()) return;
            }
            const long kib = ResidentKiB();
            if (minute == 1) firstMinuteKiB = kib;
            mostKiB = std::max(mostKiB, kib);
            if (report)
                std::printf("soak: minute %d: %ld KiB resident, %ld frames, %ld ticks, %ld loop checks, %ld acts at home, "
                            "%ld on a stage\n",
                            minute, kib, soak.Frames(), soak.Ticks(), soak.LoopsChecked(), soak.HomeActs(),
                            soak.StageActs());
        }
        EXPECT_GT(soak.Ticks(), 0) << "the play reached a stage and played";
        EXPECT_GT(soak.LoopsChecked(), 0);
        if (report) std::printf("soak: first minute %ld KiB, most %ld KiB\n", firstMinuteKiB, mostKiB);
    }
    engine::Calendar::SetCultureOverride(std::nullopt);
    engine::Prefs().DeleteAll();
}

}  // namespace
