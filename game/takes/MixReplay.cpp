#include "game/takes/MixReplay.h"

#include <optional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "game/services/GlobalController.h"
#include "game/services/ScreenEvents.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"
#include "game/stage/StageController.h"

namespace game {
namespace {
constexpr double kSlack = 1e-7;  // the same frame, whatever the last bits of its time (an offset adds rounding)
}  // namespace

std::vector<int> MixReplay::ResolveBeats(const MixFile& mix, const BeatCatalogueData& catalogue,
                                         std::vector<std::string>& missing) {
    std::vector<int> out;
    for (const MixBeat& b : mix.beats) {
        std::string why;
        const auto id = FindMixBeat(catalogue, b, mix.version, why);
        out.push_back(id ? *id : -1);
        if (!id) missing.push_back(MixBeatName(b, mix.version) + ": " + why + "; its drops are left out");
    }
    return out;
}

int MixReplay::ResolveTheme(const MixFile& mix, const BeatCatalogueData& catalogue) {
    for (size_t i = 0; i < catalogue.listThemeBeats.size(); ++i)
        if (catalogue.listThemeBeats[i].Name == mix.themeName) return int(i);
    return -1;
}

void MixReplay::Begin(MixFile m, std::vector<int> beatIds, double off) {
    mix = std::move(m);
    ids = std::move(beatIds);
    offset = off;
    next = 0;
    armed = true;
    waitingForStage = false;
}

void MixReplay::PlayOnStage(MixFile m, std::vector<int> beatIds) {
    mix = std::move(m);
    ids = std::move(beatIds);
    next = 0;
    armed = false;
    waitingForStage = true;
    stageAsked = false;
}

void MixReplay::StartAtTake(double now) {
    armed = true;
    next = 0;
    const double take = double(mix.recording.firstSample) / engine::AudioClip::kRate;
    // The stage as the take found it, at once: everything done on it before the take's first sample.
    while (next < mix.actions.size() && mix.actions[next].at.unscaled < take) Apply(mix.actions[next++]);
    if (mix.recording.clockTick >= 0 && conductor->IsPlaying()) {
        // Those beats started the clock now: its first tick stands for the one the take began in,
        // so every later action falls on the same side of the same tick, with the same verse.
        conductor->SetNextVerse(mix.recording.clockVerse);
        offset = now + BeatController::kFirstTickDelay - mix.recording.clockTick;
    } else {
        offset = now - take;  // no clock ran (or a version 1 take): it starts anew with the take's first action
    }
}

void MixReplay::ApplyDue(double now) {
    if (!armed || !conductor) return;
    Listen();
    // An action taken inside the tick waits for the tick (OnCycle).
    while (next < mix.actions.size() && !mix.actions[next].at.inTick && mix.actions[next].at.unscaled + offset <= now + kSlack)
        Apply(mix.actions[next++]);
}

void MixReplay::OnCycle() {
    if (!armed || !conductor) return;
    const double now = GetEngine().GetClock().UnscaledTime();
    // The tick of that frame: ticks are a period apart, so a frame's worth of slack cannot reach another.
    while (next < mix.actions.size() && mix.actions[next].at.inTick && mix.actions[next].at.unscaled + offset <= now + 1.0 / 60)
        Apply(mix.actions[next++]);
}

void MixReplay::Listen() {
    if (listened == conductor) return;
    if (BeatController* before = listened.Get()) before->onCycle.Remove(cycleListener);
    listened = conductor;
    engine::Ref<MixReplay> self = this;
    cycleListener = conductor->onCycle.Add([self] {
        if (self) self->OnCycle();
    });
}

void MixReplay::OnDestroyed() {
    if (BeatController* c = listened.Get()) c->onCycle.Remove(cycleListener);
}

void MixReplay::Apply(const StageAction& a) {
    // On the take's own clock, what the action sends untimed starts where the take's mixer applied it.
    engine::AudioSystem* audio = engine::CurrentAudio();
    std::optional<engine::UntimedAt> placed;
    if (atRecordedSamples && audio && a.at.applied >= 0) placed.emplace(*audio, a.at.applied);

    BeatController& c = *conductor;
    HumanItem* h = a.kind == StageActionKind::Reset ? nullptr : c.Performer(a.performer);
    if (a.kind != StageActionKind::Reset && !h) {
        engine::Log::Warning("mix replay: the theme has no performer " + std::to_string(a.performer + 1) + "; a " +
                             Name(a.kind) + " is left out");
        return;
    }
    switch (a.kind) {
        case StageActionKind::Drop: {
            const int id = a.beatId >= 0 && size_t(a.beatId) < ids.size() ? ids[size_t(a.beatId)] : -1;
            if (BeatItem* tile = id >= 0 ? c.TileById(id) : nullptr) c.Drop(*tile, *h);
            break;
        }
        case StageActionKind::BeatOff: c.TakeOff(*h); break;
        case StageActionKind::Mute:
            if (h->beat && h->beat->IsMuted() != a.on) c.ToggleMute(*h);
            break;
        case StageActionKind::Solo:
            if (h->beat && h->isPlaySingle != a.on) c.ToggleSolo(*h);
            break;
        case StageActionKind::Reset: c.ResetAll(); break;
    }
}

void MixReplay::OnFrame() {
    const engine::Clock& clock = GetEngine().GetClock();
    if (waitingForStage && conductor) {
        auto* flow = StageController::Instance();
        const int theme = mix.themeIndex;
        if (!stageAsked && flow && GlobalController::CurrentStage == StageScreen::Home) {
            flow->StartGame(theme);
            stageAsked = true;
            askedAtFrame = clock.FrameCount();
        }
        const StageSession& s = conductor->Session();
        // Once the stage shows (its loops decoded), over any panel the home screen had up.
        if (stageAsked && s.themeIndex == theme && s.setUp.frame >= askedAtFrame &&
            GlobalController::CurrentStage == StageScreen::InGame) {
            waitingForStage = false;
            if (auto* screens = ScreenEvents::Current()) screens->ReplayStarting();
            StartAtTake(clock.UnscaledTime());
            engine::Log::Info("replaying the mix from its take's first sample: " + std::to_string(mix.actions.size() - next) +
                              " actions in the take, " + std::to_string(next) + " before it");
        }
    }
    ApplyDue(clock.UnscaledTime());
}

void MixReplay::ListFields(engine::FieldVisitor& f) {
    f.Ref("conductor", conductor);
    f.Ref("listened", listened);
    f.Value("armed", armed);
    f.Value("waitingForStage", waitingForStage);
    f.Value("applied", next);
    f.Value("offset", offset);
    f.Value("actions", mix.actions.size());
    f.Value("done", Done());
}

}  // namespace game
