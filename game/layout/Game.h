// The game's entry point for hosts: registers its screen sets and templates.
#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioRecorder.h"
namespace engine { class Engine; }

namespace game {
// What the host was asked for that the game itself reads.
struct LaunchOptions {
    bool forTesting = false;  // the developer switch
    engine::RecordFormat recordFormat = engine::RecordFormat::Flac;  // what the stage's "Record" writes
    std::string playMix;      // a mix file to replay on the stage once the game is up ("" for none)
};
// Registers "Splash" and "Game" (and templates) on an engine.
void Register(engine::Engine& engine, const LaunchOptions& options = {});
// The catalogue the main screen set plays (loaded on first use when it has not been yet).
std::shared_ptr<const struct BeatCatalogueData> CurrentCatalogue();
// The screen set a run starts with.
inline constexpr const char* kFirstScreenSet = "Splash";
}  // namespace game
