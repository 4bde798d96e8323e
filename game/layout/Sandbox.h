// "Sandbox": a screen set that shows every piece of the engine's UI at once —
// text in both scripts, a radial fill at a quarter, a toggle, a scroll view of
// buttons and a dancing skeleton. For developers and the drawing tests;
// open it with `quiv --start Sandbox`.
#pragma once
#include "engine/core/Engine.h"

namespace game {

// Counts presses of the Sandbox's buttons, for tests that press them for real.
class SandboxProbe : public engine::Component {
    QUIV_COMPONENT(SandboxProbe)
public:
    int Presses = 0;
    std::string LastPressed;
    void ListFields(engine::FieldVisitor& f) override {
        f.Value("Presses", Presses);
        f.Value("LastPressed", LastPressed);
    }
};

void BuildSandbox(engine::Engine& e);

}  // namespace game
