// The "Auto" control: the order it builds a mix in, where its changes land
// (cycle boundaries only), what it leaves alone (locked beats, the drums), that
// a seed repeats its mix exactly, and what stops it.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Random.h"
#include "game/layout/StageLayout.h"
#include "game/takes/AutoMix.h"
#include "game/stage/ComboWatcher.h"
#include "game/content/CatalogueLoader.h"
#include "tests/game/stage/StageFixture.h"
#include "tests/kit/TempDir.h"

namespace {

using game::AutoMix;
using game::BeatCategory;
using stagetest::Beat;

// A beat of `category` (its art names it) called `name`, one verse of one second.
game::BeatItemData Loop(const std::string& name, const std::string& category, bool video = false) {
    game::BeatItemData b = Beat(name, {stagetest::kRate}, video);
    b.animActivePath = "skeletons/" + category + ".json";
    return b;
}

// Two loops of each category; the third drum loop sits behind a video.
game::BeatCatalogueData Band(int performers = 5) {
    return stagetest::Catalogue({stagetest::Theme(
                                    "band", {Loop("kick", "drums"), Loop("hats", "drums"), Loop("perc", "drums", true),
                                             Loop("bass", "bass"), Loop("sub", "bass"), Loop("pad", "chords"),
                                             Loop("keys", "chords"), Loop("lead", "melody"), Loop("arp", "melody"),
                                             Loop("choir", "voice"), Loop("hum", "voice")})},
                                performers);
}
constexpr int kLockedPerc = 2;

class AutoMixTest : public stagetest::StageFixture {
protected:
    // A stage of the band, Auto not yet on, with a count of the clock's ticks.
    void Start(uint64_t seed, int performers = 5) {
        engine::Rand().Reseed(seed);
        Build(Band(performers));
        beats->SetUp(0);
        mix = AutoMix::Instance();
        ASSERT_NE(mix, nullptr);
        beats->onCycle.Add([this] { ++ticks; });
    }

    // What is heard: performer name -> beat ID of every active, unmuted tile.
    std::map<std::string, int> Heard() const {
        std::map<std::string, int> out;
        for (const auto& tile : beats->ListBeatActive())
            if (tile && !tile->IsMuted() && tile->human) out[tile->human->GetObject().Name()] = tile->ID();
        return out;
    }

    // Steps frame by frame until `cycles` ticks have passed since Auto went on,
    // failing when what is heard changes on a frame without a tick.
    void RunCycles(int cycles) {
        auto before = Heard();
        while (mix->Cycle() < cycles) {
            const int ticksBefore = ticks;
            Step();
            const auto now = Heard();
            if (now != before) {
                EXPECT_NE(ticks, ticksBefore) << "the mix changed off a boundary at " << Now() << " s";
            }
            before = now;
        }
    }

    AutoMix* mix = nullptr;
    int ticks = 0;
};

std::string Describe(const AutoMix::Change& c) {
    const char* kind = c.kind == AutoMix::Change::Kind::Drop   ? "drop"
                       : c.kind == AutoMix::Change::Kind::Swap ? "swap"
                       : c.kind == AutoMix::Change::Kind::Aim  ? "aim"
                                                               : "out";
    return std::to_string(c.cycle) + " " + kind + " " + game::Name(c.category) + " " + std::to_string(c.beatId) + " " +
           c.performer;
}

TEST_F(AutoMixTest, BuildsDrumsBassChordsMelodyVoiceOneLayerACycleThenKeepsTheRules) {
    for (uint64_t seed : {1u, 2u, 3u, 42u, 2026u, 77777u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Start(seed);
        mix->SetOn(true);
        // The first beat goes in at once: it is what starts the clock.
        ASSERT_EQ(beats->ListBeatActive().size(), 1u);
        RunCycles(24);

        const auto& changes = mix->Changes();
        ASSERT_GE(changes.size(), 5u);
        // The drum beat plays a cycle alone, then one layer joins per cycle.
        const std::vector<std::pair<int, BeatCategory>> build{{0, BeatCategory::Drums}, {2, BeatCategory::Bass},
                                                              {3, BeatCategory::Chords}, {4, BeatCategory::Melody},
                                                              {5, BeatCategory::Voice}};
        for (size_t i = 0; i < build.size(); ++i) {
            EXPECT_EQ(changes[i].kind, AutoMix::Change::Kind::Drop) << Describe(changes[i]);
            EXPECT_EQ(changes[i].cycle, build[i].first) << Describe(changes[i]);
            EXPECT_EQ(changes[i].category, build[i].second) << Describe(changes[i]);
        }
        std::set<std::pair<int, BeatCategory>> perCycle;
        std::map<BeatCategory, int> outAt;
        for (const auto& c : changes) {
            if (c.kind == AutoMix::Change::Kind::DropOut) outAt[c.category] = c.cycle;
            else if (outAt.contains(c.category)) {
                EXPECT_GE(c.cycle - outAt[c.category], AutoMix::kCyclesOut) << "back too soon: " << Describe(c);
            }
            EXPECT_TRUE(perCycle.insert({c.cycle, c.category}).second) << "two changes of a category: " << Describe(c);
            EXPECT_NE(c.beatId, kLockedPerc) << Describe(c);
            if (c.kind == AutoMix::Change::Kind::DropOut) {
                EXPECT_NE(c.category, BeatCategory::Drums) << Describe(c);
                EXPECT_NE(c.category, BeatCategory::Bass) << Describe(c);
            }
        }
        // It evolves: something changed after the build.
        EXPECT_GT(changes.size(), build.size());
        // A tile on a performer has left the grid, as after a drag; the others are there to take.
        for (auto* tile : beats->Tiles()) EXPECT_EQ(tile->avatar->GetObject().ActiveSelf(), !tile->human) << tile->ID();
        EXPECT_TRUE(Tile(kLockedPerc).IsLocked());
        EXPECT_EQ(Tile(kLockedPerc).Status(), game::BeatStatus::Inactive);
    }
}

TEST_F(AutoMixTest, ASeedGivesTheSameFirstEightCyclesEveryTime) {
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        Start(42);
        ticks = 0;
        mix->SetOn(true);
        RunCycles(8);
        std::vector<std::string> log;
        for (const auto& c : mix->Changes()) log.push_back(Describe(c));
        if (run == 0) first = log;
        else EXPECT_EQ(log, first);
    }
    // Pinned: a change here changes every seeded run and replay of the automatic mode.
    const std::vector<std::string> expected{
        "0 drop drums 1 Human_3",  "2 drop bass 3 Human_1",  "3 drop chords 5 Human_2", "4 drop melody 8 Human_4",
        "5 drop voice 9 Human_5",  "6 out chords 5 Human_2", "7 swap voice 10 Human_5", "7 swap melody 7 Human_4",
    };
    EXPECT_EQ(first, expected);
}

TEST_F(AutoMixTest, FewerPerformersThanCategoriesBuildsTheFirstOnesAndOnlySwaps) {
    Start(5, 3);
    mix->SetOn(true);
    RunCycles(16);
    std::set<BeatCategory> heard;
    for (const auto& tile : beats->ListBeatActive()) heard.insert(game::CategoryOf(tile->Data()));
    EXPECT_EQ(heard, (std::set<BeatCategory>{BeatCategory::Drums, BeatCategory::Bass, BeatCategory::Chords}));
    for (const auto& c : mix->Changes()) EXPECT_NE(c.kind, AutoMix::Change::Kind::DropOut) << Describe(c);
}

TEST_F(AutoMixTest, TheControlShowsItsStateAndAPlayersTouchOnATileStopsIt) {
    Start(9);
    engine::Object& control = *stage->Find(game::kStageAutoPath);
    engine::Object& lamp = *control.Find("Lamp");
    EXPECT_FALSE(lamp.ActiveSelf());
    Tap(control);
    EXPECT_TRUE(mix->IsOn());
    EXPECT_TRUE(lamp.ActiveSelf());
    EXPECT_EQ(mix->look->Color, mix->colorOn);
    RunCycles(4);
    const size_t made = mix->Changes().size();

    // A press on a free tile is the player taking over: the mix stays as it is and Auto goes dark.
    game::BeatItem* free = nullptr;
    for (auto* tile : beats->Tiles())
        if (!tile->human && !tile->IsLocked()) free = tile;
    ASSERT_NE(free, nullptr);
    Push(engine::PointerAction::Down, At(free->avatar->GetObject()));
    Push(engine::PointerAction::Up, At(free->avatar->GetObject()));
    EXPECT_FALSE(mix->IsOn());
    EXPECT_FALSE(lamp.ActiveSelf());
    EXPECT_EQ(mix->look->Color, mix->colorOff);
    const auto heard = Heard();
    Seconds(6);
    EXPECT_EQ(Heard(), heard);
    EXPECT_EQ(mix->Changes().size(), made);

    // On again it carries on from the mix as it is; a second press stops it.
    Tap(control);
    EXPECT_TRUE(mix->IsOn());
    Tap(control);
    EXPECT_FALSE(mix->IsOn());
}

TEST_F(AutoMixTest, LeavingTheStageStopsItAndAnEmptiedStageIsBuiltAgainFromTheDrums) {
    Start(11);
    mix->SetOn(true);
    RunCycles(7);
    beats->BeatsOff();  // the reset control: every performer slides off
    Seconds(1);
    ASSERT_TRUE(mix->IsOn());
    ASSERT_EQ(beats->ListBeatActive().size(), 1u);
    EXPECT_EQ(game::CategoryOf(beats->ListBeatActive()[0]->Data()), BeatCategory::Drums);

    beats->StopAll();
    EXPECT_FALSE(mix->IsOn());
    Step(3);
    beats->SetUp(0);
    Seconds(3);
    EXPECT_TRUE(beats->ListBeatActive().empty());
}

// On a theme with combos, once built it now and then aims at one, a piece a cycle on the boundary,
// until the combo holds and its scene opens; a seed repeats it all.
TEST_F(AutoMixTest, OnceBuiltItAimsAtACombosPiecesUntilItsSceneOpens) {
    auto run = [&](uint64_t seed) {
        engine::Rand().Reseed(seed);
        game::BeatCatalogueData band = Band();
        game::ComboData combo;
        combo.Name = "Low end";
        combo.Beats = {1, 4, 6};  // hats, sub, keys: the build picks each of them half the time
        band.listThemeBeats[0].Combos = {combo};
        Build(band);
        beats->SetUp(0);
        mix = AutoMix::Instance();
        beats->onCycle.Add([this] { ++ticks; });
        auto* watcher = stage->GetComponentInChildren<game::ComboWatcher>(true);
        mix->SetOn(true);
        RunCycles(40);
        std::string log;
        int aims = 0;
        for (const auto& c : mix->Changes()) {
            log += Describe(c) + "; ";
            aims += c.kind == AutoMix::Change::Kind::Aim;
        }
        return std::tuple{log, aims, watcher->ScenesStarted()};
    };
    for (uint64_t seed : {1u, 2u, 3u, 42u, 2026u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto [log, aims, scenes] = run(seed);
        EXPECT_GT(aims, 0) << log;
        EXPECT_GT(scenes, 0) << log;
        EXPECT_EQ(std::get<0>(run(seed)), log) << "the same seed, the same mix";
    }
}

TEST(BeatCategory, ComesFromAnEffectsNameThenTheArtThenTheLoopsName) {
    struct Case {
        std::string anim, idle, name;
        BeatCategory expected;
    };
    const Case cases[] = {
        {"skeletons/drums.json", "", "x", BeatCategory::Drums},
        {"skeletons/bass.json", "sprites/performer/idle_voice.svg", "lead", BeatCategory::Bass},  // the art wins
        {"", "sprites/performer/idle_chords.svg", "x", BeatCategory::Chords},
        {"", "sprites/t/idle_x.svg", "Choir", BeatCategory::Voice},
        {"", "", "808", BeatCategory::Bass},
        {"skeletons/robot.json", "", "blip", BeatCategory::Other},
        {"skeletons/chords.json", "sprites/performer/idle_chords.svg", "Riser", BeatCategory::Effects},  // borrowed art
        {"skeletons/fx.json", "", "x", BeatCategory::Effects},
        {"", "sprites/performer/melody.svg", "", BeatCategory::Other},  // not an idle_ sprite
    };
    for (const Case& c : cases) {
        game::BeatItemData b;
        b.animActivePath = c.anim;
        b.imgHumanIdle = c.idle;
        b.Name = c.name;
        EXPECT_EQ(game::CategoryOf(b), c.expected) << c.anim << " " << c.idle << " " << c.name;
    }
}

// The shipped loops' categories are their recipes' instruments (docs/content.md's table).
TEST(BeatCategory, EveryShippedBeatHasItsRecipesCategory) {
    const std::map<std::string, BeatCategory> byInstrument{
        {"kit", BeatCategory::Drums},     {"kick", BeatCategory::Drums},   {"snare", BeatCategory::Drums},
        {"hat", BeatCategory::Drums},     {"shaker", BeatCategory::Drums}, {"perc", BeatCategory::Drums},
        {"bass", BeatCategory::Bass},     {"pad", BeatCategory::Chords},   {"keys", BeatCategory::Chords},
        {"stab", BeatCategory::Chords},   {"pluck", BeatCategory::Melody}, {"lead", BeatCategory::Melody},
        {"bell", BeatCategory::Melody},   {"mallet", BeatCategory::Melody}, {"string", BeatCategory::Melody},
        {"choir", BeatCategory::Voice},   {"chop", BeatCategory::Voice},   {"hum", BeatCategory::Voice},
        {"riser", BeatCategory::Effects}, {"sweep", BeatCategory::Effects}, {"texture", BeatCategory::Effects},
    };
    const std::filesystem::path content = std::filesystem::path(QUIV_SOURCE_DIR) / "content";
    const auto report = game::ReadCatalogue(kit::ReadFile(content / "catalogue.json"), "catalogue.json",
                                            game::CatalogueCheck::PathsOnly);
    size_t count = 0;
    for (const auto& theme : report.Catalogue.listThemeBeats) {
        const auto recipe = nlohmann::json::parse(kit::ReadFile(content / "music" / (theme.Name + ".json")));
        std::map<std::string, std::string> instrument;
        for (const auto& loop : recipe["loops"]) instrument[loop["name"]] = loop["instrument"];
        for (const auto& beat : theme.Beats) {
            ASSERT_TRUE(instrument.contains(beat.Name)) << theme.Name << "/" << beat.Name;
            ASSERT_TRUE(byInstrument.contains(instrument[beat.Name])) << "a new instrument: " << instrument[beat.Name];
            EXPECT_EQ(game::Name(game::CategoryOf(beat)), game::Name(byInstrument.at(instrument[beat.Name])))
                << theme.Name << "/" << beat.Name;
            ++count;
        }
    }
    EXPECT_GT(count, 0u);
}

}  // namespace
