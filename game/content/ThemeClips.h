// ThemeClips: one theme's loops, decoded when its stage opens.
//
// The game's catalogue holds every loop's path and length from the start but
// none of its samples. The conductor decodes the theme it sets up on a loader
// thread (engine/core/LoadTask.h) while the level-break cover comes up, hands
// the clips to its tiles once they are all there, and lets them go when the
// stage closes: memory holds one theme's loops, however many themes there are.
//
// A loop that fails to decode fails the whole theme (Error names the beat and
// the file, File the file alone), and the stage flow leaves the stage unopened.
//
//   auto work = game::ClipsToDecode(theme);                  // main thread
//   game::ThemeClips clips = game::DecodeClips(work);        // loader thread
//   game::AttachClips(tile.beat, clips);                     // main thread
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/content/BeatCatalogue.h"

namespace game {

struct ThemeClips {
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> byPath;
    std::string Error;  // empty when every loop decoded
    std::string File;   // the loop that failed
    bool Ok() const { return Error.empty(); }
};

// What a theme still has to decode: each verse file and combo bonus loop once, with the entry it belongs to.
struct ClipWork {
    std::string Label;  // e.g. theme "pop" beat 4 ("bass") verse 1
    std::string Path;
};
std::vector<ClipWork> ClipsToDecode(const ThemeBeat& theme);
// Decodes in order and stops at the first loop that fails. Any thread: clips load
// through the audio system's shared cache.
ThemeClips DecodeClips(const std::vector<ClipWork>& work);
// Gives the beat its decoded verses (those it lacks).
void AttachClips(BeatItemData& beat, const ThemeClips& clips);

}  // namespace game
