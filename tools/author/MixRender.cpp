#include "tools/author/MixRender.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <chrono>
#include <set>
#include <thread>

#include "engine/audio/AudioRecorder.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MasterBus.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "game/layout/LayoutKit.h"
#include "game/layout/StageLayout.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatController.h"
#include "game/content/CatalogueLoader.h"
#include "game/takes/MixFile.h"
#include "game/takes/MixReplay.h"

namespace author {
namespace {

constexpr double kStep = 0.1;  // seconds between the frames the replay's clock visits away from any moment

// The frames the replay's clock visits: every recorded moment and the frame before it, and kStep
// apart in between, but never a frame strictly between a moment and the one before it.
std::vector<double> FrameTimes(const game::MixFile& mix, double end) {
    std::vector<std::pair<double, double>> gaps;  // (previous, moment)
    std::set<double> times;
    auto add = [&](const game::StageMoment& m) {
        times.insert(m.unscaled);
        if (m.previous < m.unscaled) {
            times.insert(m.previous);
            gaps.emplace_back(m.previous, m.unscaled);
        }
    };
    add(mix.setUp);
    for (const auto& a : mix.actions) add(a.at);
    for (const auto& s : mix.sounds) add(s.at);
    std::sort(gaps.begin(), gaps.end());
    const std::vector<double> moments(times.begin(), times.end());
    // A step that lands a hair from a recorded moment is that moment's frame: never two frames for one.
    auto nearMoment = [&](double t) {
        const auto it = std::lower_bound(moments.begin(), moments.end(), t);
        return (it != moments.end() && *it - t < 1e-7) || (it != moments.begin() && t - *(it - 1) < 1e-7);
    };
    // Between moments the frames may be sparse: a tick runs in the first frame at or after its due
    // time and its loops still start on their own sample (the audio renders only up to the frame
    // before), and nothing else the stage does then depends on the frames.
    const double step = kStep;
    const double start = mix.setUp.unscaled;
    size_t g = 0;
    for (long long k = 1;; ++k) {
        const double t = start + double(k) * step;
        if (t > end) break;
        while (g < gaps.size() && gaps[g].second <= t) ++g;
        bool inside = false;
        for (size_t j = g; j < gaps.size() && gaps[j].first < t; ++j)
            if (t > gaps[j].first && t < gaps[j].second) inside = true;
        if (!inside && !nearMoment(t)) times.insert(t);
    }
    std::vector<double> out(times.begin(), times.end());
    // Times before the set-up's own previous frame are never visited.
    out.erase(std::remove_if(out.begin(), out.end(), [&](double t) { return t < mix.setUp.previous; }), out.end());
    return out;
}

// Puts back the services it replaced (tests render in-process).
struct ServiceScope {
    engine::AudioSystem* audio = engine::CurrentAudio();
    ~ServiceScope() { engine::SetCurrentAudio(audio); }
};

}  // namespace

RenderReport RenderMix(const std::string& mixPath, const std::string& outPath, const std::function<void(double)>& progress) {
    RenderReport report;
    game::MixFile mix;
    if (!game::ReadMixFile(mixPath, mix, report.error)) return report;
    const auto format = engine::RecordFormatOfPath(outPath);
    if (!format) {
        report.error = outPath + ": the output wants the extension .wav, .flac or .ogg";
        return report;
    }
    const game::BeatCatalogueData catalogue = game::LoadCatalogue();
    const int theme = game::MixReplay::ResolveTheme(mix, catalogue);
    if (theme < 0) {
        report.error = mixPath + ": the catalogue has no theme \"" + mix.themeName + "\" any more";
        return report;
    }
    std::vector<int> ids = game::MixReplay::ResolveBeats(mix, catalogue, report.warnings);
    mix.themeIndex = theme;

    ServiceScope restore;
    engine::Services::ResetStatics();
    engine::AudioConfig audioConfig;
    audioConfig.device = engine::AudioConfig::Offline;
    audioConfig.latencyFrames = mix.latencyFrames;
    engine::AudioSystem audio(audioConfig);
    engine::SetCurrentAudio(&audio);

    const int64_t first = mix.recording.firstSample;
    const int64_t last = first + mix.recording.frames;
    // The bus and the encoder run on the recorder's writer thread, beside the rendering.
    engine::AudioRecorder out(true, true);
    if (!out.Start(outPath, {.format = *format, .ownBus = true, .whole = true})) {
        report.error = outPath + ": cannot be written";
        return report;
    }
    // The plain sum over the recording's samples, into the file through its own fresh bus.
    audio.SetRawTap([&](const float* stereo, int frames, int64_t at) {
        const int64_t from = std::max(at, first), to = std::min(at + frames, last);
        if (from < to) out.Write(stereo + 2 * (from - at), int(to - from), from);
    });

    const double end = double(last) / engine::AudioSystem::kRate;
    const std::vector<double> times = FrameTimes(mix, end);
    size_t nextTime = 0;
    engine::Engine e({.targetFrameRate = mix.frameRate, .virtualClock = false});
    e.SetClockStart(mix.setUp.previous, mix.setUp.previous + (mix.setUp.time - mix.setUp.unscaled));
    e.SetClockSource([&] { return nextTime < times.size() ? times[nextTime] : end; });
    e.AddSystem(engine::Engine::Phase::FrameEnd, [&] { audio.Update(e.GetClock().UnscaledTime()); });

    engine::Object& services = e.CreateObject("Services");
    services.AddComponent<game::DataController>();
    services.AddComponent<game::GlobalController>().ForTesting = true;  // nothing locked, no ads
    engine::Object& canvas = game::kit::CanvasWithCamera(e, "InGame");
    engine::Object& stage = game::BuildStage(e, canvas, catalogue);
    auto* conductor = stage.GetComponent<game::BeatController>();
    auto& replay = stage.AddComponent<game::MixReplay>();
    replay.conductor = conductor;
    replay.SetEnabled(false);  // applied below, before each frame's work, at the frame's exact time
    replay.atRecordedSamples = true;
    const size_t performers = size_t(theme) < conductor->listThemeHumans.size() ? conductor->listThemeHumans[size_t(theme)].Humans.size() : 0;
    for (const auto& a : mix.actions)
        if (a.kind != game::StageActionKind::Reset && size_t(a.performer) >= performers) {
            report.warnings.push_back("the theme has no performer " + std::to_string(a.performer + 1) + " any more; its actions are left out");
            break;
        }

    // Effect sounds as they were heard: on nine sources, as the sound service's, each started
    // the way it starts one, so a sound put on a source still ringing cuts it alike.
    engine::Object& effects = e.CreateObject("Effects");
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < 9; ++i) sources.push_back(&effects.AddComponent<engine::AudioSource>());
    size_t nextSound = 0;
    bool setUp = false;
    e.AddSystem(engine::Engine::Phase::BeforeFrame, [&] {
        const double now = e.GetClock().UnscaledTime();
        if (!setUp && now >= mix.setUp.unscaled) {
            setUp = true;
            conductor->SetUp(theme);
            // The stage opened once its loops were decoded, before anything was played on it.
            while (!conductor->ClipsReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (std::string error, file; !conductor->TakeClips(error, &file)) report.error = mixPath + ": " + error;
            replay.Begin(mix, ids, 0.0);
        }
        replay.ApplyDue(now);
        for (; nextSound < mix.sounds.size() && mix.sounds[nextSound].at.unscaled <= now + 1e-7; ++nextSound) {
            const game::MixSound& s = mix.sounds[nextSound];
            auto clip = engine::LoadClip(s.clip);
            if (!clip) {
                report.warnings.push_back("the sound " + s.clip + " cannot be played; it is left out");
                continue;
            }
            const engine::UntimedAt placed(audio, s.at.applied);  // where the take's mixer started it
            engine::AudioSource& source = *sources[size_t(s.source)];
            source.SetVolume(s.volume);
            source.SetClip(clip);
            source.SetLoop(false);
            source.SetPitch(s.pitch);
            source.Play();
        }
    });

    double lastShown = 0;
    for (; nextTime < times.size(); ++nextTime) {
        e.Step();
        if (progress && times[nextTime] - lastShown >= 10) {
            lastShown = times[nextTime];
            progress(std::clamp((times[nextTime] - mix.setUp.unscaled) / std::max(1e-9, end - mix.setUp.unscaled), 0.0, 1.0));
        }
    }
    if (!report.error.empty()) {
        out.Abandon();  // what was at outPath stays
        return report;
    }
    audio.RenderUntilFrame(last);
    audio.SetRawTap(nullptr);
    report.frames = out.FramesCaptured();
    // Only once the encoder has drained and the file reads back whole does it replace what was there.
    if (!out.Stop()) {
        report.error = "writing failed, nothing was replaced: " + out.Failure();
        return report;
    }
    // A command the audio could not take is a sound the take had and the render has not.
    if (const int64_t dropped = audio.Stats().droppedCommands; dropped > 0) {
        report.error = mixPath + ": " + std::to_string(dropped) + " player commands were dropped (more at once than the audio takes); " +
                       outPath + " is not the take and is removed";
        std::error_code ignored;
        std::filesystem::remove(outPath, ignored);
        return report;
    }
    report.seconds = double(report.frames) / engine::AudioSystem::kRate;
    report.ok = true;
    if (progress) progress(1.0);
    return report;
}

}  // namespace author
