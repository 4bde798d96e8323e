// MixRecorder: the stage's "Record" control. A press starts recording the mix
// as heard into the player's music folder (Quiv/ under XDG_MUSIC_DIR, else
// ~/Music), named by theme and time, in the chosen format; the control then
// shows the running time, and the next press (or leaving the stage) stops it.
// Beside each recording it saves the session as a mix file (MixFile.h) of the
// same name, which renders again to the very same samples.
//
// The take runs through a master bus of its own from its first sample
// (AudioRecorder.h, ownBus), so what it holds depends only on the mix from
// there on. Effect sounds heard while it runs (a button's click) are logged
// in the mix file too, each action and sound with the sample the mixer applied
// it at (a device renders ahead of the frames), so the take renders to the sample. The file is encoded on a writer thread, never on the
// audio thread, and streams to disk: memory stays flat however long the take.
//
// While the take runs its mix file is rewritten (atomically) every few seconds
// marked unfinished, and the take's header is kept readable (AudioRecorder.h),
// so a crash or a kill leaves a playable take and a mix file that renders what
// it holds. A take that cannot be written (a full disk, a read-only or blocked
// folder) stops there: the control says so in words ("Not recorded", "disk
// full") until the next press, and the file is not named as the last recording.
//
// Layout: the "Record" button in the stage (StageLayout.cpp) with a Label.
//
//   recorder.Toggle();   // the Record control
#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioRecorder.h"
#include "engine/core/Engine.h"
#include "engine/ui/Label.h"
#include "game/services/Singleton.h"
#include "game/services/SoundController.h"
#include "game/takes/MixFile.h"

namespace game {

class BeatController;

class MixRecorder : public Singleton<MixRecorder> {
    QUIV_COMPONENT(MixRecorder)
public:
    // ----- set in the layout -----
    engine::Ref<BeatController> conductor;
    engine::Ref<engine::Label> label;  // "Record", or the running time while recording
    // ----- set by the game from the command line -----
    engine::RecordFormat Format = engine::RecordFormat::Flac;
    std::string Folder;  // where takes go; "": Quiv/ in the music folder

    void Toggle();
    bool Start();  // false (logged) when nothing could be started
    void Stop();   // closes the take and saves its mix file; nothing when none runs
    bool IsRecording() const { return recording; }
    double Seconds() const;  // running time of the take
    const std::string& LastRecording() const { return lastRecording; }
    const std::string& LastMix() const { return lastMix; }
    // Why the last take failed, in words ("disk full", shown translated); "" when it did not.
    const std::string& Failure() const { return failure; }
    static constexpr double kMixSaveSeconds = 5.0;  // how often a running take's mix file is rewritten
    // The short reason a control shows for a system error number.
    static std::string ReasonInWords(int code);
    // "0:07", "12:34", "1:02:03"
    static std::string RunningTime(double seconds);
    // Where takes go when Folder is empty; "" when not even the home folder is known.
    static std::string DefaultFolder();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnLateFrame() override;
    void OnDestroyed() override;

private:
    void ShowLabel();
    void Failed(int code, const std::string& detail);
    MixFile CurrentMix(int64_t first, int64_t frames, bool finished);
    bool SaveMix(const MixFile& mix, std::string& savedTo);
    bool recording = false;
    std::string failure;
    double lastMixSave = 0;
    std::string takePath, lastRecording, lastMix;
    double takeClockTick = -1;  // the stage's clock when the take began (MixRecording)
    int takeClockVerse = 0;
    std::vector<MixSound> sounds;
    void ListenToEffects();
    void NoteApplied();  // the sounds' applied samples, as the mixer reports them
    engine::Ref<SoundController> listenedTo;
    int stopListener = -1;
    std::string shown;
};

}  // namespace game
