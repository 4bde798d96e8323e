// Breathing: the idle motion of a still look (an empty slot, a waiting or a
// muted performer): its object swells a little taller and narrower and settles
// again, slowly, about the bottom edge of its rectangle, so the feet stay on
// the floor. On the game's clock: paused with it, and the same on every run.
//
//   auto& breath = still.AddComponent<game::Breathing>();
//   breath.Offset = 0.45f * index;   // a row of performers does not breathe as one
#pragma once
#include "engine/core/Engine.h"

namespace game {

class Breathing : public engine::Component {
    QUIV_COMPONENT(Breathing)
public:
    float Seconds = 3.2f;   // one breath, in and out
    float Depth = 0.03f;    // how much taller at the top of a breath (a third of that narrower)
    float Offset = 0;       // seconds into its breath at clock time 0

    // How far into a breath the look is now: 0 at rest, 1 at its fullest.
    float Amount() const { return amount; }

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnLateFrame() override;

private:
    float baseY = 0;  // the local height it stands at, at rest
    float amount = 0;
};

}  // namespace game
