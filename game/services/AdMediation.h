// AdMediation: what the ad facade forwards to. The mediation ad controller
// registers itself as the current one (kept by engine/core/Services.h, reset
// with the engine's for tests); until one exists every request does nothing
// (no interstitial, no banner, no reward, no app-open ad).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Services.h"

namespace game {

class AdMediation {
public:
    virtual ~AdMediation() = default;
    virtual void ShowInter() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowMREC() = 0;
    virtual void HideMREC() = 0;
    // The event is invoked when the network reports the reward as earned.
    virtual void ShowRewarded(std::shared_ptr<engine::Event<>> reward, const std::string& placement) = 0;
    // A rewarded video is loaded and would go on screen now. One that cannot tell says yes.
    virtual bool IsRewardedReady() const { return true; }
    // True when an app-open ad was put on screen; onClose then runs once when it closes.
    virtual bool ShowAOA(std::function<void()> onClose) = 0;

    static AdMediation* Current() { return engine::Services::Get<AdMediation>(); }
    static void SetCurrent(AdMediation* mediation) { engine::Services::Set(mediation); }
};

}  // namespace game
