#include "game/layout/Game.h"

#include "engine/core/Engine.h"
#include "game/layout/Sandbox.h"

namespace game {

// Placeholder sets until the stage is built: they give the hosts something to open.
void Register(engine::Engine& e, const LaunchOptions&) {
    e.RegisterScreenSet("Splash", [](engine::Engine& en) { en.CreateObject("Splash"); });
    e.RegisterScreenSet("Game", [](engine::Engine& en) { en.CreateObject("Game"); });
    e.RegisterScreenSet("Sandbox", BuildSandbox);
}

}  // namespace game
