// The dance as drawn, in the whole game headless at 60 frames a second on the
// virtual clock: a playing performer's pixels change on every beat of the
// cycle, every verse dances its own moves, and a muted performer only breathes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/gfx/Renderer.h"
#include "engine/ui/SceneRenderer.h"
#include "game/characters/Breathing.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"
#include "game/stage/StageController.h"
#include "tests/kit/GameFixture.h"

namespace {

class DanceDrawnTest : public kit::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ui->AttachRenderer(renderer, false);
        e->OpenScreenSetNow(game::kFirstScreenSet);
        WaitForHome();
        game::StageController::Instance()->StartGame(0);  // pop: 120 beats a minute, an 8 s cycle
        e->AdvanceSeconds(2);
        beats = game::BeatController::Instance();
        ASSERT_NE(beats, nullptr);
        ASSERT_EQ(beats->Humans().size(), 7u);
    }
    void TearDown() override {
        ui->DetachRenderer();
        GameFixture::TearDown();
    }
    // The performer's rectangle as drawn now.
    std::vector<uint8_t> Drawn(const game::HumanItem& h) {
        ui->Scene()->Draw();
        const engine::gfx::Image shot = renderer.ReadPixels();
        const auto r = e->ScreenRectOf(h.GetObject());
        std::vector<uint8_t> out;
        if (!r) return out;
        // With the head room a jump takes.
        for (int y = int(r->y) - 60; y < int(r->y + r->h); ++y)
            for (int x = int(r->x) - 20; x < int(r->x + r->w) + 20; ++x) {
                const auto p = shot.At(x, y);
                out.insert(out.end(), {p.r, p.g, p.b});
            }
        return out;
    }
    static int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24 ? 1 : 0;
        return n;
    }
    // Drops the first tile of the grid whose beat has `verses` verses onto performer `index`; it plays from its tick on.
    game::HumanItem& Play(int index, size_t verses) {
        game::HumanItem* h = beats->Performer(index);
        game::BeatItem* tile = nullptr;
        for (game::BeatItem* t : beats->Tiles())
            if (!tile && !t->IsLocked() && !t->human && t->Data().VerseCount() == int(verses)) tile = t;
        EXPECT_NE(tile, nullptr);
        if (tile && h) beats->Drop(*tile, *h);
        for (int n = 0; n < 10 * 60 && h && h->Status() != game::HumanStatus::Active; ++n) e->Step();
        EXPECT_EQ(h->Status(), game::HumanStatus::Active);
        return *h;
    }
    // From the next heard tick on.
    void ToTheTick() {
        const int heard = beats->HeardVerse();
        for (int n = 0; n < 10 * 60 && beats->HeardVerse() == heard; ++n) e->Step();
    }

    engine::gfx::Renderer renderer{1080, 1920, 1};
    game::BeatController* beats = nullptr;
};

TEST_F(DanceDrawnTest, APlayingPerformersPixelsChangeOnEveryBeatOfTheCycle) {
    game::HumanItem& h = Play(3, 2);  // pop's beat: two verses
    for (int cycle = 0; cycle < 2; ++cycle) {
        ToTheTick();
        const int verse = beats->HeardVerse();
        const int beatsInCycle = int(beats->Duration() * 2 + 0.5f);  // 120 a minute
        ASSERT_EQ(beatsInCycle, 16);
        auto before = Drawn(h);
        for (int beat = 0; beat < beatsInCycle; ++beat) {
            int moving = 0;  // frames of the beat unlike the one before
            for (int f = 0; f < 30; ++f) {
                e->Step();
                const auto now = Drawn(h);
                moving += Changed(before, now) > 40 ? 1 : 0;
                before = now;
            }
            EXPECT_GE(moving, 10) << "verse " << verse + 1 << ", beat " << beat + 1 << ": " << moving << " of 30 frames moved";
        }
    }
}

TEST_F(DanceDrawnTest, EachVerseDancesItsOwnMoves) {
    game::HumanItem& h = Play(3, 2);
    // The same moment of the cycle, a beat and a half in, in verse 1 and in verse 2.
    std::vector<std::vector<uint8_t>> at;
    for (int cycle = 0; cycle < 2; ++cycle) {
        ToTheTick();
        e->StepFrames(45);
        at.push_back(Drawn(h));
    }
    EXPECT_GT(Changed(at[0], at[1]), 400) << "verse 2's pose is not verse 1's";
}

// A breath repeats, a dance does not keep its step: a muted performer's frames one breath apart are
// the same, while within the breath they change.
TEST_F(DanceDrawnTest, AMutedPerformerOnlyBreathes) {
    game::HumanItem& playing = Play(1, 1);
    game::HumanItem& muted = Play(5, 1);
    beats->ToggleMute(muted);
    ToTheTick();
    ASSERT_EQ(muted.Status(), game::HumanStatus::InActive);
    const auto* breath = muted.statusInActive->GetComponent<game::Breathing>();
    ASSERT_NE(breath, nullptr);
    const int breathFrames = int(breath->Seconds * 60 + 0.5f);
    ASSERT_NE(breathFrames % 60, 0) << "a breath is no whole number of the dance's passes (a second or two)";
    std::vector<std::vector<uint8_t>> mutedFirst, playingFirst;
    for (int f = 0; f < 30; ++f, e->Step()) {
        mutedFirst.push_back(Drawn(muted));
        playingFirst.push_back(Drawn(playing));
    }
    int breathing = 0;
    for (int f = 1; f < 30; ++f) breathing = std::max(breathing, Changed(mutedFirst[0], mutedFirst[size_t(f)]));
    EXPECT_GT(breathing, 0) << "the still breathes";
    e->StepFrames(breathFrames - 30);
    int mutedOff = 0, playingOff = 0;
    for (int f = 0; f < 30; ++f, e->Step()) {
        mutedOff = std::max(mutedOff, Changed(mutedFirst[size_t(f)], Drawn(muted)));
        playingOff = std::max(playingOff, Changed(playingFirst[size_t(f)], Drawn(playing)));
    }
    EXPECT_LE(mutedOff, 20) << "one breath later the muted performer stands as it stood";
    EXPECT_GT(playingOff, 300) << "the playing one has danced on";
    EXPECT_EQ(muted.Status(), game::HumanStatus::InActive);
}

}  // namespace
