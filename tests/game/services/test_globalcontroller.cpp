// Global state at start, screen metrics, social hooks, the ad facade's gate and timer, the item catalogue.
#include "tests/game/services/ServicesFixture.h"

#include "engine/core/Log.h"
#include "engine/sdk/Social.h"
#include "engine/ui/Image.h"
#include "game/services/DontDestroyController.h"
#include "game/services/AdMediation.h"
#include "game/ui/GameUIController.h"

namespace {
using game::GlobalController;
using gametest::ServicesFixture;
using GlobalControllerTest = ServicesFixture;

// Records each call by name and in order, so a test can compare the whole sequence, including
// calls that should not have been made. It shows nothing and grants nothing unless rewardReady is
// set.
struct FakeMediation : game::AdMediation {
    std::vector<std::string> calls;
    bool rewardReady = false;
    void ShowInter() override { calls.push_back("ShowInter"); }
    void ShowBanner() override { calls.push_back("ShowBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void ShowMREC() override { calls.push_back("ShowMREC"); }
    void HideMREC() override { calls.push_back("HideMREC"); }
    // The placement becomes part of the recorded text, so a request for "UnlockNewLevel" reads
    // "ShowRewarded UnlockNewLevel". A ready reward is invoked inside the call, not on a later
    // frame.
    void ShowRewarded(std::shared_ptr<engine::Event<>> reward, const std::string& placement) override {
        calls.push_back("ShowRewarded " + placement);
        if (rewardReady) reward->Invoke();
    }
    bool ShowAOA(std::function<void()>) override { calls.push_back("ShowAOA"); return false; }
};

// Makes the fake the current mediation for one scope and clears it at the end, before the fake
// itself is destroyed, so no dangling pointer stays behind. It sets null instead of the previous
// mediation, so two scopes must not be nested.
struct MediationScope {
    FakeMediation fake;
    MediationScope() { game::AdMediation::SetCurrent(&fake); }
    ~MediationScope() { game::AdMediation::SetCurrent(nullptr); }
};

// The log is captured and the region set before Start, because the country line is written while
// the game starts. IsRu then follows a change of region without another start.
TEST_F(GlobalControllerTest, CreationSetsTheRunUpAndStartLogsTheCountry) {
    engine::LogCapture log;
    engine::Calendar::SetRegionOverride("DE");
    Start();
    EXPECT_EQ(services->Tweens().Capacity(), 2000u);
    EXPECT_EQ(services->GetClock().TargetFrameRate(), 60);
    EXPECT_EQ(GlobalController::StartSceneName, "Game");
    EXPECT_EQ(GlobalController::CurrentStage, game::StageScreen::Home);
    EXPECT_TRUE(log.Contains("Country Code: DE"));
    EXPECT_FALSE(GlobalController::IsRu());
    engine::Calendar::SetRegionOverride("RU");
    EXPECT_TRUE(GlobalController::IsRu());
    // The override is not tied to this test's engine, so it is taken back here; otherwise "RU"
    // would still hold for tests that run later.
    engine::Calendar::SetRegionOverride(std::nullopt);
}

// A second open of the splash builds the services again. The copies give way to
// the live ones: nothing is loaded over the records, no value of the run is reset.
TEST_F(GlobalControllerTest, OpeningTheSplashAgainKeepsTheLiveServicesAndTheRunsValues) {
    // The test registers its own screen sets on a fresh engine. The "Splash" builder runs at each
    // open, so the second open makes another "Services" object with the same five components, and
    // these are the copies that have to give way.
    services = std::make_unique<engine::Engine>();
    services->RegisterScreenSet("Splash", [](engine::Engine& e) {
        engine::Object& root = e.CreateObject("Services");
        root.AddComponent<game::DontDestroyController>();
        root.AddComponent<game::AssetController>();
        root.AddComponent<game::DataController>();
        root.AddComponent<GlobalController>();
        root.AddComponent<game::LeaderboardController>();
    });
    services->RegisterScreenSet("Game", [](engine::Engine& e) { e.CreateObject("Stage"); });
    services->OpenScreenSetNow("Splash");
    services->Step();
    auto* data = game::DataController::Instance();
    auto* global = GlobalController::Instance();
    auto* assets = game::AssetController::Instance();
    auto* leaderboard = game::LeaderboardController::Instance();
    ASSERT_TRUE(data && global && assets && leaderboard);
    data->Data.Coin = 42;  // in memory only
    // Both statics get values that a start does not give: a fresh start leaves "Game" and Home. If
    // the copy ran its setup, the checks below would find those two again instead of "Splash" and
    // InGame.
    GlobalController::StartSceneName = "Splash";
    services->OpenScreenSet("Game");
    services->Step();
    GlobalController::CurrentStage = game::StageScreen::InGame;
    engine::Prefs().SetString("LastLogin", "");  // a load would store today again

    services->OpenScreenSet("Splash");
    services->Step();
    services->Step();
    EXPECT_EQ(game::DataController::Instance(), data);
    EXPECT_EQ(GlobalController::Instance(), global);
    EXPECT_EQ(game::AssetController::Instance(), assets);
    EXPECT_EQ(game::LeaderboardController::Instance(), leaderboard);
    EXPECT_EQ(data->Data.Coin, 42) << "the copy loaded nothing over the live record";
    EXPECT_EQ(engine::Prefs().GetString("LastLogin", "-"), "");
    EXPECT_EQ(GlobalController::StartSceneName, "Splash");
    EXPECT_EQ(GlobalController::CurrentStage, game::StageScreen::InGame);
    // Each comparison adds 0 or 1. A total of 1 means that the copy's whole object is gone, not
    // just its components, and that the live one outlasted both screen changes.
    size_t roots = 0;
    for (engine::Object* r : services->Roots()) roots += r->Name() == "Services";
    EXPECT_EQ(roots, 1u);
}

// The ratio is width over height, 1080 / 2340 = 0.4615. The height of ScreenSize stays 10 and the
// width is 10 times the ratio, so 1080 x 1920 gives 5.625. Both follow a resize made after Start.
TEST_F(GlobalControllerTest, ScreenMetricsFollowThePixelSize) {
    Start();
    services->SetScreenSize({1080, 2340});
    EXPECT_NEAR(GlobalController::ScreenRatio(), 0.4615, 1e-4);
    EXPECT_NEAR(GlobalController::ScreenSize().x, 4.615, 1e-3);
    EXPECT_FLOAT_EQ(GlobalController::ScreenSize().y, 10);
    services->SetScreenSize({1080, 1920});
    EXPECT_FLOAT_EQ(GlobalController::ScreenSize().x, 5.625f);
}

// The listener must receive 3 from the Facebook hook; got starts at -1, so a hook that never fires
// is noticed. The Instagram hook has to accept a null event.
TEST_F(GlobalControllerTest, SocialHooks) {
    game::MissionSuccessEvent e;
    int got = -1;
    e.AddListener([&](int v) { got = v; });
    GlobalController::LikePageFacebook(&e);
    EXPECT_EQ(got, 3);
    GlobalController::LikePageInstagram(nullptr);  // nothing happens
    // A refused sign-in leaves the key absent instead of storing 0, so the check is HasKey. The
    // refused start runs first, before this test has had a sign-in that writes the key.
    engine::sdk::Social::Get().SetSignInAllowed(false);
    Start();
    EXPECT_FALSE(engine::Prefs().HasKey("Logged"));
    engine::sdk::Social::Get().SetSignInAllowed(true);
    Start();
    EXPECT_EQ(engine::Prefs().GetInt("Logged"), 1);
}

// The second argument of Start turns the testing mode on. In that mode no timer is scheduled and
// the interstitial, banner and MREC calls stop before the mediation, HideMREC included; HideBanner
// still goes through.
TEST_F(GlobalControllerTest, ForTestingGatesEveryAdButStopAndHide) {
    MediationScope m;
    Start({}, true);
    auto& g = *GlobalController::Instance();
    g.ShowAdsDelay();
    EXPECT_FALSE(g.IsInvoking("ShowAds"));
    g.ShowInterstitial();
    g.ShowBanner();
    g.ShowMREC(false);
    g.HideMREC();
    EXPECT_TRUE(m.fake.calls.empty());
    // The fake's rewardReady is false, so this grant cannot come from the mediation. The call list
    // at the end confirms it: no ShowRewarded was recorded.
    bool rewarded = false;
    g.ShowRewardedVideo([&] { rewarded = true; }, "UnlockNewBeat");
    EXPECT_TRUE(rewarded) << "granted before the call returns";
    EXPECT_FALSE(g.ShowAOA());
    g.HideBanner();
    EXPECT_EQ(m.fake.calls, std::vector<std::string>{"HideBanner"});
}

// Ticks fall at 20 s and 43.5 s. The steps stop at 19.9 s with no call, at 20.1 s with two and at
// 43.6 s with four, two per tick because the schedule was started twice.
TEST_F(GlobalControllerTest, InterstitialTimerFirstAt20sThenEvery23AndAHalf) {
    MediationScope m;
    Start();
    auto& g = *GlobalController::Instance();
    g.ShowAdsDelay();
    g.ShowAdsDelay();  // two schedules: two offers per tick
    services->AdvanceSeconds(19.9);
    EXPECT_TRUE(m.fake.calls.empty());
    services->AdvanceSeconds(0.2);
    EXPECT_EQ(m.fake.calls.size(), 2u);
    services->AdvanceSeconds(23.5);
    EXPECT_EQ(m.fake.calls.size(), 4u);
    // One stop has to end both schedules. Had they gone on, the next 60 s would hold ticks at 67 s
    // and 90.5 s and add four more calls.
    g.StopShowAds();
    EXPECT_FALSE(g.IsInvoking("ShowAds"));
    services->AdvanceSeconds(60);
    EXPECT_EQ(m.fake.calls.size(), 4u);
}

// The two ads take turns: showing the MREC hides the banner after it, and hiding the MREC brings
// the banner back. The argument of ShowMREC affects only the frame, so both calls record the same
// pair.
TEST_F(GlobalControllerTest, MrecAndBannerSwap) {
    MediationScope m;
    Start();
    // The screens controller's frame around the MREC shows only when asked for.
    engine::Object& screens = services->CreateObject("Screens");
    auto& ui = screens.AddComponent<game::GameUIController>();
    engine::Object& frame = services->CreateObject("MRECFrame", &screens);
    ui.UIMREC = &frame.AddComponent<engine::Image>();
    frame.SetActive(false);
    auto& g = *GlobalController::Instance();
    g.ShowMREC(false);
    EXPECT_FALSE(frame.ActiveSelf());
    g.ShowMREC(true);
    EXPECT_TRUE(frame.ActiveSelf());
    g.HideMREC();
    EXPECT_EQ(m.fake.calls, (std::vector<std::string>{"ShowMREC", "HideBanner", "ShowMREC", "HideBanner", "HideMREC",
                                                     "ShowBanner"}));
}

TEST_F(GlobalControllerTest, RewardedRequestWithoutMediationOrReadyAdGrantsNothing) {
    Start();
    bool rewarded = false;
    GlobalController::Instance()->ShowRewardedVideo([&] { rewarded = true; }, "UnlockNewBeat");
    EXPECT_FALSE(rewarded);
    EXPECT_FALSE(GlobalController::Instance()->ShowAOA());
    // Declared only now, so the requests above ran with no mediation at all. From here on the
    // request does reach the fake, which has no ready ad and so leaves the reward alone.
    MediationScope m;
    GlobalController::Instance()->ShowRewardedVideo([&] { rewarded = true; }, "UnlockNewLevel");
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(m.fake.calls, std::vector<std::string>{"ShowRewarded UnlockNewLevel"});
}

// Going to the background makes no offer; coming back makes exactly one. The count is written
// after Start, so 4 is what the store holds at the moment of return.
TEST_F(GlobalControllerTest, ReturnToForegroundReadsStartCountAndOffersAppOpen) {
    MediationScope m;
    Start();
    engine::Prefs().SetInt("AppOpenCount", 4);
    services->NotifyPause(true);
    EXPECT_TRUE(m.fake.calls.empty());
    services->NotifyPause(false);
    EXPECT_EQ(m.fake.calls, std::vector<std::string>{"ShowAOA"});
}

// ---------------------------------------------------------------- item catalogue

using AssetControllerTest = ServicesFixture;

// Start runs this on the asset controller. IDs equal list positions, and items and sprites are
// added in step, so an ID can index both lists.
void Skins(game::AssetController& a) {
    for (int i = 0; i < 5; ++i) {
        auto item = std::make_shared<game::ShopItemData>();
        item->ID = i;
        item->UCTotal = 2;
        a.ListSkinItemData.push_back(item);
        a.ListSkinSprites.push_back("skin" + std::to_string(i));
    }
    // Item 1 opens by level. Its UCTotal of 5 differs from its LevelLimit of 3, so the test can
    // tell which one decides: it is still locked at level 4 and open at level 5.
    a.ListSkinItemData[1]->UnlockBy = game::UnlockConditions::Level;
    a.ListSkinItemData[1]->UCTotal = 5;
    a.ListSkinItemData[1]->LevelLimit = 3;
}

// The second argument is the new progress itself, not an amount to add: 2 followed by 1 stays 2.
// ListItemsToUnlock ends with one entry, so neither the lower value nor the unknown ID adds
// another.
TEST_F(AssetControllerTest, ProgressNeverGoesDownAndSavesWhenAsked) {
    Start(Skins);
    auto& a = *game::AssetController::Instance();
    a.UpdateSkinItemUC(3, 2, true);
    EXPECT_EQ(Data().Data.SkinUnlockProgress[3], 2);
    EXPECT_NE(engine::Prefs().GetString("com.quiv.game.gamedata").find("\"SkinUnlockProgress\":[0,0,0,2,0]"), std::string::npos);
    a.UpdateSkinItemUC(3, 1, true);
    EXPECT_EQ(a.SkinItems.at(3)->UCCurrent(), 2);
    a.UpdateSkinItemUC(42, 9, true);  // no such item: nothing
    EXPECT_EQ(a.ListItemsToUnlock.size(), 1u);
}

TEST_F(AssetControllerTest, LevelItemFollowsTheSavedLevelAndClaimAndUnlock) {
    Start(Skins);
    auto& a = *game::AssetController::Instance();
    // Only the level in the record is changed and no update is called, so IsUnlocked has to work
    // from the current data each time.
    Data().Data.LevelIndex = 4;
    EXPECT_FALSE(a.SkinItems.at(1)->IsUnlocked());
    Data().Data.LevelIndex = 5;
    EXPECT_TRUE(a.SkinItems.at(1)->IsUnlocked());
    a.ClaimSkinID(2);  // locked
    EXPECT_EQ(Data().Data.SkinIDs, std::vector<int>{0});
    // Unlocking raises the progress to the item's UCTotal of 2 and selects the skin, but ownership
    // in SkinIDs comes only from a claim. Claiming twice enters the ID twice, so readers of that
    // list must expect repeats.
    a.UnlockSkin(4);
    EXPECT_EQ(Data().Data.SkinUnlockProgress[4], 2);
    EXPECT_EQ(Data().Data.SkinID, 4);
    EXPECT_EQ(Data().Data.SkinIDs, std::vector<int>{0}) << "unlocking does not claim";
    a.ClaimSkinID(4);
    a.ClaimSkinID(4);
    EXPECT_EQ(Data().Data.SkinIDs, (std::vector<int>{0, 4, 4}));
    // The new item takes the next ID, 5, and the last sprite is repeated for it, which keeps the
    // sprite list as long as the item list.
    a.AddSkin();
    EXPECT_EQ(a.ListSkinItemData.back()->ID, 5);
    EXPECT_EQ(a.ListSkinSprites.size(), 6u);
    EXPECT_EQ(a.ListSkinSprites[5], a.ListSkinSprites[4]);
}

// The items cover three situations: coming soon, a level not reached and progress still at 0. The
// testing mode has to override them all.
TEST_F(AssetControllerTest, ForTestingUnlocksEverything) {
    Start([](game::AssetController& a) {
        Skins(a);
        a.ListSkinItemData[0]->UnlockBy = game::UnlockConditions::ComingSoon;
    }, true);
    for (auto& [id, item] : game::AssetController::Instance()->SkinItems) EXPECT_TRUE(item->IsUnlocked()) << id;
}

}  // namespace
