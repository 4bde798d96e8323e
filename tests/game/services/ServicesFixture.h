// A fresh "process" for the game's services: an empty preference store in a
// temporary folder, the statics of a new run, a fixed calendar day.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Calendar.h"
#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Services.h"
#include "game/services/AssetController.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/services/LeaderboardController.h"
#include "tests/kit/TempDir.h"

namespace gametest {

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Services::Reset();
        engine::Prefs().Load(dir.string());
        engine::Prefs().DeleteAll();
        engine::Services::ResetStatics();
        engine::Calendar::SetCultureOverride("en-US");
        SetDay(2026, 12, 23);
    }
    void TearDown() override {
        services.reset();
        engine::Calendar::SetNowOverride(std::nullopt);
        engine::Calendar::SetCultureOverride(std::nullopt);
        engine::Prefs().DeleteAll();
    }
    static void SetDay(int y, int m, int d) { engine::Calendar::SetNowOverride(engine::DateTime{y, m, d, 10, 30, 0}); }

    // One start of the game: catalogue, saved game and global state created in that order, then started.
    void Start(std::function<void(game::AssetController&)> fillCatalogue = {}, bool forTesting = false) {
        services.reset();
        engine::Services::ResetStatics();
        services = std::make_unique<engine::Engine>();
        services->RegisterScreenSet("Splash", [&](engine::Engine& e) {
            engine::Object& root = e.CreateObject("Services");
            auto& assets = root.AddComponent<game::AssetController>();
            if (fillCatalogue) fillCatalogue(assets);
            root.AddComponent<game::DataController>();
            root.AddComponent<game::GlobalController>().ForTesting = forTesting;
            root.AddComponent<game::LeaderboardController>();
        });
        services->OpenScreenSetNow("Splash");
        services->Step();
    }
    game::DataController& Data() { return *game::DataController::Instance(); }

    kit::TempDir dir{"services"};
    std::unique_ptr<engine::Engine> services;
};

}  // namespace gametest
