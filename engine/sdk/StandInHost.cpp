#include "engine/sdk/StandInHost.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/sdk/AdNetwork.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/Mediation.h"
#include "engine/ui/Canvas.h"

namespace engine::sdk {
namespace {
std::atomic<double> lastNow{0};
thread_local bool onWorker = false;
std::atomic<int> soundHolds{0};
Ref<StandInHost> host;

void ApplyMute() {
    if (AudioSystem* audio = CurrentAudio()) audio->SetMasterMute(soundHolds.load() > 0);
}
}  // namespace

StandInHost* StandInHost::Find() { return host.Get(); }

StandInHost* StandInHost::Ensure() {
    if (onWorker) return host.Get();
    if (StandInHost* live = host.Get()) return live;
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    Object& root = e->CreateObject("AdOverlay");
    e->MarkSurvives(root);
    root.AddComponent<Canvas>().SortingOrder = kSortingOrder;
    host = &root.AddComponent<StandInHost>();
    return host.Get();
}

void StandInHost::OnFrame() {
    // The test pages are laid out for a portrait screen: one wider than 9:16 matches the
    // height, so a page and its close control stay whole in a landscape window.
    if (auto* canvas = GetObject().GetComponent<Canvas>()) {
        const Vec2 s = GetEngine().ScreenSize(), r = canvas->ReferenceResolution;
        // Cross-multiplying compares the aspect ratios without dividing: with a 1080 by 1920
        // reference, a 1920 by 1080 screen gives 3686400 against 1166400, so the height is
        // matched.
        canvas->MatchWidthOrHeight = s.x * r.y < s.y * r.x ? 0.0f : 1.0f;
    }
    const double now = GetEngine().GetClock().UnscaledTime();
    lastNow = now;
    Mediation::Get().Pump(now);
    AdNetwork::Get().Pump(now);
    Analytics::Get().Pump(now);
}

void StandInHost::OnDestroyed() {
    // A host that has been replaced must not clear the reference to its successor.
    if (host.Get() == this) host.Reset();
}

double Now() {
    if (!onWorker)
        if (Engine* e = Engine::CurrentOrNull()) return e->GetClock().UnscaledTime();
    return lastNow.load();
}

void RunOnWorker(const std::function<void()>& fn) {
    if (!fn) return;
    // Capturing fn by reference works because the join below outlasts every use of it.
    std::thread worker([&fn] {
        onWorker = true;
        fn();
    });
    worker.join();
}

bool OnWorkerThread() { return onWorker; }

void HoldGameSound(bool hold) {
    if (hold) ++soundHolds;
    else if (soundHolds.load() > 0) --soundHolds;
    ApplyMute();
}

int GameSoundHolds() { return soundHolds.load(); }

void ReleaseGameSound() {
    soundHolds = 0;
    ApplyMute();
}

}  // namespace engine::sdk
