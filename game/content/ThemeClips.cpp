/*
 * Turns a theme's entries into a list of files, the files into clips keyed by path, and the clips
 * into beat verses. The path string links the three steps, so it must stay unchanged from listing
 * to attaching. Combo bonuses are decoded in the same pass, but AttachClips fills in verses only.
 */
#include "game/content/ThemeClips.h"

#include <set>

#include "engine/audio/AudioSource.h"

namespace game {

std::vector<ClipWork> ClipsToDecode(const ThemeBeat& theme) {
    std::vector<ClipWork> work;
    std::set<std::string> seen;
    for (size_t b = 0; b < theme.Beats.size(); ++b) {
        const BeatItemData& beat = theme.Beats[b];
        if (beat.LeftOut) continue;
        for (int v = 0; v < beat.VerseCount(); ++v) {
            const ClipRef verse = beat.Verse(v);
            // The insert comes last so that a verse already holding data does not mark its path as
            // seen; another beat lacking that file still queues it.
            if (verse.Data || verse.Path.empty() || !seen.insert(verse.Path).second) continue;
            // The beat number counts from 0 and includes left-out beats, while verses count from
            // 1.
            work.push_back({"theme \"" + theme.Name + "\" beat " + std::to_string(b) + " (\"" + beat.Name + "\") verse " +
                                std::to_string(v + 1),
                            verse.Path});
        }
    }
    for (const ComboData& combo : theme.Combos) {
        if (combo.Bonus || combo.BonusPath.empty() || !seen.insert(combo.BonusPath).second) continue;
        work.push_back({"theme \"" + theme.Name + "\" combo \"" + combo.Name + "\" bonus", combo.BonusPath});
    }
    return work;
}

ThemeClips DecodeClips(const std::vector<ClipWork>& work) {
    ThemeClips out;
    for (const ClipWork& w : work) {
        auto clip = engine::LoadClip(w.Path);
        if (!clip) {
            out.Error = w.Label + ": file " + w.Path + " cannot be decoded";
            out.File = w.Path;
            out.byPath.clear();  // all or nothing: a stage never opens half-built
            return out;
        }
        out.byPath.emplace(w.Path, std::move(clip));
    }
    return out;
}

void AttachClips(BeatItemData& beat, const ThemeClips& clips) {
    // Only grows the list, so clips already present keep their slots; a path without a decoded
    // clip leaves its slot as it was.
    if (beat.Verses.size() < beat.VersePaths.size()) beat.Verses.resize(beat.VersePaths.size());
    for (size_t v = 0; v < beat.VersePaths.size(); ++v) {
        if (beat.Verses[v]) continue;
        auto it = clips.byPath.find(beat.VersePaths[v]);
        if (it != clips.byPath.end()) beat.Verses[v] = it->second;
    }
}

}  // namespace game
