// LandscapeArrangement: a landscape window (wider than tall) gets its own
// arrangement of the main screen set instead of the portrait canvas shrunk
// into its middle. The canvas takes a 1920 x 1080 reference; on the stage the
// performers stand on the left, on the floor of the theme's background (kept in
// its proportions across the canvas), between the loudspeakers, and the beat
// grid on the right; on the home screen the logo and the menu controls are on the left
// and the theme buttons on the right; dialogs taller than the canvas are
// scaled to fit it; the medium-rectangle ad's frame stands around the ad as
// the ad layer places it for the window's shape. Every piece's portrait place is kept when it is first
// moved and given back when the window turns portrait again, so portrait is
// exactly as built. It follows the window each frame (resizes, fullscreen).
//
// The places are a table in LandscapeArrangement.cpp, by path below the canvas.
//
//   canvasObject.AddComponent<game::LandscapeArrangement>();   // after the whole layout is built
#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace game {

class LandscapeArrangement : public engine::Component {
    QUIV_COMPONENT(LandscapeArrangement)
public:
    static constexpr engine::Vec2 kReference{1920, 1080};

    // Landscape when the screen is wider than tall.
    static bool IsLandscape(engine::Vec2 screen) { return screen.x > screen.y; }
    bool Landscape() const { return landscape; }
    // Arranges for the current screen now (also done every frame when the screen's shape changes).
    void Follow();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override { Follow(); }
    void OnFrame() override { Follow(); }

private:
    // A moved piece's portrait place, to give back.
    struct Portrait {
        engine::Vec2 anchorMin, anchorMax, pivot, sizeDelta;
        engine::Vec3 position, scale;
        bool fitEnabled = true;  // its fit-to-width component, off while landscape
    };
    void Arrange(bool toLandscape);
    // Keeps a piece's portrait place (once) before it is moved; its rectangle, none without one.
    engine::UIRect* Keep(engine::Object& o);
    // What follows the canvas's size while landscape: the two below.
    void FitToScreen();
    // The ad's frame around where the ad layer shows the ad for this window.
    void FitMrecFrame();
    // The stage's background across the canvas's width in its own proportions, its floor under the performers.
    void FitBackground();
    engine::Vec2 portraitReference{1080, 1920};
    bool landscape = false;
    bool arranged = false;
    engine::Vec2 framedScreen;
    std::vector<engine::Ref<engine::Object>> moved;  // in step with `portrait`
    std::vector<Portrait> portrait;
};

}  // namespace game
