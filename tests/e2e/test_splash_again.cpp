// The real "Splash" set opened a second time in a running game: it builds the
// surviving services again, and those copies give way before they take over
// anything. The live services keep their registrations and what they hold,
// and the game goes on to its home screen with them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Calendar.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Services.h"
#include "game/services/AssetController.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/services/SoundController.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {

TEST(SplashAgainTest, TheRealSplashOpenedAgainKeepsTheLiveServicesAndWhatTheyHold) {
    kit::TempDir dir{"splash"};
    kit::QuietLog quiet;
    engine::Calendar::SetCultureOverride("en-US");
    std::ofstream(dir / "prefs.json") << R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0]}})";
    engine::Services::ResetStatics();
    {
        app::Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.seed = 1;
        o.region = "US";
        app::Runtime runtime(o);
        app::Automation automation(runtime);
        runtime.OpenFirstScreenSet();
        automation.Execute("wait 6.6");
        ASSERT_EQ(runtime.Engine().ActiveScreenSet(), "Game");
        auto* data = game::DataController::Instance();
        auto* global = game::GlobalController::Instance();
        auto* assets = game::AssetController::Instance();
        auto* sound = game::SoundController::Instance();
        ASSERT_TRUE(data && global && assets && sound);
        data->Data.Coin = 4242;  // in memory only: a reload by a copy would lose it

        runtime.Engine().OpenScreenSet("Splash");
        automation.Execute("step 3");
        EXPECT_EQ(runtime.Engine().ActiveScreenSet(), "Splash");
        EXPECT_EQ(game::DataController::Instance(), data);
        EXPECT_EQ(game::GlobalController::Instance(), global);
        EXPECT_EQ(game::AssetController::Instance(), assets);
        EXPECT_EQ(game::SoundController::Instance(), sound);
        size_t services = 0;
        for (engine::Object* root : runtime.Engine().Roots()) services += root->Name() == "Services" && !root->IsPendingDestroy();
        EXPECT_EQ(services, 1u) << "the copies removed themselves";

        automation.Execute("wait 7");
        EXPECT_EQ(runtime.Engine().ActiveScreenSet(), "Game") << "the splash leads home again";
        ASSERT_EQ(game::DataController::Instance(), data);
        EXPECT_EQ(game::GlobalController::Instance(), global);
        EXPECT_EQ(data->Data.Coin, 4242) << "nothing was loaded over the live record";
    }
    engine::Calendar::SetCultureOverride(std::nullopt);
    engine::Prefs().DeleteAll();
}

}  // namespace
