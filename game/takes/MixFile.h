// MixFile: a recorded mix as a small JSON file (".quivmix", docs/mix-format.md):
// which theme of which catalogue, the beats it used (by their stable catalogue
// ID, theme and name), the clock it ran on, every action of the stage session with
// its moment (StageSession.h), the effect sounds heard while it was recorded,
// and the recording it belongs to. The stage writes one beside each recording;
// `quiv-author render` renders it again to the sample and `quiv --play` replays it.
//
// A mix file is outside input: Read checks every member and says what is wrong
// with which entry, naming the file. Nothing it holds is ever run or used as a
// path outside the content folder.
//
//   game::MixFile mix;
//   std::string error;
//   if (!game::ReadMixFile("take.quivmix", mix, error)) Log::Error(error);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/content/BeatCatalogue.h"
#include "game/stage/StageSession.h"

namespace game {

// 2: each beat by its own ID, theme and name. 1 (read still): by the ID, listed under the
// theme and name of the beat at *place* ID in the catalogue, which is another beat once IDs
// and places differ.
inline constexpr int kMixFileVersion = 2;
inline constexpr const char* kMixFileExtension = ".quivmix";

// A beat as the mix names it: enough to find it again when the catalogue has grown.
struct MixBeat {
    std::string theme;     // the theme's short name ("pop")
    std::string name;      // the beat's name in it ("bass")
    int id = -1;           // its catalogue ID (BeatId) when recorded
};

// An effect sound heard during the recording (a button's click), by content path.
struct MixSound {
    std::string clip;
    float volume = 1, pitch = 1;
    int source = 0;  // which of the sound service's effect sources (a new sound there cuts the one before)
    StageMoment at;
};

struct MixRecording {
    std::string file;         // the sound file's name, beside the mix file
    std::string format = "wav";  // "wav", "flac", "ogg"
    int64_t firstSample = 0;  // output sample it starts at
    int64_t frames = 0;       // samples of the mix it holds (its bus's delay follows)
    // The stage's clock when the take began, if it ran: its latest tick's unscaled due time (or its
    // first one's, still to come) and that tick's verse. A replay starts the clock there.
    double clockTick = -1;
    int clockVerse = 0;
    // False in the file the recorder rewrites while the take runs: a take that was killed has it so,
    // its frames those recorded by the last rewrite (written only when false).
    bool finished = true;
};

struct MixFile {
    int version = kMixFileVersion;
    std::string themeName, themeTitle;
    int themeIndex = 0;
    int catalogueThemes = 0, catalogueBeats = 0;  // the catalogue's size when recorded
    bool virtualClock = true;  // headless: frames exactly 1/frameRate apart
    int frameRate = 60;
    int latencyFrames = 0;     // the audio's L for the run
    StageMoment setUp;
    MixRecording recording;
    std::vector<MixBeat> beats;           // the beats the actions name (Drop's beatId is an index here)
    std::vector<StageAction> actions;     // beatId: an index into beats
    std::vector<MixSound> sounds;
};

// The mix of a stage session: its actions, the beats they name (looked up in
// `catalogue`), the clock and the recording. Actions with a beat the catalogue
// does not have are left out.
MixFile MakeMixFile(const StageSession& session, const std::vector<ThemeBeat>& themes);

std::string MixFileText(const MixFile& mix);  // pretty JSON
// False with `error` naming the file and the problem; `mix` is then unspecified.
bool ReadMixFile(const std::string& path, MixFile& mix, std::string& error);
bool ParseMixFile(const std::string& text, const std::string& name, MixFile& mix, std::string& error);

// The catalogue ID now of a beat of a mix of `version`; none (with `why`) when it is gone.
// Version 2: a beat of that theme with that name, the one with that ID when several are.
// Version 1: the beat with that ID, as the stage played it (its theme and name are not its own).
std::optional<int> FindMixBeat(const BeatCatalogueData& catalogue, const MixBeat& beat, int version, std::string& why);
// How a message names a mix's beat: `"bass" of theme "pop"`, or for version 1 by its ID.
std::string MixBeatName(const MixBeat& beat, int version);

}  // namespace game
