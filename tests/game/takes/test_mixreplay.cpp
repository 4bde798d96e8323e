#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "game/takes/MixFile.h"
#include "game/takes/MixReplay.h"
#include "tests/game/stage/StageFixture.h"

namespace {

using namespace stagetest;

// What the conductor played at one tick: the tiles of listBeatActive in order, each with its mute.
struct Tick {
    std::vector<int> ids;
    std::vector<bool> muted;
    bool operator==(const Tick&) const = default;
};

class MixReplayTest : public StageFixture {
protected:
    game::BeatCatalogueData Cat() {
        return Catalogue({Theme("t", {Beat("a", {kRate, kRate}), Beat("b", {kRate / 2 * 3}), Beat("c", {kRate * 2, kRate}),
                                      Beat("d", {kRate}), Beat("e", {kRate})})},
                         4);
    }
    // Steps `frames` frames, running `at[n]` in frame n as input would (before the frame's clock),
    // and keeps what each tick played.
    std::vector<Tick> Run(int frames, const std::map<int, std::function<void()>>& at) {
        std::vector<Tick> ticks;
        int frame = 0;
        const int input = e->AddSystem(engine::Engine::Phase::BeforeFrame, [&] {
            if (auto it = at.find(frame); it != at.end()) it->second();
        });
        for (int last = beats->Ticks(); frame < frames; ++frame) {
            Step();
            if (beats->Ticks() == last) continue;
            last = beats->Ticks();
            Tick t;
            for (const auto& tile : beats->ListBeatActive()) {
                t.ids.push_back(tile->ID());
                t.muted.push_back(tile->IsMuted());
            }
            ticks.push_back(t);
        }
        e->RemoveSystem(input);
        return ticks;
    }
};

// A session of every kind of action, then the same mix replayed through the JSON file on a fresh
// stage that opens at another time: at every tick the conductor plays the same tiles, muted alike.
TEST_F(MixReplayTest, AReplayPlaysTheSameBeatsAtEveryTick) {
    Build(Cat(), true);
    beats->SetUp(0);
    Step();
    auto h = [&](int i) -> HumanItem& { return Human(size_t(i)); };
    const std::map<int, std::function<void()>> session = {
        {10, [&] { beats->Drop(Tile(0), h(0)); }},
        {75, [&] { beats->Drop(Tile(1), h(1)); }},
        {130, [&] { beats->Drop(Tile(2), h(2)); }},
        {200, [&] { beats->ToggleMute(h(1)); }},
        {260, [&] { beats->ToggleSolo(h(2)); }},
        {330, [&] { beats->ToggleSolo(h(2)); }},
        {331, [&] { beats->ToggleMute(h(1)); }},
        {400, [&] { beats->Drop(Tile(3), h(0)); }},  // over the beat it held
        {470, [&] { beats->TakeOff(h(2)); }},
        {560, [&] { beats->ResetAll(); }},
        {640, [&] { beats->Drop(Tile(4), h(3)); }},
    };
    const std::vector<Tick> played = Run(900, session);
    ASSERT_GE(played.size(), 12u);
    std::string error;
    game::MixFile mix;
    ASSERT_TRUE(game::ParseMixFile(game::MixFileText(game::MakeMixFile(beats->Session(), beats->listThemeBeats)), "m", mix, error))
        << error;
    ASSERT_EQ(mix.actions.size(), session.size());

    Build(Cat(), true);
    Seconds(1.37);
    beats->SetUp(0);
    std::vector<std::string> missing;
    const std::vector<int> ids = game::MixReplay::ResolveBeats(mix, game::BeatCatalogueData{beats->listThemeBeats, {}}, missing);
    EXPECT_TRUE(missing.empty());
    auto& replay = stage->AddComponent<game::MixReplay>();
    replay.conductor = beats;
    replay.Begin(mix, ids, beats->Session().setUp.unscaled - mix.setUp.unscaled);
    Step();
    const std::vector<Tick> replayed = Run(900, {});
    EXPECT_TRUE(replay.Done());
    ASSERT_EQ(replayed.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i) EXPECT_EQ(replayed[i], played[i]) << "tick " << i;
    EXPECT_EQ(beats->Session().actions.size(), mix.actions.size()) << "the replay's actions are logged again";
}

}  // namespace
