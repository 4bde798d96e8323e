// The automation command `ads`: what each service stand-in has loaded and on
// screen, with its counters, and `ads close`, which presses the close control
// of the full-screen ad on screen.
#include <cmath>

#include "app/Automation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/sdk/AdNetwork.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/Attribution.h"
#include "engine/sdk/Mediation.h"
#include "engine/sdk/StandInHost.h"
#include "engine/sdk/TestCreative.h"

namespace app {
namespace {
using nlohmann::ordered_json;

// Walks the host's children in order and keeps the last match, so of two stacked full-screen ads
// the upper one is returned. Ads already closed or waiting to be destroyed are passed over, as
// they can still be among the children. Null means there is no host or no such ad. Use the pointer
// before running another frame, which may destroy the ad.
engine::sdk::TestCreative* FullScreenOnScreen() {
    engine::sdk::StandInHost* host = engine::sdk::StandInHost::Find();
    if (!host) return nullptr;
    engine::sdk::TestCreative* top = nullptr;
    for (auto& child : host->GetObject().Children())
        if (auto* c = child->GetComponent<engine::sdk::TestCreative>(); c && c->IsFullScreen() && !c->closed &&
                                                                         !child->IsPendingDestroy())
            top = c;  // the last one is drawn on top
    return top;
}
}  // namespace

void Automation::RegisterAds() {
    Register("ads", [this](const Args& args, ordered_json& a) -> std::string {
        if (args.words.size() == 1 && args.words[0] == "close") {
            auto* ad = FullScreenOnScreen();
            if (!ad) return "no full-screen ad is on screen";
            if (!ad->CloseShown()) {
                // Rounded up to a tenth, so a script that waits the stated time does not come too
                // early: 2.31 gives ceil(23.1) / 10 = 2.4, printed as "2.400000" and cut to
                // "2.40".
                const double in = std::ceil(ad->CloseIn() * 10) / 10;
                return "the close control of " + ad->GetObject().Name() + " shows in " + std::to_string(in).substr(0, 4) + " s";
            }
            auto rect = runtime.Engine().ScreenRectOf(*ad->close);
            if (!rect) return "the close control has no place on screen";
            // Taken before the tap, because Tap runs two frames and the ad may be gone after them;
            // nothing below touches the ad again.
            a["closed"] = ad->GetObject().Name();
            Tap(rect->Center());
            a["frame"] = runtime.Engine().GetClock().FrameCount();
            a["time"] = runtime.Engine().GetClock().Time();
            return {};
        }
        if (!args.words.empty()) return "ads wants nothing or \"close\"";
        a["mediation"] = engine::sdk::Mediation::Get().Report();
        a["direct"] = engine::sdk::AdNetwork::Get().Report();
        a["analytics"] = engine::sdk::Analytics::Get().Report();
        a["attribution"] = engine::sdk::Attribution::Get().Report();
        ordered_json shown = ordered_json::array();
        if (auto* host = engine::sdk::StandInHost::Find())
            for (auto& child : host->GetObject().Children())
                if (!child->IsPendingDestroy()) shown.push_back(child->Name());
        a["onScreen"] = shown;
        if (auto* ad = FullScreenOnScreen()) {
            ordered_json f;
            f["name"] = ad->GetObject().Name();
            f["closeShown"] = ad->CloseShown();
            f["closeIn"] = ad->CloseIn();
            // A negative rewardAfter leaves the field out, so a missing rewardGranted and a false
            // one are different answers.
            if (ad->rewardAfter >= 0) f["rewardGranted"] = ad->rewardGranted;
            a["fullScreen"] = f;
        } else {
            // An explicit null keeps the key in the answer, so a script need not test for it.
            a["fullScreen"] = nullptr;
        }
        a["gameSoundMuted"] = runtime.Audio().MasterMuted();
        return {};
    });
}

}  // namespace app
