// One run of the whole game in this process, as `quiv --headless` would make it, with its own
// data folder and services.json, driven through the automation protocol and read directly.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Calendar.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Services.h"
#include "engine/sdk/AdNetwork.h"
#include "engine/sdk/Mediation.h"
#include "engine/sdk/ServiceSettings.h"
#include "game/ads/MAXAdsController.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatItem.h"
#include "game/ui/GameUIController.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace adstest {

using nlohmann::json;

struct RunOptions {
    std::string region = "US";
    bool forTesting = false;
};

class AdsRun : public ::testing::Test {
protected:
    void SetUp() override { engine::Calendar::SetCultureOverride("en-US"); }
    void TearDown() override {
        Stop();
        engine::Calendar::SetRegionOverride(std::nullopt);
        engine::Calendar::SetCultureOverride(std::nullopt);
        engine::sdk::ConfigureServices({}, std::nullopt);
        engine::Prefs().DeleteAll();
    }

    // Writes services.json (when given) and starts the game at the splash.
    void Start(const std::string& services, RunOptions options = {}) {
        Stop();
        if (!services.empty()) std::ofstream(dir / "services.json") << services;
        // The first day's bonus would cover the home screen of a new player.
        if (!std::filesystem::exists(dir / "prefs.json"))
            kit::WriteFile(dir / "prefs.json", R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0]}})");
        engine::Services::ResetStatics();
        app::Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.seed = 1;
        o.region = options.region;
        o.forTesting = options.forTesting;
        runtime = std::make_unique<app::Runtime>(o);
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->OpenFirstScreenSet();
    }
    // Forgets everything the earlier runs saved (a new player).
    void Forget() {
        Stop();
        for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
        engine::Prefs().DeleteAll();
    }
    void Stop() {
        automation.reset();
        runtime.reset();
    }

    json Do(const std::string& command) { return json::parse(automation->Execute(command)); }
    void Wait(double seconds) { ASSERT_EQ(Do("wait " + std::to_string(seconds))["ok"], true); }
    double Now() const { return runtime->Engine().GetClock().Time(); }
    engine::Engine& E() { return runtime->Engine(); }
    game::MAXAdsController& Max() { return *game::MAXAdsController::Instance(); }
    game::GlobalController& Global() { return *game::GlobalController::Instance(); }
    static engine::sdk::Mediation& Mediation() { return engine::sdk::Mediation::Get(); }
    static engine::sdk::AdNetwork& Direct() { return engine::sdk::AdNetwork::Get(); }

    // Waits until `done` holds, frame by frame, for at most `seconds`; false when it never did.
    template <class F>
    bool WaitFor(F done, double seconds) {
        const long long frames = (long long)(seconds * 60) + 1;
        for (long long i = 0; i < frames; ++i) {
            if (done()) return true;
            E().Step();
        }
        return done();
    }

    // The events of one JSON-lines sink, in order.
    std::vector<json> Events(const std::string& file) const {
        std::vector<json> out;
        std::ifstream in(dir / file);
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    static std::vector<json> Named(const std::vector<json>& events, const std::string& name) {
        std::vector<json> out;
        for (const auto& e : events)
            if (e["event"] == name) out.push_back(e);
        return out;
    }

    // Past the splash into the home screen, closing an app-open ad if one greets the player.
    void ToHome() {
        ASSERT_TRUE(WaitFor([&] { return E().ActiveScreenSet() == "Game"; }, 12)) << "the splash never let the game in";
        CloseFullScreenAds();
        Wait(1);  // the home screen comes out from under its cover
    }
    // Presses the close control of every full-screen ad up, once it shows.
    void CloseFullScreenAds() {
        for (int i = 0; i < 4; ++i) {
            json a = Do("ads");
            if (a["fullScreen"].is_null()) return;
            ASSERT_TRUE(WaitFor([&] { return Do("ads")["fullScreen"]["closeShown"] == true; }, 30));
            ASSERT_EQ(Do("ads close")["ok"], true);
            E().StepFrames(2);
        }
    }
    // Until no ad countdown runs and no full-screen ad is up (closing those that come).
    void Settle() {
        auto* ui = game::GameUIController::Instance();
        for (int i = 0; i < 600; ++i) {
            CloseFullScreenAds();
            const bool countdown = ui && ui->PopUpAds && ui->PopUpAds->GetObject().ActiveSelf();
            if (!countdown && Do("ads")["fullScreen"].is_null()) return;
            E().Step();
        }
        FAIL() << "an ad countdown or a full-screen ad never went away";
    }
    void StartTheme(int index = 0) {
        ASSERT_EQ(Do("click Canvas/Home/Theme_" + std::to_string(index))["ok"], true);
        Wait(1);
    }
    game::BeatItem* LockedTile() {
        for (auto* b : E().FindAllByType<game::BeatItem>())
            if (b->IsLocked() && b->GetObject().ActiveInHierarchy()) return b;
        return nullptr;
    }
    // Taps the tile's padlock.
    void TapLock(game::BeatItem& tile) {
        auto rect = E().ScreenRectOf(*tile.LockMark);
        ASSERT_TRUE(rect);
        ASSERT_EQ(Do("tap " + std::to_string(rect->Center().x) + " " + std::to_string(rect->Center().y))["ok"], true);
    }
    bool SavedLocked(int id) {
        const std::vector<int> locked = LockedBeats();
        return std::find(locked.begin(), locked.end(), id) != locked.end();
    }
    std::vector<int> LockedBeats() {
        auto* data = game::DataController::Instance();
        return data ? data->Data.BeatsLock : std::vector<int>{};
    }

    kit::QuietLog quiet;
    kit::TempDir folder{"ads"};
    const std::filesystem::path& dir = folder.path;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

}  // namespace adstest
