// Runtime: one run of the game as the hosts set it up from the options:
// data folder, log file, preference store, random seed, region, content root,
// the engine with the game registered, and the clean shutdown (flush).
// A data folder another run holds (DataDirLock) is refused: the runtime is then
// not set up at all and Refusal() says why; the host prints it and exits 1.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/DataDir.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace app {

// Libraries that size their thread pools by the number of cores, whatever the work, get
// pools sized to it. Call first in main, before any library starts; a value the player set stays.
void SizeLibraryThreads();

// The sound output a real-time run asks for: --audio's choice; without one JACK when a JACK server
// answers, else SDL.
engine::AudioConfig::Device RealTimeAudioDevice(const Options& options);

class Runtime {
public:
    // Headless runs use the offline audio device; a window the SDL one.
    explicit Runtime(const Options& options, engine::EngineConfig config = {},
                     engine::AudioConfig::Device audioDevice = engine::AudioConfig::Offline);
    ~Runtime();  // flushes the preference store
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    engine::Engine& Engine() { return *engine; }
    engine::AudioSystem& Audio() { return *audio; }
    engine::UiSystem& Ui() { return *ui; }
    const Options& GetOptions() const { return options; }
    const std::optional<std::string>& DataDir() const { return dataDir; }
    const std::string& Refusal() const { return refusal; }  // "" when the run is set up

    void OpenFirstScreenSet();
    // Stops a --record take and flushes the preference store; safe to call more than once.
    void Shutdown();
    // After Shutdown: why the run failed though it ran ("" when it did not): a --record take not written whole.
    const std::string& Failure() const { return failure; }

private:
    Options options;
    engine::DataDirLock folderLock;
    std::string refusal, failure;
    std::optional<std::string> dataDir;
    std::unique_ptr<engine::AudioSystem> audio;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::UiSystem> ui;  // pointer events and screen rectangles, with or without drawing
    bool shutDown = false;
};

}  // namespace app
