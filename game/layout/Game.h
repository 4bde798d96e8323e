// The game's entry point for hosts: registers its screen sets and templates.
#pragma once
namespace engine { class Engine; }

namespace game {
// Registers "Splash" and "Game" (and templates) on an engine.
void Register(engine::Engine& engine);
// The screen set a run starts with.
inline constexpr const char* kFirstScreenSet = "Splash";
}  // namespace game
