#include "app/Runtime.h"

#include "engine/core/Calendar.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "game/layout/Game.h"

namespace app {

Runtime::Runtime(const Options& o, engine::EngineConfig config) : options(o) {
    engine::Log::SetVerbose(o.verbose);
    dataDir = engine::ResolveDataDir(o.dataDir);
    if (dataDir) {
        engine::Log::AttachFile(*dataDir + "/quiv.log");
        engine::Prefs().Load(*dataDir);
    } else {
        engine::Log::Error("no usable data folder: preferences are kept in memory for this run only");
    }
    if (o.contentDir) engine::Resources::SetContentRoot(*o.contentDir);
    engine::Rand().Reseed(o.seed ? *o.seed : engine::ClockSeed());
    engine::Log::Info("random seed " + std::to_string(engine::Rand().Seed()));
    if (o.region) engine::Calendar::SetRegionOverride(*o.region);

    engine = std::make_unique<engine::Engine>(config);
    engine->OnQuit = [this] { Shutdown(); };
    game::LaunchOptions launch;
    launch.forTesting = o.forTesting;
    game::Register(*engine, launch);
}

Runtime::~Runtime() {
    Shutdown();
    engine.reset();
    engine::Log::DetachFile();
}

void Runtime::OpenFirstScreenSet() { engine->OpenScreenSetNow(game::kFirstScreenSet); }

void Runtime::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    if (engine::Prefs().HasFolder()) engine::Prefs().Save();
}

}  // namespace app
