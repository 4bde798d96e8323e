/*
 * Works out beat IDs and verse lengths, and carries out the authoring steps that fill and trim a
 * theme. A beat's verses live in three parallel lists, so every change of their length here goes
 * through ResizeListVerses. Position IDs depend on how many beats come earlier, which is why
 * AddBeatsToTheme pins all IDs before it resizes a theme. ApplyAuthoringEdit runs the fill before
 * the trim, so the trim measures the beats just added.
 */
#include "game/content/BeatCatalogue.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"

namespace game {

void BeatItemData::SetAudio(const ClipRef& clip, int verseIndex) {
    if (clip.Empty()) return;
    if (verseIndex < 0) {
        engine::Log::Error("beat \"" + Name + "\": verse index " + std::to_string(verseIndex) + " is negative");
        return;
    }
    ResizeListVerses(verseIndex + 1);
    Verses[size_t(verseIndex)] = clip.Data;
    VersePaths[size_t(verseIndex)] = clip.Path;
    // A clip known only by its path stores 0, replacing any length held for this verse.
    VerseFrames[size_t(verseIndex)] = clip.Data ? clip.Data->Frames() : 0;
}

void BeatItemData::ResizeListVerses(int newSize) {
    if (newSize < 0) {
        engine::Log::Error("beat \"" + Name + "\": verse count " + std::to_string(newSize) + " is negative");
        return;
    }
    // One size for all three lists keeps an index pointing at the same verse in each.
    Verses.resize(size_t(newSize));
    VersePaths.resize(size_t(newSize));
    VerseFrames.resize(size_t(newSize));
}

void BeatItemData::SetAnimActive(const SkeletonRef& anim) {
    animActive = anim.Data;
    animActivePath = anim.Path;
}

ClipRef BeatItemData::Verse(int index) const {
    if (index < 0 || index >= VerseCount()) return {};
    // The range check above uses VersePaths, so Verses is checked separately in case it is
    // shorter.
    return {VersePaths[size_t(index)], size_t(index) < Verses.size() ? Verses[size_t(index)] : nullptr};
}

int64_t BeatItemData::VerseLength(int index) const {
    if (index < 0) return 0;
    const size_t i = size_t(index);
    // A decoded clip's own count wins over the stored one, which is used only when there is no
    // clip.
    if (i < Verses.size() && Verses[i]) return Verses[i]->Frames();
    return i < VerseFrames.size() ? VerseFrames[i] : 0;
}

int BeatsBefore(const std::vector<ThemeBeat>& themes, int theme) {
    if (theme < 0) return -1;
    int count = 0;
    // A theme past the end counts every beat: with themes of 3 and 4 beats, theme 1 gives 3 and
    // theme 5 gives 7.
    for (size_t t = 0; t < themes.size() && t < size_t(theme); ++t) count += int(themes[t].Beats.size());
    return count;
}

int BeatId(const std::vector<ThemeBeat>& themes, int theme, int index) {
    if (theme < 0 || size_t(theme) >= themes.size()) return -1;
    if (index < 0 || size_t(index) >= themes[size_t(theme)].Beats.size()) return -1;
    const int own = themes[size_t(theme)].Beats[size_t(index)].ID;
    // With themes of 3 and 4 beats, index 2 of theme 1 has position ID 3 + 2 = 5, unless the beat
    // carries its own, say 40.
    return own >= 0 ? own : BeatsBefore(themes, theme) + index;
}

// Looks at every ID instead of counting beats, because own IDs may leave gaps: IDs 0, 1 and 7 give
// 8. An empty catalogue gives 0.
int NextBeatId(const BeatCatalogueData& catalogue) {
    int next = 0;
    const auto& themes = catalogue.listThemeBeats;
    for (size_t t = 0; t < themes.size(); ++t)
        for (size_t i = 0; i < themes[t].Beats.size(); ++i) next = std::max(next, BeatId(themes, int(t), int(i)) + 1);
    return next;
}

void PinBeatIds(BeatCatalogueData& catalogue) {
    auto& themes = catalogue.listThemeBeats;
    // Order does not matter here: writing an ID changes no beat count, so later positions stay the
    // same. A second run changes nothing.
    for (size_t t = 0; t < themes.size(); ++t)
        for (size_t i = 0; i < themes[t].Beats.size(); ++i) themes[t].Beats[i].ID = BeatId(themes, int(t), int(i));
}

bool FillBeatsLock(const std::vector<ThemeBeat>& themes, std::vector<int>& beatsLock) {
    if (!beatsLock.empty()) return false;
    for (size_t t = 0; t < themes.size(); ++t)
        for (size_t i = 0; i < themes[t].Beats.size(); ++i)
            if (themes[t].Beats[i].IsVideo) beatsLock.push_back(BeatId(themes, int(t), int(i)));
    // Also true when no beat is a video. The list then stays empty, and the next call scans the
    // catalogue again.
    return true;
}

void MeasureBeat(const BeatItemData& beat, float& duration, int& maxVerseCount) {
    // A paths-only catalogue knows no lengths and leaves the period alone.
    if (const int64_t frames = beat.VerseLength(0); frames > 0) {
        // Dividing as double keeps the fraction of a second and loses no precision on long clips
        // before the result is narrowed.
        const float length = float(double(frames) / engine::AudioClip::kRate);
        if (length < duration) duration = length;
    }
    // Empty verse slots count too, since the size of the list is what is compared.
    if (int(beat.Verses.size()) > maxVerseCount) maxVerseCount = int(beat.Verses.size());
}

void MeasureBeat(const BeatItemData& beat, int64_t& periodFrames, int& maxVerseCount) {
    if (const int64_t frames = beat.VerseLength(0); frames > 0 && frames < periodFrames) periodFrames = frames;
    if (int(beat.Verses.size()) > maxVerseCount) maxVerseCount = int(beat.Verses.size());
}

bool AddBeatsToTheme(BeatCatalogueData& catalogue, const AuthoringSettings& settings) {
    const int themeIndex = settings.editorThemeIndex;
    if (themeIndex < 0) {
        engine::Log::Error("fill: theme index " + std::to_string(themeIndex) + " is negative");
        return false;
    }
    // Both checks come before anything grows, so a refused fill leaves the catalogue untouched.
    // The verse index matters only when audio is to be written.
    if (settings.isUpdateListAudios && settings.editorVerseIndex < 0) {
        engine::Log::Error("fill: verse index " + std::to_string(settings.editorVerseIndex) + " is negative");
        return false;
    }
    // Both lists grow together so that every theme index keeps its performers entry.
    while (catalogue.listThemeBeats.size() <= size_t(themeIndex)) catalogue.listThemeBeats.emplace_back();
    while (catalogue.listThemeHumans.size() < catalogue.listThemeBeats.size()) catalogue.listThemeHumans.emplace_back();

    // Pinned first: the beats this adds (or drops) move no other beat's ID.
    PinBeatIds(catalogue);
    std::vector<BeatItemData>& beats = catalogue.listThemeBeats[size_t(themeIndex)].Beats;
    const size_t before = beats.size();
    // Taken while the list still has its old size, so it lies above every ID in use, including
    // those of beats the resize may drop.
    int nextId = NextBeatId(catalogue);
    beats.resize(settings.listAudios.size());
    // Only added beats are numbered: growing from 3 to 5 with 12 as the next ID gives 12 and 13.
    // When the list shrinks or keeps its size, the loop does not run.
    for (size_t i = before; i < beats.size(); ++i) beats[i].ID = nextId++;
    // Returns an empty value past the end of a list. The list[0] inside decltype is never
    // evaluated, so an empty list is fine.
    auto at = [](const auto& list, size_t i) { return i < list.size() ? list[i] : std::decay_t<decltype(list[0])>{}; };
    for (size_t i = 0; i < settings.listAudios.size(); ++i) {
        BeatItemData& beat = beats[i];
        if (settings.isUpdateListSprites) beat.IconOn = at(settings.listSprites, i);
        if (settings.isUpdateListHumanIdle) beat.imgHumanIdle = at(settings.listSpriteHumanIdle, i);
        if (settings.isUpdateListHumanInActive) beat.imgHumanInActive = at(settings.listSpriteHumanInActive, i);
        if (settings.isUpdateListAnimHumanActive) beat.SetAnimActive(at(settings.listAnimHumanActive, i));
        // An empty clip leaves the beat's verses as they were, unlike the lists above, where an
        // empty value overwrites the field.
        if (settings.isUpdateListAudios) beat.SetAudio(settings.listAudios[i], settings.editorVerseIndex);
    }
    return true;
}

bool TrimThemeVerses(BeatCatalogueData& catalogue, const AuthoringSettings& settings, float& duration,
                     int& maxVerseCount) {
    const int themeIndex = settings.editorThemeIndex;
    if (themeIndex < 0 || size_t(themeIndex) >= catalogue.listThemeBeats.size()) {
        engine::Log::Error("trim: no theme " + std::to_string(themeIndex) + " in the catalogue (it has " +
                           std::to_string(catalogue.listThemeBeats.size()) + ")");
        return false;
    }
    std::vector<BeatItemData>& beats = catalogue.listThemeBeats[size_t(themeIndex)].Beats;
    // Measuring comes first, so duration and maxVerseCount may change even when nothing is trimmed
    // or the trim is refused below.
    for (const BeatItemData& beat : beats) MeasureBeat(beat, duration, maxVerseCount);
    // maxVerseCount includes the value the caller passed in. If it is 4, a limit of 4 changes
    // nothing and a limit of 2 goes on to the resize.
    if (settings.editorMaxVerseCount >= maxVerseCount || beats.empty()) return true;
    if (settings.editorMaxVerseCount < 1) {
        engine::Log::Error("trim: verse count " + std::to_string(settings.editorMaxVerseCount) +
                           " would leave beats without a first verse; nothing trimmed");
        return false;
    }
    // Every beat ends with exactly this many verses: at a limit of 2, a beat with 4 loses its last
    // two and a beat with 1 gains an empty one.
    for (BeatItemData& beat : beats) beat.ResizeListVerses(settings.editorMaxVerseCount);
    return true;
}

void ApplyAuthoringEdit(BeatCatalogueData& catalogue, AuthoringSettings& settings, float& duration,
                        int& maxVerseCount) {
    if (settings.addCurrentAudiosAndSpritesToBeats) {
        // Cleared before the step runs, so a fill that is refused is not tried again on the next
        // edit. The trim below goes ahead whatever the fill returned.
        settings.addCurrentAudiosAndSpritesToBeats = false;
        AddBeatsToTheme(catalogue, settings);
    }
    if (settings.relimitMaxVerseCountForAllBeats) {
        settings.relimitMaxVerseCountForAllBeats = false;
        TrimThemeVerses(catalogue, settings, duration, maxVerseCount);
    }
}

}  // namespace game
