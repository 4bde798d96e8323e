// The direct network's native ad in the win panel: handed to the view as soon as it loads, while the panel is
// still hidden, and counted as an impression only once the panel shows it.
#include "tests/game/ads/AdsRun.h"

#include "game/ads/NativeAdsObject.h"
#include "game/stage/StageController.h"

namespace {
using Native = engine::sdk::AdNetwork;

class NativeAdTest : public adstest::AdsRun {
protected:
    int Impressions() { return Direct().CountsOf(Native::Native).impressions; }
    game::NativeAdsObject* WinPanelView() {
        for (auto* v : E().FindAllByType<game::NativeAdsObject>())
            if (v->GetObject().Parent() && v->GetObject().Parent()->Name() == "ResultWin") return v;
        return nullptr;
    }
};

TEST_F(NativeAdTest, TheImpressionIsCountedWhenTheWinPanelShowsTheAdNotWhenTheHiddenViewGetsIt) {
    Start(R"({"mediation": {"formats": {"appOpen": {"fill": 0}, "banner": {"fill": 0}, "mrec": {"fill": 0}}},
              "direct": {"formats": {"appOpen": {"fill": 0}, "native": {"latency": 0.2}}},
              "analytics": {"fetch": {"outcome": "none"}}, "attribution": {}})");
    ToHome();
    Wait(2);
    game::NativeAdsObject* view = WinPanelView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->image && !view->image->Texture.empty()) << "the loaded ad is in the hidden panel's view";
    EXPECT_EQ(Impressions(), 0) << "nobody has seen it yet";

    StartTheme(0);
    Wait(10);
    EXPECT_EQ(Impressions(), 0) << "a whole stage later, still hidden";
    game::StageController::Instance()->End(true);
    ASSERT_TRUE(WaitFor([&] { return Impressions() == 1; }, 5)) << "the win panel shows it";
    Wait(5);
    EXPECT_EQ(Impressions(), 1) << "one impression per ad";
}

}  // namespace
