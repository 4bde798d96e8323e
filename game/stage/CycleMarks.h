// CycleMarks: what makes the stage's cycle bar read as a cycle at every verse.
// The bar's fill fills during verse 0 and empties during verse 1, and from
// verse 2 on stays empty; over it a playhead crosses the bar once a period,
// the bar flashes at the turn of each cycle, and a row of verse marks under it
// lights the verse playing. All of it follows the conductor's last tick as
// heard (BeatController::HeardVerse, the clock less the heard delay) every
// frame and is hidden while no tick of the running clock has been heard.
//
// Layout (StageLayout.cpp), on the bar's object:
//   Progress (UIProgress, CycleMarks)
//     BarBack, BarFill     the bar itself
//     Flash                the turn's wash (alpha)
//     Playhead             crosses from -Width/2 to +Width/2
//     Verses / Verse_N     one mark per verse (the run's largest verse count)
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

namespace game {

class BeatController;

class CycleMarks : public engine::Component {
    QUIV_COMPONENT(CycleMarks)
public:
    static constexpr float kFlashSeconds = 0.3f;
    static constexpr float kVerseSpacing = 34;

    engine::Ref<BeatController> conductor;
    engine::Ref<engine::Object> playhead;
    engine::Ref<engine::Image> flash;
    engine::Ref<engine::Object> verses;            // parent of the marks
    std::vector<engine::Ref<engine::Image>> marks;  // enough for the most verses a theme has
    std::string MarkOn, MarkOff;
    float Width = 576;  // of the run across the bar, in its units

    // Places everything for the conductor's state now (done every frame).
    void Show();
    // Where the playhead stands, 0 (the cycle's start) to 1 (its end); -1 while hidden.
    float Phase() const { return phase; }

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnLateFrame() override { Show(); }

private:
    float phase = -1;
};

}  // namespace game
