// The whole game, headless, as a player starts it: a fresh preference store in
// memory with the first day's bonus claimed (so nothing covers the home screen
// or the stage), a fixed date and culture, an offline audio system rendering
// every frame, the engine with its UI system at the reference size, and the
// game's screen sets registered. WaitForHome() waits out the splash.
//
//   class MyTest : public kit::GameFixture {};
//   TEST_F(MyTest, ...) {
//       e->SetScreenSize({1600, 900});
//       e->OpenScreenSetNow(game::kFirstScreenSet);
//       WaitForHome();
//       ...
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"  // the current audio system
#include "engine/audio/AudioSystem.h"
#include "engine/core/Calendar.h"
#include "engine/core/Catalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Services.h"
#include "engine/ui/UiSystem.h"
#include "game/layout/Game.h"
#include "game/services/GlobalController.h"
#include "tests/kit/QuietLog.h"

namespace kit {

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Prefs().DeleteAll();
        engine::Prefs().SetInt("RewardDay", 0);
        engine::Calendar::SetCultureOverride("en-US");
        engine::Calendar::SetNowOverride(engine::DateTime{2026, 12, 23, 10, 30, 0});
        engine::SetCurrentAudio(&audio);
        engine::Services::ResetStatics();
        engine::Texts() = engine::Translation();  // English, whatever a test before chose
        e = std::make_unique<engine::Engine>();
        ui = std::make_unique<engine::UiSystem>(*e);
        e->SetScreenSize({1080, 1920});
        e->AddSystem(engine::Engine::Phase::FrameEnd, [this] { audio.Update(e->GetClock().UnscaledTime()); });
        game::Register(*e);
    }
    void TearDown() override {
        ui.reset();
        e.reset();
        engine::SetCurrentAudio(nullptr);
        engine::Calendar::SetNowOverride(std::nullopt);
        engine::Calendar::SetCultureOverride(std::nullopt);
        engine::Prefs().DeleteAll();
    }

    // After the first screen set opened: until the splash has let the main set in.
    void WaitForHome() {
        e->AdvanceSeconds(6.5);
        ASSERT_NE(e->FindByPath("Canvas/Home/Theme_0"), nullptr) << "the main set is shown";
    }

    QuietLog quiet;
    engine::AudioSystem audio{{.device = engine::AudioConfig::Offline}};
    std::unique_ptr<engine::Engine> e;
    std::unique_ptr<engine::UiSystem> ui;
};

}  // namespace kit
