// BeatCatalogue: the themes and beats of the mixing stage, as plain data.
//
// The conductor holds one BeatCatalogueData, indexed by theme index: each
// theme's beats with its decor (listThemeBeats) and its performers
// (listThemeHumans). It comes from content/catalogue.json (CatalogueLoader.h)
// and is only read while the game plays.
//
// The authoring operations fill a theme's beats from flat lists of clips,
// sprites and skeletons (AddBeatsToTheme) and cut verse lists down
// (TrimThemeVerses); quiv-author runs them on the content file.
//
//   game::BeatCatalogueData cat = game::LoadCatalogue();
//   const int id = game::BeatId(cat, 1, 0);             // ID of theme 1's first beat
//   game::FillBeatsLock(cat, gameData.BeatsLock);       // first run: video beats start locked
//
// Beat IDs: every beat of the shipped catalogue carries its own (the file's
// "id"), which growing or reordering the catalogue never moves, so the IDs a
// saved game holds (BeatsLock) keep naming the same beats. A beat without one
// (an old file, a test's catalogue) is known by its position across the
// catalogue, the beats of all earlier themes plus its place in its own theme.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/audio/AudioClip.h"

namespace game {

// An asset by content path, with its loaded data when it has been loaded.
template <class T>
struct AssetRef {
    std::string Path;               // content path; "" for none
    std::shared_ptr<const T> Data;  // null when not loaded (a paths-only read) or none
    bool Empty() const { return Path.empty() && !Data; }
};
using ClipRef = AssetRef<engine::AudioClip>;
using SkeletonRef = AssetRef<engine::SkeletonData>;

// One beat: a loop with its tile icons and its performer looks. Sprites are content paths.
struct BeatItemData {
    std::string IconOn;            // tile while the beat is available
    std::string IconOff;           // tile of a beat made active without a drop
    std::string imgHumanIdle;      // performer: beat placed, loop not started
    std::shared_ptr<const engine::SkeletonData> animActive;  // performer while the loop is heard
    std::string imgHumanInActive;  // performer: loop running muted
    // Verse k plays in cycle k; null = none, or not decoded yet: the game's catalogue
    // decodes a theme's loops only when its stage opens (ThemeClips.h).
    std::vector<std::shared_ptr<const engine::AudioClip>> Verses;
    bool IsVideo = false;          // offered behind a rewarded video
    int ID = -1;                   // its stable ID (the file's "id"); -1: none, its position counts (BeatId)
    // A catalogue entry that could not be read: it keeps its place, so the beats
    // after it keep their IDs (saved locks and unlocks), and is never shown.
    bool LeftOut = false;

    // Where the assets come from: named in messages and written back by the authoring tool.
    std::string Name;                     // the loop's name, e.g. "bass"
    std::string animActivePath;
    std::vector<std::string> VersePaths;  // one per entry of Verses ("" where none)
    // Each verse's length in samples at the mixer rate, read from its file's header
    // at load (0 where unknown): the period and the `catalogue` answer need no samples.
    std::vector<int64_t> VerseFrames;

    // Puts a clip into verse `verseIndex`, leaving exactly verseIndex + 1 verses
    // (later ones dropped, new ones empty). An empty clip changes nothing.
    void SetAudio(const ClipRef& clip, int verseIndex);
    // Keeps the first `newSize` verses, adding empty ones when the list is shorter.
    void ResizeListVerses(int newSize);
    void SetAnimActive(const SkeletonRef& anim);
    int VerseCount() const { return int(VersePaths.size()); }
    ClipRef Verse(int index) const;  // empty beyond the list
    // The verse's length in samples: the decoded clip's, else its header's; 0 when unknown.
    int64_t VerseLength(int index) const;
};

// A combination a theme rewards: every beat it names (by ID), or a beat of every
// category it names, heard unmuted for one whole cycle. While it holds, its
// scene plays: the lights take its colour and its bonus loop joins the mix.
struct ComboData {
    std::string Name;                     // unique in its theme; the saved game knows it by "<theme>/<name>"
    std::string Hint;                     // what the combo book shows before it is found
    std::vector<int> Beats;               // beat IDs of the theme; or
    std::vector<std::string> Categories;  // category names (BeatCategory.h)
    std::string BonusPath;                // the bonus loop (content path); "" for none
    std::shared_ptr<const engine::AudioClip> Bonus;  // decoded with the theme's loops (or given in memory)
    std::string Lights = "ffffff";        // the scene's light colour, "RRGGBB"
};

// One theme's sound content and decor.
struct ThemeBeat {
    std::string Background;          // stage background sprite
    std::string LoudImage;           // sprite on every loudspeaker
    std::vector<BeatItemData> Beats;  // tile order: row by row, 5 to a row

    std::string Name;   // short name: folders, messages, quiv-author --theme ("pop")
    std::string Title;  // shown on the home screen ("Pop")
    float Tempo = 0;    // beats per minute, for the home screen; 0 when not given
    std::vector<ComboData> Combos;
};

// Where a performer stands and how it looks: stage units (origin at the stage's
// centre, y up, one unit per pixel of the 1080 x 1920 reference canvas).
struct HumanSpot {
    std::string Name;
    float X = 0;
    float Y = 0;
    std::string Skin = "default";  // skin its beat skeletons wear
};

// One theme's performers, as data the stage layout builds its performers from.
struct ThemeHuman {
    std::vector<HumanSpot> Humans;
};

struct BeatCatalogueData {
    std::vector<ThemeBeat> listThemeBeats;
    std::vector<ThemeHuman> listThemeHumans;  // same theme index as listThemeBeats
};

// The settings the authoring operations read. The two triggers are one-shot:
// ApplyAuthoringEdit clears them when it runs their step.
struct AuthoringSettings {
    bool addCurrentAudiosAndSpritesToBeats = false;  // trigger: fill editorThemeIndex
    bool isUpdateListAudios = true;                   // fill writes listAudios into verse editorVerseIndex
    bool isUpdateListSprites = true;                  // ... listSprites into IconOn
    bool isUpdateListHumanIdle = true;                // ... listSpriteHumanIdle into imgHumanIdle
    bool isUpdateListHumanInActive = true;            // ... listSpriteHumanInActive into imgHumanInActive
    bool isUpdateListAnimHumanActive = true;          // ... listAnimHumanActive into animActive
    std::vector<ClipRef> listAudios;                  // one per beat: its length is the theme's beat count
    std::vector<std::string> listSprites;
    std::vector<std::string> listSpriteHumanIdle;
    std::vector<std::string> listSpriteHumanInActive;
    std::vector<SkeletonRef> listAnimHumanActive;
    int editorThemeIndex = 0;
    int editorVerseIndex = 0;
    int editorMaxVerseCount = 0;
    bool relimitMaxVerseCountForAllBeats = false;  // trigger: trim editorThemeIndex
};

// Beats of all themes before `theme` (the position ID of its first beat); -1 for a negative theme.
int BeatsBefore(const std::vector<ThemeBeat>& listThemeBeats, int theme);
inline int BeatsBefore(const BeatCatalogueData& catalogue, int theme) { return BeatsBefore(catalogue.listThemeBeats, theme); }
// The ID of beat `index` of `theme`: its own ID, or else its position; -1 when
// either is outside the catalogue.
int BeatId(const std::vector<ThemeBeat>& listThemeBeats, int theme, int index);
inline int BeatId(const BeatCatalogueData& catalogue, int theme, int index) {
    return BeatId(catalogue.listThemeBeats, theme, index);
}
// One above the largest ID any beat has (own or by position): an ID no beat has yet.
int NextBeatId(const BeatCatalogueData& catalogue);
// Gives every beat without an ID of its own the ID its position gives it, so
// that beats added afterwards anywhere move none.
void PinBeatIds(BeatCatalogueData& catalogue);
// First-run fill of the saved locked list: when `beatsLock` is empty, appends
// the ID of every IsVideo beat, themes and beats in order. True when it filled.
bool FillBeatsLock(const std::vector<ThemeBeat>& listThemeBeats, std::vector<int>& beatsLock);
inline bool FillBeatsLock(const BeatCatalogueData& catalogue, std::vector<int>& beatsLock) {
    return FillBeatsLock(catalogue.listThemeBeats, beatsLock);
}
// What a beat means for the common clock: lowers `duration` (seconds) to its
// first verse's length when that is known (decoded, or read from the file's
// header), raises `maxVerseCount` to its verse count.
void MeasureBeat(const BeatItemData& beat, float& duration, int& maxVerseCount);
// The same in whole samples at the clip rate: lowers `periodFrames` to the
// first verse's frame count when known (the clock's period is kept in samples, so
// its boundaries never drift from the loops').
void MeasureBeat(const BeatItemData& beat, int64_t& periodFrames, int& maxVerseCount);

// The fill step for settings.editorThemeIndex. Appends empty themes (to both
// lists) until that index exists, sizes the theme's beats to listAudios and
// copies each switched-on list into its field; a list shorter than listAudios
// gives the beats past its end an empty value. IconOff and IsVideo stay as
// they are. Beats it adds get new IDs (NextBeatId), after every beat's ID has
// been pinned (PinBeatIds), so no beat's ID moves. False, with nothing changed and an error logged, for a negative
// theme or verse index.
bool AddBeatsToTheme(BeatCatalogueData& catalogue, const AuthoringSettings& settings);
// The trim step for settings.editorThemeIndex: lowers `duration` (seconds) to
// the shortest loaded first verse and raises `maxVerseCount` to the largest
// verse count of the theme, then sizes every verse list of the theme to
// editorMaxVerseCount when that is below maxVerseCount. False, with an error
// logged and no verse list changed, for a theme outside the catalogue or when
// it would cut to fewer than 1 verse (a beat always keeps its first verse).
bool TrimThemeVerses(BeatCatalogueData& catalogue, const AuthoringSettings& settings, float& duration,
                     int& maxVerseCount);
// What the authoring tool does on every edit of the settings: fill when its
// trigger is set, then trim when its trigger is set, clearing each trigger.
void ApplyAuthoringEdit(BeatCatalogueData& catalogue, AuthoringSettings& settings, float& duration,
                        int& maxVerseCount);

}  // namespace game
