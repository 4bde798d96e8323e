// The splash: start count, when the main set is let in (bar full or app-open ad closed), the loading text,
// the canvas match, and a layout whose bar would never report full.
#include "engine/core/Catalogue.h"
#include "engine/core/Services.h"
#include "tests/game/services/ServicesFixture.h"

#include <future>
#include <limits>
#include <optional>
#include <thread>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/services/AdMediation.h"
#include "game/ui/SplashController.h"
#include "game/widgets/UIProgress.h"
#include "tests/kit/Until.h"

namespace {
using game::GlobalController;

// App-open ads only: one is ready from `readyAt` on; the test closes it.
struct AppOpenMediation : game::AdMediation {
    engine::Engine* e = nullptr;
    std::optional<double> readyAt;
    int asks = 0;
    std::function<void()> onClose;
    void ShowInter() override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowMREC() override {}
    void HideMREC() override {}
    void ShowRewarded(std::shared_ptr<engine::Event<>>, const std::string&) override {}
    bool ShowAOA(std::function<void()> close) override {
        ++asks;
        if (!readyAt || e->GetClock().Time() < *readyAt || onClose) return false;
        onClose = std::move(close);
        return true;
    }
    void Close() {
        auto close = std::move(onClose);
        if (close) close();
    }
};

struct Layout {
    float loadTime = 6;
    bool bar = true;
    bool forTesting = false;
};

class SplashTest : public gametest::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        game::AdMediation::SetCurrent(&ads);
    }
    void TearDown() override {
        game::AdMediation::SetCurrent(nullptr);
        ServicesFixture::TearDown();
    }
    void StartSplash(Layout layout = {}, engine::Vec2 screen = {1080, 1920}) {
        services.reset();
        engine::Services::ResetStatics();
        services = std::make_unique<engine::Engine>(engine::EngineConfig{.virtualClock = !realClock});
        if (realClock) services->SetClockSource([this] { return clockNow; });
        ads.e = services.get();
        services->SetScreenSize(screen);
        services->RegisterScreenSet("Splash", [this, layout](engine::Engine& e) {
            engine::Object& root = e.CreateObject("Services");
            root.AddComponent<game::AssetController>();
            root.AddComponent<game::DataController>();
            root.AddComponent<GlobalController>().ForTesting = layout.forTesting;
            e.MarkSurvives(root);
            engine::Object& canvas = e.CreateObject("SplashCanvas");
            auto& scaler = canvas.AddComponent<engine::Canvas>();
            scaler.MatchWidthOrHeight = 0.5f;
            auto& splash = canvas.AddComponent<game::SplashController>();
            splash.loadTime = layout.loadTime;
            splash.canvasScalers = {&scaler};
            splash.loadTxt = &e.CreateObject("LoadingText", &canvas).AddComponent<engine::Label>();
            if (layout.bar) {
                engine::Object& bar = e.CreateObject("LoadingBar", &canvas);
                auto& progress = bar.AddComponent<game::UIProgress>();
                progress.fill = &e.CreateObject("Fill", &bar).AddComponent<engine::Image>();
                progress.fill->FillAmount = 0;  // empty at start, as the game's layout has it
                splash.loadingBar = &progress;
            }
            canvasScaler = &scaler;
            text = splash.loadTxt.Get();
        });
        services->RegisterScreenSet("Game", [](engine::Engine& e) { e.CreateObject("GameRoot"); }, gamePreparer);
        services->OpenScreenSetNow("Splash");
        services->Step();
    }
    bool MainSetShown() const { return services->ActiveScreenSet() == "Game"; }

    // A window's clock, moved by the test, and what the main set's loading does on its worker.
    bool realClock = false;
    double clockNow = 0;
    engine::Engine::Preparer gamePreparer;

    AppOpenMediation ads;
    engine::Canvas* canvasScaler = nullptr;
    engine::Label* text = nullptr;
};

TEST_F(SplashTest, WithoutAnAdTheMainSetComesWhenTheBarIsFull) {
    StartSplash();
    EXPECT_EQ(engine::Prefs().GetInt("AppOpenCount"), 1);
    EXPECT_EQ(GlobalController::StartSceneName, "Splash");
    services->AdvanceSeconds(5.9);
    EXPECT_FALSE(MainSetShown());
    EXPECT_GT(ads.asks, 300) << "asked every frame";
    services->AdvanceSeconds(0.2);
    EXPECT_TRUE(MainSetShown());
    EXPECT_NE(services->FindByPath("Services"), nullptr) << "the services live on";
}

TEST_F(SplashTest, AnAppOpenAdClosedEarlyLetsTheMainSetIn) {
    ads.readyAt = 2;
    StartSplash();
    services->AdvanceSeconds(2.5);
    const int asks = ads.asks;
    services->AdvanceSeconds(1.4);
    EXPECT_EQ(ads.asks, asks) << "no more asking once an ad is on screen";
    EXPECT_FALSE(MainSetShown());
    ads.Close();
    services->Step();
    EXPECT_TRUE(MainSetShown());
}

// The bar runs on its timer but shows no more than the main set has loaded: here half of it, until
// the worker finishes after the timer has ended.
TEST_F(SplashTest, TheBarNeverRunsAheadOfTheLoading) {
    std::promise<void> halfway, finish;
    std::shared_future<void> finished = finish.get_future().share();
    std::promise<void> ended;
    auto endedFuture = ended.get_future();
    realClock = true;
    gamePreparer = [&](const engine::ScreenSets::Report& report) {
        report(0.5f);
        halfway.set_value();
        finished.wait();
        report(1);
        ended.set_value();
    };
    StartSplash();
    halfway.get_future().wait();
    auto* bar = services->FindByType<game::UIProgress>();
    ASSERT_NE(bar, nullptr);
    auto runTo = [&](double t) {
        while (clockNow < t - 1e-9) {
            clockNow = std::min(t, clockNow + 1.0 / 60);
            services->Step();
        }
    };
    for (double t : {1.0, 2.0, 3.0}) {
        runTo(t);
        EXPECT_NEAR(bar->FillAmount(), t / 6, 0.02) << "at " << t << " s the timer is behind the loading ";
    }
    for (double t : {4.0, 6.5, 8.0}) {
        runTo(t);
        EXPECT_FLOAT_EQ(bar->FillAmount(), 0.5f) << "at " << t << " s the loading is behind";
        EXPECT_FALSE(MainSetShown());
    }
    finish.set_value();
    endedFuture.wait();
    runTo(8.1);
    // The preparer's thread returns just after its last report, and a loaded machine may run the
    // next frames before it has: the main set follows within a bounded number of frames.
    EXPECT_TRUE(kit::StepUntil([&] { return MainSetShown(); },
                               [&] {
                                   std::this_thread::yield();
                                   services->Step();
                               },
                               100000));
}

TEST_F(SplashTest, ForTestingFillsTheBarInATenthAndNeverShowsAnAd) {
    ads.readyAt = 0;
    StartSplash({.forTesting = true});
    services->AdvanceSeconds(0.2);
    EXPECT_TRUE(MainSetShown());
    EXPECT_EQ(ads.asks, 0) << "the facade's gate";
}

TEST_F(SplashTest, StartCountGrowsByOneAndNeverWraps) {
    struct Case { std::optional<int> stored; int after; } cases[] = {
        {std::nullopt, 1}, {4, 5}, {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
    for (const auto& c : cases) {
        engine::Prefs().DeleteKey("AppOpenCount");
        if (c.stored) engine::Prefs().SetInt("AppOpenCount", *c.stored);
        StartSplash();
        EXPECT_EQ(engine::Prefs().GetInt("AppOpenCount"), c.after);
        services->AdvanceSeconds(1);
        EXPECT_FALSE(MainSetShown()) << "activation held, the ad asked for: " << c.after;
        EXPECT_GT(ads.asks, 0);
        ads.asks = 0;
    }
}

// In Chinese the text reads exactly as first written; in English and Russian in their words.
TEST_F(SplashTest, LoadingTextCyclesEveryHalfSecond) {
    struct Language { const char* code; const char* texts[3]; } languages[] = {
        {"zh_CN", {"加载中.", "加载中..", "加载中..."}}, {"en", {"Loading.", "Loading..", "Loading..."}},
        {"ru", {"Загрузка.", "Загрузка..", "Загрузка..."}}};
    for (const auto& language : languages) {
        ASSERT_EQ(engine::Texts().UseFirst({language.code}), language.code);
        StartSplash();
        const double at[] = {0.1, 0.6, 1.1, 1.6, 2.1};
        const int step[] = {0, 1, 2, 0, 1};
        double now = 0;
        for (int i = 0; i < 5; ++i) {
            services->AdvanceSeconds(at[i] - now);
            now = at[i];
            EXPECT_EQ(text->Text, language.texts[step[i]]) << language.code << " at " << at[i];
        }
    }
    engine::Texts().UseFirst({});
}

TEST_F(SplashTest, CanvasMatchesWidthOnlyWhenNarrowerThanNineBySixteen) {
    struct Case { float w, h, match; } cases[] = {{1080, 2340, 0}, {1536, 2048, 1}, {1080, 1920, 1}};
    for (const auto& c : cases) {
        StartSplash({}, {c.w, c.h});
        EXPECT_EQ(canvasScaler->MatchWidthOrHeight, c.match) << c.w << "x" << c.h;
    }
}

// A bar told to fill in no time never reports full; without an ad the splash must still end.
TEST_F(SplashTest, ABarThatCannotReportFullStillLetsTheMainSetIn) {
    struct Case { Layout layout; double notBefore, by; } cases[] = {
        {{.loadTime = 0}, 0, 0.05},
        {{.loadTime = -1}, 0, 0.05},
        {{.loadTime = 2, .bar = false}, 1.9, 2.1},
    };
    for (const auto& c : cases) {
        StartSplash(c.layout);
        if (c.notBefore > 0) {
            services->AdvanceSeconds(c.notBefore);
            EXPECT_FALSE(MainSetShown()) << "loadTime " << c.layout.loadTime;
        }
        services->AdvanceSeconds(c.by - c.notBefore);
        EXPECT_TRUE(MainSetShown()) << "loadTime " << c.layout.loadTime << (c.layout.bar ? "" : ", no bar");
    }
}

}  // namespace
