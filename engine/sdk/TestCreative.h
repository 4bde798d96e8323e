// TestCreative: the test ads the stand-ins draw on the overlay canvas of
// StandInHost, each clearly labelled "Test ad".
//
//  - Full screen (interstitial, app-open, rewarded): an opaque page over the
//    whole game that takes every touch. The close control ("Close") shows
//    after `closeAfter` seconds; a rewarded video shows it at once and counts
//    down to its reward, granted only when the count reaches its end.
//  - Strips (banner, medium rectangle): a panel of a fixed size at the bottom
//    centre of the screen, above the game but leaving the rest of it usable.
//
// Times are on the stand-ins' clock (unscaled). Main thread only.
//
//   auto* ad = ShowFullScreen({.name = "Interstitial", .format = "Interstitial", .closeAfter = 5,
//                              .onClose = [] { ... }});
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Label;
}

namespace engine::sdk {

// A touch target of a creative (its close control, the ad body).
class AdControl : public Component, public PointerClickHandler {
    QUIV_COMPONENT(AdControl)
public:
    std::function<void()> onClick;
    void OnPointerClick(const PointerEventData&) override {
        if (onClick) onClick();
    }
};

struct FullScreenLook {
    std::string name;          // the creative's object under "AdOverlay"
    std::string format;        // shown under the title: "Interstitial", "Rewarded video", ...
    std::string network;       // shown too
    double closeAfter = 5;     // seconds before the close control shows
    double rewardAfter = -1;   // rewarded: seconds to the reward; below 0: no reward
    std::function<void()> onClose, onReward, onClick;
};

class TestCreative : public Component {
    QUIV_COMPONENT(TestCreative)
public:
    double shownAt = 0;
    double closeAfter = 5;
    double rewardAfter = -1;
    bool rewardGranted = false;
    bool closed = false;
    Ref<Object> close;
    Ref<Label> countdown;
    std::function<void()> onClose, onReward;

    bool IsFullScreen() const { return bool(close); }
    bool CloseShown() const;
    // Seconds until the close control shows (0 once it does).
    double CloseIn() const;
    // The close control was pressed: the creative goes away, then onClose runs.
    void Close();

    void ListFields(FieldVisitor& f) override;

protected:
    void OnFrame() override;
    void OnDestroyed() override;

private:
    friend TestCreative* ShowFullScreen(FullScreenLook look);
    bool holdsSound = false;  // this page muted the game's sound
};

// A full-screen test ad on the overlay (none without an engine).
TestCreative* ShowFullScreen(FullScreenLook look);
// A strip of `size` canvas units at the bottom centre, with a text under "Test ad".
Object* ShowStrip(const std::string& name, Vec2 size, const std::string& text, std::function<void()> onClick = {});
// Removes a creative shown before (none: nothing).
void Remove(Ref<Object>& creative);

}  // namespace engine::sdk
