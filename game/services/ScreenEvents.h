// ScreenEvents: what the rooms below the screens report to them. The stage
// flow, the replay, the ad controllers and the ad facade never call a screen:
// they say what happened, and the screens controller (ui/GameUIController), the one
// listener, decides what to show. It registers itself while it lives (kept by
// engine/core/Services.h, reset with the engine's for tests); with none, as in
// a run without the main screen set, a report reaches no one, and a caller
// that waits for an answer decides what to do without one.
//
// Two reports wait for the screens: a screen change runs once the cover hides
// it, and an interstitial goes up once its countdown is over.
//
//   if (auto* screens = ScreenEvents::Current()) screens->LevelEnded(win);
#pragma once
#include <functional>
#include <string>

#include "engine/core/Services.h"

namespace game {

class ScreenEvents {
public:
    virtual ~ScreenEvents() = default;
    // GlobalController::CurrentStage changed (home, stage): show its screen.
    virtual void StageScreenChanged() = 0;
    // The stage flow changes screens: `change` runs once the change is hidden.
    virtual void ScreenChangeComing(std::function<void()> change) = 0;
    // A theme's stage did not open: `file` could not be decoded.
    virtual void ThemeFailed(const std::string& file) = 0;
    virtual void LevelWon() = 0;               // the moment of the win (its sound plays)
    virtual void LevelEnded(bool win) = 0;     // the results follow
    // An interstitial is due: `show` puts it up when the player has been told.
    virtual void InterstitialComing(std::function<void()> show) = 0;
    virtual void MrecShown() = 0;              // a medium-rectangle ad is up and wants its frame
    virtual void ReplayStarting() = 0;         // a take's replay starts on the stage: nothing may cover it

    static ScreenEvents* Current() { return engine::Services::Get<ScreenEvents>(); }
    static void SetCurrent(ScreenEvents* screens) { engine::Services::Set(screens); }
};

}  // namespace game
