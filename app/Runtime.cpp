#include "app/Runtime.h"

#include <cstdlib>  // setenv

#include "app/StopSignals.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/JackAudioOutput.h"
#include "engine/core/Calendar.h"
#include "engine/core/DataDir.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/sdk/ServiceSettings.h"
#include "game/layout/Game.h"
#include "game/services/Language.h"

namespace app {

// librsvg's pool (its filters, while sprites are rasterised) gets a few threads; Mesa's
// processor-drawn OpenGL (llvmpipe) none, as the window then draws with our own rasteriser
// (engine/gfx/Renderer.h) and only looks at it.
void SizeLibraryThreads() {
    setenv("RAYON_NUM_THREADS", "4", 0);
    setenv("LP_NUM_THREADS", "0", 0);
}

engine::AudioConfig::Device RealTimeAudioDevice(const Options& o) {
    if (o.audio) return *o.audio == "jack" ? engine::AudioConfig::Jack : engine::AudioConfig::Sdl;
    if (engine::JackAudioOutput::ServerRunning()) {
        engine::Log::Info("audio: a JACK server is running; playing through it (--audio sdl for the sound card)");
        return engine::AudioConfig::Jack;
    }
    return engine::AudioConfig::Sdl;
}

Runtime::Runtime(const Options& o, engine::EngineConfig config, engine::AudioConfig::Device audioDevice) : options(o) {
    engine::Log::SetVerbose(o.verbose);
    bool writable = true;
    dataDir = engine::ResolveDataDir(o.dataDir, &writable);
    if (dataDir) {
        // Two runs on one folder would each save over the other's progress.
        if (std::string holder; !folderLock.Acquire(*dataDir, holder)) {
            refusal = !folderLock.Problem().empty()
                          ? "the data folder " + *dataDir + " cannot be kept to this run: " + folderLock.Problem() +
                                "; remove it, or give this run its own --data-dir"
                          : "the data folder " + *dataDir + " is in use by " + holder +
                                " (another Quiv run); close that one first, or give this run its own --data-dir";
            dataDir.reset();
            return;
        }
    }
    engine::SetDataFolder(dataDir);
    if (dataDir) {
        if (writable) engine::Log::AttachFile(*dataDir + "/quiv.log");
        engine::Prefs().Load(*dataDir, writable);
    } else {
        engine::Log::Error("no usable data folder: preferences are kept in memory for this run only");
    }
    if (o.contentDir) engine::Resources::SetContentRoot(*o.contentDir);
    // After the store: the Settings' choice is in it.
    engine::Log::Info("language " + game::Language::Choose(o.language));
    // Content packs live beside the player's data (docs/content.md).
    engine::Resources::SetPacksRoot(dataDir ? *dataDir + "/packs" : std::string());
    engine::Rand().Reseed(o.seed ? *o.seed : engine::ClockSeed());
    engine::Log::Info("random seed " + std::to_string(engine::Rand().Seed()));
    if (o.region) engine::Calendar::SetRegionOverride(*o.region);
    // After the seed: the stand-ins draw their fills from it.
    engine::sdk::ConfigureServices(engine::sdk::LoadServiceSettings(dataDir), dataDir);
    if (o.today)
        if (const auto d = ParseDate(*o.today))  // noon of that day, all run long: only the date is read
            engine::Calendar::SetNowOverride(engine::DateTime{d->year, d->month, d->day, 12, 0, 0});

    engine::AudioConfig audioConfig;
    audioConfig.device = audioDevice;
    audioConfig.bufferFrames = o.audioBuffer;
    audioConfig.masterBus = true;  // what the player hears, recordings included, goes through the master bus
    audio = std::make_unique<engine::AudioSystem>(audioConfig);
    engine::SetCurrentAudio(audio.get());
    if (o.record && !audio->StartRecording(*o.record)) {
        refusal = "cannot record into " + *o.record + ": " + audio->RecordingFailure();
        return;
    }

    engine = std::make_unique<engine::Engine>(config);
    engine->SetScreenSize({float(o.screen.w), float(o.screen.h)});
    // The mix renders (offline) or records (device) what this frame's timed calls asked for.
    engine->AddSystem(engine::Engine::Phase::FrameEnd, [this] { audio->Update(engine->GetClock().UnscaledTime()); });
    // A stop signal ends whatever runs frames (a long `wait` too); the host then quits as `quit` does.
    engine->AddSystem(engine::Engine::Phase::FrameEnd, [this] {
        if (StopSignal()) engine->RequestQuit();
    });
    ui = std::make_unique<engine::UiSystem>(*engine);
    game::LaunchOptions launch;
    launch.forTesting = o.forTesting;
    launch.recordFormat = *engine::RecordFormatNamed(o.recordFormat);
    if (o.play) launch.playMix = *o.play;
    game::Register(*engine, launch);
}

Runtime::~Runtime() {
    Shutdown();
    ui.reset();
    engine.reset();
    if (engine::CurrentAudio() == audio.get()) engine::SetCurrentAudio(nullptr);
    audio.reset();
    engine::Log::DetachFile();
}

void Runtime::OpenFirstScreenSet() {
    if (options.start && !engine->HasScreenSet(*options.start))
        engine::Log::Error("--start: no screen set named \"" + *options.start + "\"; opening " + game::kFirstScreenSet);
    const bool chosen = options.start && engine->HasScreenSet(*options.start);
    engine->OpenScreenSetNow(chosen ? *options.start : std::string(game::kFirstScreenSet));
}

void Runtime::Shutdown() {
    if (shutDown || !engine) return;
    shutDown = true;
    if (audio && (audio->IsRecording() || options.record)) {
        const bool whole = audio->StopRecording();
        // A --record take that could not be written whole (a full disk) fails the run.
        if (options.record && !whole) failure = "the recording " + *options.record + " is not whole: " + audio->RecordingFailure();
    }
    if (engine::Prefs().HasFolder()) engine::Prefs().Save();
}

}  // namespace app
