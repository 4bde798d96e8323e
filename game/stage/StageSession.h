// StageSession: what happened on the stage since its set-up, as the conductor
// logs it: every action a player took (by pointer, keyboard, automatic mode or
// a replayed mix), each with the moment it took effect. A mix file
// (MixFile.h) is this log with the recording it belongs to; replaying it
// (MixReplay.h) does the same actions at the same moments through the same
// conductor, so the mix sounds the same to the sample.
//
// A moment is a frame: its engine time (scaled and unscaled), the unscaled time
// of the frame before it (a replay must let no frame fall between the two, so
// the clock's ticks fall on the same side of the action), the output sample
// the mix had reached (where sounds started then begin), and the conductor's
// tick count, and the sample at which the mixer applied what it sent. An action taken inside the conductor's tick (automatic mode acts
// on the cycle's boundary, before the loops restart) is marked so, and a
// replay takes it there too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct StageMoment {
    long long frame = 0;        // engine frames since start
    double time = 0;            // scaled seconds
    double unscaled = 0;        // unscaled seconds (what the audio clock follows)
    double previous = 0;        // unscaled time of the frame before
    int64_t sample = 0;         // output samples rendered when it happened
    int tick = 0;               // clock ticks since the set-up
    bool inTick = false;        // taken inside the clock's tick, before its loops restart (automatic mode)
    // The output sample the mixer applied the untimed sounds of it at (a device renders ahead of
    // the frames: in a window up to a buffer after `sample`); -1 while not known.
    int64_t applied = -1;
    uint64_t stamp = 0;         // the audio stamp it was sent under (engine::AudioStamp); 0: none
};

enum class StageActionKind { Drop, BeatOff, Mute, Solo, Reset };
const char* Name(StageActionKind kind);  // "drop", "beatOff", "mute", "solo", "reset"

struct StageAction {
    StageActionKind kind = StageActionKind::Drop;
    int beatId = -1;     // Drop: the tile's catalogue ID
    int performer = -1;  // index among the theme's performers; -1 for Reset
    bool on = false;     // Mute: muted afterwards; Solo: soloed afterwards
    StageMoment at;
};

struct StageSession {
    int themeIndex = -1;  // -1: no stage set up yet
    StageMoment setUp;
    std::vector<StageAction> actions;
};

}  // namespace game
