#include "game/takes/MixRecorder.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "engine/core/Catalogue.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Calendar.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/UserDirs.h"
#include "game/services/SoundController.h"
#include "game/stage/BeatController.h"

namespace game {
namespace {

// A file name part from a theme's title: letters, digits, '-' and '_' only.
std::string FilePart(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (std::isalnum(c) || c == '-' || c == '_') out += char(c);
        else if (c == ' ' && !out.empty() && out.back() != '_') out += '_';
    return out.empty() ? "Mix" : out;
}

// A loaded clip's path inside the content folder (or the build's generated one); "" when outside both.
std::string ContentPathOf(const std::string& full) {
    for (const std::string* root : {&engine::Resources::ContentRoot(), &engine::Resources::GeneratedRoot()}) {
        if (root->empty()) continue;
        const std::string prefix = *root + (root->back() == '/' ? "" : "/");
        if (full.rfind(prefix, 0) == 0) return full.substr(prefix.size());
    }
    return {};
}

}  // namespace

std::string MixRecorder::DefaultFolder() {
    const std::string music = engine::MusicDir();
    return music.empty() ? std::string() : music + "/Quiv";
}

std::string MixRecorder::RunningTime(double seconds) {
    const long long s = seconds > 0 ? (long long)seconds : 0;
    char text[32];
    if (s >= 3600) std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

std::string MixRecorder::ReasonInWords(int code) {
    switch (code) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return engine::TrNoop("disk full");
        case EROFS: return engine::TrNoop("read-only folder");
        case EACCES:
        case EPERM: return engine::TrNoop("folder not writable");
        case ENOENT:
        case ENOTDIR:
        case EEXIST: return engine::TrNoop("folder blocked");
        default: return engine::TrNoop("cannot write");
    }
}

void MixRecorder::Failed(int code, const std::string& detail) {
    failure = ReasonInWords(code);
    engine::Log::Error("Record: not recorded (" + failure + "): " + detail);
    ShowLabel();
}

void MixRecorder::Toggle() {
    if (recording) Stop();
    else Start();
}

bool MixRecorder::Start() {
    if (recording) return true;
    failure.clear();
    engine::AudioSystem* audio = engine::CurrentAudio();
    if (!audio || !conductor) {
        engine::Log::Error("Record: no audio or no stage to record");
        return false;
    }
    if (audio->IsRecording()) {
        engine::Log::Warning("Record: another recording is running (" + audio->RecordingPath() + "); stop it first");
        return false;
    }
    const std::string folder = Folder.empty() ? DefaultFolder() : Folder;
    if (folder.empty()) {
        engine::Log::Error("Record: no music folder (neither XDG_MUSIC_DIR nor HOME is set)");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec && !std::filesystem::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        Failed(ec.value(), "cannot make the folder " + folder + ": " + ec.message());
        return false;
    }
    const auto& themes = conductor->listThemeBeats;
    const int t = conductor->Session().themeIndex;
    std::string theme = "Mix";
    if (t >= 0 && size_t(t) < themes.size())
        theme = FilePart(themes[size_t(t)].Title.empty() ? themes[size_t(t)].Name : themes[size_t(t)].Title);
    const engine::DateTime now = engine::Calendar::Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", now.Year, now.Month, now.Day, now.Hour,
                  now.Minute, now.Second);
    const std::string stem = folder + "/" + theme + "_" + stamp;
    const std::string ext = engine::RecordExtension(Format);
    // Two takes in one second, or files already there: never written over.
    std::string path;
    for (int n = 1;; ++n) {
        const std::string base = n == 1 ? stem : stem + "_" + std::to_string(n);
        path = base + ext;
        if (!std::filesystem::exists(path, ec) && !std::filesystem::exists(base + kMixFileExtension, ec)) break;
    }
    if (!audio->StartRecording(path, {.format = Format, .ownBus = true})) {
        Failed(audio->RecordingFailureCode(), audio->RecordingFailure());
        return false;
    }
    takePath = path;
    recording = true;
    takeClockTick = -1;
    takeClockVerse = 0;
    conductor->ClockAt(takeClockTick, takeClockVerse);
    if (stopListener < 0) {
        engine::Ref<MixRecorder> self = this;
        stopListener = conductor->onStopAll.Add([self] {
            if (self) self->Stop();
        });
    }
    engine::Log::Info("recording the mix into " + path);
    // From the start a kill leaves a mix file, marked unfinished, beside the take.
    std::string ignored;
    SaveMix(CurrentMix(audio->RecordingFirstFrame(), 0, false), ignored);
    lastMixSave = GetEngine().GetClock().UnscaledTime();
    ShowLabel();
    return true;
}

void MixRecorder::Stop() {
    if (!recording) return;
    recording = false;
    engine::AudioSystem* audio = engine::CurrentAudio();
    if (!audio) return;
    const int64_t first = audio->RecordingFirstFrame();
    const bool whole = audio->StopRecording();
    const int64_t frames = audio->RecordingFrames();
    if (!whole) {
        // The take is what could be written, and its mix file stays marked unfinished: neither is named.
        Failed(audio->RecordingFailureCode(), audio->RecordingFailure());
        return;
    }
    lastRecording = takePath;
    ShowLabel();
    if (!conductor) return;
    std::string saved;
    if (!SaveMix(CurrentMix(first, frames, true), saved)) return;
    lastMix = saved;
    engine::Log::Info("saved the recording " + takePath + " and its mix " + lastMix);
}

MixFile MixRecorder::CurrentMix(int64_t first, int64_t frames, bool finished) {
    engine::AudioSystem* audio = engine::CurrentAudio();
    conductor->NoteApplied();
    NoteApplied();
    MixFile mix = MakeMixFile(conductor->Session(), conductor->listThemeBeats);
    const engine::Clock& clock = GetEngine().GetClock();
    mix.virtualClock = clock.Virtual();
    mix.frameRate = clock.TargetFrameRate();
    mix.latencyFrames = audio ? audio->LatencyFrames() : 0;
    const std::filesystem::path take(takePath);
    mix.recording = {take.filename().string(), engine::RecordFormatName(Format), std::max<int64_t>(0, first), frames,
                     takeClockTick, takeClockVerse, finished};
    for (const MixSound& sound : sounds)
        if (sound.at.frame >= mix.setUp.frame) mix.sounds.push_back(sound);
    // What the mixer had not applied yet was in no block the take holds: it takes effect after the take's end.
    const int64_t end = std::max<int64_t>(0, first) + frames;
    for (StageAction& a : mix.actions)
        if (a.at.stamp != 0 && a.at.applied < 0) a.at.applied = end;
    for (MixSound& s : mix.sounds)
        if (s.at.stamp != 0 && s.at.applied < 0) s.at.applied = end;
    return mix;
}

bool MixRecorder::SaveMix(const MixFile& mix, std::string& savedTo) {
    std::filesystem::path mixPath = takePath;
    mixPath.replace_extension(kMixFileExtension);
    // The running take's rewrites never wait for the disk on this thread (a frame would); the last is synced.
    const engine::AtomicFile::WriteOptions options{.keepMode = false, .sync = mix.recording.finished};
    if (const auto saved = engine::AtomicFile::Write(mixPath.string(), MixFileText(mix), options); !saved) {
        engine::Log::Error("Record: the mix file was not saved: " + saved.error);
        return false;
    }
    savedTo = mixPath.string();
    return true;
}

double MixRecorder::Seconds() const {
    const engine::AudioSystem* audio = engine::CurrentAudio();
    return recording && audio ? double(audio->RecordingFrames()) / engine::AudioSystem::kRate : 0.0;
}

void MixRecorder::ShowLabel() {
    if (!label) return;
    const std::string text = recording         ? "\xE2\x97\x8F " + RunningTime(Seconds())  // ● 0:07
                             : failure.empty() ? engine::Tr("Record")
                                               : engine::Tr("Not recorded") + "\n<size=24>" + engine::Tr(failure) + "</size>";
    if (text == shown) return;
    shown = text;
    label->Text = text;
    label->Color = recording || !failure.empty() ? engine::Color{0.85f, 0.1f, 0.15f, 1} : engine::Color{0.13f, 0.10f, 0.22f, 1};
}

void MixRecorder::ListenToEffects() {
    auto* sound = SoundController::Instance();
    if (!sound || listenedTo.Get() == sound) return;
    listenedTo = sound;
    // Every effect since the stage's set-up: the Record control's own click sounds on the take's
    // first sample, before the take has begun, and a click may still ring when one starts.
    engine::Ref<MixRecorder> self = this;
    sound->OnEffect.Add([self](const std::shared_ptr<const engine::AudioClip>& clip, float pitch, float volume, int source) {
        if (!self || !clip || !self->conductor) return;
        const StageSession& session = self->conductor->Session();
        if (session.themeIndex < 0) return;
        auto& list = self->sounds;
        if (!list.empty() && list.front().at.frame < session.setUp.frame) list.clear();  // a new stage
        engine::AudioSystem* a = engine::CurrentAudio();
        const std::string where = a ? ContentPathOf(a->PathOf(*clip)) : std::string();
        if (where.empty()) return;  // not a content file: a replay could not find it
        list.push_back({where, volume, pitch, source, self->conductor->Now()});
    });
}

void MixRecorder::NoteApplied() {
    engine::AudioSystem* audio = engine::CurrentAudio();
    if (!audio) return;
    for (MixSound& s : sounds)
        if (s.at.stamp != 0 && s.at.applied < 0)
            if (const auto sample = audio->StampSample(s.at.stamp)) s.at.applied = *sample;
}

void MixRecorder::OnLateFrame() {
    NoteApplied();
    ListenToEffects();
    engine::AudioSystem* audio = engine::CurrentAudio();
    // Ended under the control: the writer gave up (the disk filled, the folder went), said on the
    // control, or the host stopped it.
    if (recording && audio && !audio->IsRecording()) Stop();
    if (recording && conductor && audio) {
        const double now = GetEngine().GetClock().UnscaledTime();
        if (now - lastMixSave >= kMixSaveSeconds) {
            lastMixSave = now;
            std::string ignored;
            SaveMix(CurrentMix(audio->RecordingFirstFrame(), audio->RecordingFrames(), false), ignored);
        }
    }
    ShowLabel();
}

void MixRecorder::OnDestroyed() {
    Stop();
    Singleton<MixRecorder>::OnDestroyed();
}

void MixRecorder::ListFields(engine::FieldVisitor& f) {
    f.Ref("conductor", conductor);
    f.Ref("label", label);
    f.Enum("Format", engine::RecordFormatName(Format));
    f.Value("Folder", Folder);
    f.Value("recording", recording);
    f.Value("seconds", Seconds());
    f.Value("lastRecording", lastRecording);
    f.Value("lastMix", lastMix);
    f.Value("failure", failure);
    f.Ref("listenedTo", listenedTo);
}

}  // namespace game
