// A headless stage for the conductor, tile and performer tests: the saved game
// and the global state on a fresh preference store, an offline audio system
// rendering every frame, a canvas at the reference size with the stage built
// by BuildStage from a small in-memory catalogue of synthetic clips, and
// helpers that drive the pointer through the real event system.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonLoader.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Calendar.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Services.h"
#include "engine/ui/SkeletonPlayer.h"
#include "engine/ui/UiSystem.h"
#include "game/services/AdMediation.h"
#include "game/layout/LayoutKit.h"
#include "game/layout/StageLayout.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"
#include "game/widgets/KeyController.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace stagetest {

using game::BeatController;
using game::BeatItem;
using game::HumanItem;

constexpr int kRate = engine::AudioClip::kRate;

// A mono clip of `frames` samples: silence, or an impulse of `peak` on its first sample.
inline std::shared_ptr<const engine::AudioClip> Clip(const std::string& name, int frames, float peak = 0) {
    std::vector<float> s(size_t(frames), 0.0f);
    if (peak != 0 && frames > 0) s[0] = peak;
    return engine::AudioClip::FromSamples(name, 1, std::move(s));
}

// Animations "Sound_1" to "Sound_<count>", one second each.
inline std::shared_ptr<const engine::SkeletonData> Dance(int count = 3) {
    std::string anims;
    for (int i = 1; i <= count; ++i)
        anims += std::string(i > 1 ? "," : "") + "\"Sound_" + std::to_string(i) +
                 "\": {\"bones\": {\"root\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 1, \"angle\": 10}]}}}";
    return engine::LoadSkeletonDataFromText(
        R"({"bones": [{"name": "root"}], "skins": {"default": {}}, "animations": {)" + anims + "}}", "dance.json");
}

// A beat whose verse k is `frames[k]` samples long (clip names "<name>_v<k+1>").
inline game::BeatItemData Beat(const std::string& name, std::vector<int> frames, bool video = false, float peak = 0) {
    game::BeatItemData b;
    b.Name = name;
    b.IconOn = "sprites/t/icon_" + name + ".svg";
    b.IconOff = "sprites/t/icon_" + name + "_off.svg";
    b.imgHumanIdle = "sprites/t/idle_" + name + ".svg";
    b.imgHumanInActive = "sprites/t/inactive_" + name + ".svg";
    static const auto dance = Dance();
    b.animActive = dance;
    for (size_t k = 0; k < frames.size(); ++k) {
        b.Verses.push_back(Clip(name + "_v" + std::to_string(k + 1), frames[k], peak));
        b.VersePaths.push_back("music/t/" + name + "_v" + std::to_string(k + 1) + ".wav");
    }
    b.IsVideo = video;
    return b;
}

// `count` one-verse beats of `frames` samples named "<prefix>0", "<prefix>1", ...
inline std::vector<game::BeatItemData> Beats(const std::string& prefix, int count, int frames = kRate) {
    std::vector<game::BeatItemData> out;
    for (int i = 0; i < count; ++i) out.push_back(Beat(prefix + std::to_string(i), {frames}));
    return out;
}

inline game::ThemeBeat Theme(const std::string& name, std::vector<game::BeatItemData> beats) {
    game::ThemeBeat t;
    t.Name = name;
    t.Background = "sprites/" + name + "/background.svg";
    t.LoudImage = "sprites/" + name + "/loudspeaker.svg";
    t.Beats = std::move(beats);
    return t;
}

// Performers "Human_1".."Human_<count>" 200 units apart around the middle.
inline game::ThemeHuman Humans(int count) {
    game::ThemeHuman h;
    for (int i = 0; i < count; ++i)
        h.Humans.push_back({"Human_" + std::to_string(i + 1), -200.0f * float(count - 1) / 2 + 200.0f * float(i), 200});
    return h;
}

inline game::BeatCatalogueData Catalogue(std::vector<game::ThemeBeat> themes, int performers = 3) {
    game::BeatCatalogueData c;
    for (auto& t : themes) {
        c.listThemeBeats.push_back(std::move(t));
        c.listThemeHumans.push_back(Humans(performers));
    }
    return c;
}

// An ad mediation that holds rewarded requests until the test grants them.
class FakeMediation : public game::AdMediation {
public:
    std::vector<std::pair<std::shared_ptr<engine::Event<>>, std::string>> rewarded;
    int inters = 0, banners = 0, mrecs = 0;
    bool rewardedReady = true;
    void ShowInter() override { ++inters; }
    void ShowBanner() override { ++banners; }
    void HideBanner() override {}
    void ShowMREC() override { ++mrecs; }
    void HideMREC() override {}
    void ShowRewarded(std::shared_ptr<engine::Event<>> reward, const std::string& placement) override {
        rewarded.emplace_back(std::move(reward), placement);
    }
    bool IsRewardedReady() const override { return rewardedReady; }
    bool ShowAOA(std::function<void()>) override { return false; }
};

class StageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Services::Reset();
        engine::Prefs().Load(dir.string());
        engine::Calendar::SetCultureOverride("en-US");
        engine::Calendar::SetNowOverride(engine::DateTime{2026, 12, 23, 10, 30, 0});
        game::AdMediation::SetCurrent(&mediation);
        engine::SetCurrentAudio(&audio);
    }
    void TearDown() override {
        Close();
        engine::Services::Reset();  // the audio, the mediation, the calendar's overrides, the store
    }

    // One start of the game with this catalogue (the preference store carries over between starts).
    void Build(const game::BeatCatalogueData& catalogue, bool forTesting = false) {
        Close();
        engine::Services::ResetStatics();
        e = std::make_unique<engine::Engine>();
        ui = std::make_unique<engine::UiSystem>(*e);
        audioSystem = e->AddSystem(engine::Engine::Phase::FrameEnd, [this] { audio.Update(e->GetClock().UnscaledTime()); });
        engine::Object& services = e->CreateObject("Services");
        services.AddComponent<game::DataController>();
        services.AddComponent<game::GlobalController>().ForTesting = forTesting;
        services.AddComponent<game::KeyController>();  // the game's key table: the stage binds its keys there
        canvas = &game::kit::CanvasWithCamera(*e, "InGame");
        stage = &game::BuildStage(*e, *canvas, catalogue);
        e->Step();
        beats = BeatController::Instance();
        ASSERT_NE(beats, nullptr);
    }
    void Close() {
        ui.reset();
        e.reset();
    }

    game::DataController& Data() { return *game::DataController::Instance(); }
    double Now() const { return e->GetClock().Time(); }
    void Step(int frames = 1) { e->StepFrames(frames); }
    void Seconds(double s) { e->AdvanceSeconds(s); }

    // The tiles in grid order (row by row), skipping rows on their way out.
    std::vector<BeatItem*> Tiles() const {
        std::vector<BeatItem*> out;
        for (engine::Object* row : beats->beatGrid->Children()) {
            if (row->IsPendingDestroy()) continue;
            for (engine::Object* tile : row->Children())
                if (auto* b = tile->GetComponent<BeatItem>(); b && !tile->IsPendingDestroy()) out.push_back(b);
        }
        return out;
    }
    BeatItem& Tile(size_t i) const {
        auto all = Tiles();
        EXPECT_LT(i, all.size());
        return *all.at(i);
    }
    HumanItem& Human(size_t i) const { return *beats->listThemeHumans.at(size_t(beats->CurrentThemeIndex())).Humans.at(i); }

    // Centre of an object on screen.
    engine::Vec2 At(const engine::Object& o) const {
        const auto r = e->ScreenRectOf(o);
        EXPECT_TRUE(r.has_value()) << o.Path();
        return r ? r->Center() : engine::Vec2{};
    }
    void Push(engine::PointerAction a, engine::Vec2 p) {
        e->GetInput().PushPointer(a, p);
        Step();
    }
    // Presses at `from`, moves to `to` in `steps` frames, releases there.
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 6) {
        Push(engine::PointerAction::Down, from);
        for (int i = 1; i <= steps; ++i) {
            const float f = float(i) / float(steps);
            Push(engine::PointerAction::Move, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        }
        Push(engine::PointerAction::Up, to);
    }
    // A real drag of a tile onto a performer.
    void DragOnto(BeatItem& tile, HumanItem& human) { Drag(At(tile.avatar->GetObject()), At(human.GetObject())); }
    void Tap(const engine::Object& o) {
        const engine::Vec2 p = At(o);
        Push(engine::PointerAction::Down, p);
        Push(engine::PointerAction::Up, p);
    }
    // A release over the performer now, without a drag (what a drop does, at an exact time).
    void DropNow(BeatItem& tile, HumanItem& human) {
        engine::PointerEventData d;
        d.CurrentRaycast = &human.GetObject();
        tile.OnPointerUp(d);
    }

    kit::QuietLog quiet;
    kit::TempDir dir{"stage"};
    FakeMediation mediation;
    engine::AudioSystem audio{{.device = engine::AudioConfig::Offline}};
    std::unique_ptr<engine::Engine> e;
    std::unique_ptr<engine::UiSystem> ui;
    int audioSystem = 0;
    engine::Object* canvas = nullptr;
    engine::Object* stage = nullptr;
    BeatController* beats = nullptr;
};

}  // namespace stagetest
