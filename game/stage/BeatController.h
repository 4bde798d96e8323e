// BeatController: the mix conductor. For a chosen theme it builds the grid of
// beat tiles (rows of five under beatGrid), shows the theme's decor and resets
// its performers; it keeps the tiles whose loops are in the mix and the
// performers holding a beat; and it runs one repeating clock ("PlayAll",
// first 0.5 s after the first beat goes active, then once per `duration`)
// whose every tick restarts all active loops together at the same verse.
// Players started inside the tick land on the tick's exact sample, so the mix
// stays in step whatever the frame rate. The period is kept in whole samples
// (the shortest first verse's frame count), so tick k lands exactly k periods
// after the first, however long the stage plays; `duration` is its length in
// seconds, for the cycle bar.
//
// The conductor owns the stage's relations: which tile a performer holds
// (Assign on a drop, Release when the performer lets it go) and which tile is
// being dragged. Tiles and performers report what happened to it and are told
// what to show; they reach it through their `conductor` reference, which it
// sets when it makes a tile and when it sets a performer up.
//
// What is seen follows what is heard. A sound a timed call starts is heard a
// while after the call's due time (AudioSystem::HeardDelayFrames: the
// latency, the device's buffer; nothing offline). So each look that answers
// a sound (the performer dancing, muted or back to the empty slot, the cycle
// bar) goes through ShowWhenHeard: a command run on the clock (the tick, the
// end of a beat-off slide, what Auto and a replay do in the tick) shows its
// look that much after its due time, while its sounds stay on the tick. A
// player's touch shows at once: its sound changes on the next sample rendered.
//
// The stage layout (game/layout/StageLayout.h) fills the layout fields and the
// catalogue lists; the stage flow calls SetUp, TakeClips and StopAll.
//
// Loops on demand: the catalogue knows each loop's length but holds no
// samples. SetUp builds the grid (and the period) from the lengths and starts
// decoding the theme's loops on a loader thread (ThemeClips.h); the stage flow
// waits under its cover until ClipsReady and calls TakeClips, which hands them
// to the tiles; StopAll lets them go. A beat whose verses are decoded already
// (a catalogue built in memory) needs no decoding.
//
//   auto* beats = game::BeatController::Instance();
//   beats->SetUp(themeIndex);      // build the theme's stage; its loops start decoding
//   if (beats->ClipsReady() && beats->TakeClips(error)) ...  // under the cover: the loops are in
//   ...                            // tiles and performers call back into it
//   beats->StopAll();              // back home: silence, tear down, loops let go
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/LoadTask.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "game/services/Singleton.h"
#include "game/content/BeatCatalogue.h"
#include "game/content/ThemeClips.h"
#include "game/stage/StageSession.h"
#include "game/widgets/UIProgress.h"

namespace game {

class BeatItem;
class HumanItem;

// One theme's performers as stage components (the catalogue's ThemeHuman holds
// where they stand; these are the performers built there).
struct ThemeHumanItems {
    std::vector<engine::Ref<HumanItem>> Humans;
};

class BeatController : public Singleton<BeatController> {
    QUIV_COMPONENT(BeatController)
public:
    static constexpr float kNoDuration = 999;
    static constexpr int64_t kNoPeriodFrames = int64_t(kNoDuration) * engine::AudioClip::kRate;
    static constexpr double kFirstTickDelay = 0.5;
    static constexpr int kBeatsPerRow = 5;
    static constexpr const char* kHeardLook = "HeardLook";  // the timed calls ShowWhenHeard makes

    // Runs `look`, the picture of what the command running now does, when that is heard: inside a
    // timed call the heard delay after the call's due time (to the audio frame, as a timed call of
    // `owner`, so it never runs once `owner` is gone); at once outside timed calls and when nothing
    // delays the sound. A look that may be outrun by a touch checks, when it runs, that what it
    // answers still holds.
    static void ShowWhenHeard(engine::Component& owner, std::function<void()> look);
    // The heard delay in seconds: 0 offline.
    static double HeardDelay();

    // ----- set in the layout -----
    engine::Ref<engine::Object> beatGrid;        // parent of the rows
    engine::Ref<engine::Object> beatItemPrefab;  // tile template (inactive, with a BeatItem)
    engine::Ref<engine::Object> rowPref;         // row template (inactive, an image)
    std::vector<ThemeBeat> listThemeBeats;       // by theme index
    std::vector<ThemeHumanItems> listThemeHumans;
    std::vector<engine::Ref<engine::Object>> themes;  // decor objects, by theme index
    engine::Ref<UIProgress> progressBar;
    engine::Ref<engine::Image> btnReset;
    std::array<std::string, 2> btnResetSprites;  // [0] playing look, [1] idle look
    engine::Ref<engine::Image> themeBackground;
    engine::Ref<engine::Animator> loudSpeakerAnim;  // states "Active" and "Idle"
    std::vector<engine::Ref<engine::Image>> loudsImage;

    // Builds the stage for a theme: grid, locked beats, performers, decor, the interstitial timer;
    // starts decoding its loops.
    void SetUp(int themeIndex);
    // Whether the loops SetUp started decoding are there (under the virtual clock: waits for them).
    bool ClipsReady() const;
    // Gives the tiles their decoded loops (waiting for them if need be). False, with `error` naming
    // the beat and the file, when one failed: then no tile has any, and the stage must not open.
    bool TakeClips(std::string& error, std::string* file = nullptr);
    // A tile became Active / left it; the first one starts the clock, the last one stops it.
    void AddBeatActive(BeatItem& b);
    void RemoveBeatActive(BeatItem& b);
    void ActivateHuman(HumanItem& h);
    void DeactivateHuman(HumanItem& h);
    // Starts the clock and the playing visuals.
    void StartPlaying();
    // One clock tick: every active tile restarts its loop at the current verse.
    void PlayAll();
    // Solo (isPlaySingle) or unsolo performer h. A solo silences the others
    // that are heard; its release makes heard again only those, so a performer
    // the player muted stays muted. Releasing a solo that is not the running
    // one (h's flag outlived its beat, or another performer soloed since)
    // changes nothing.
    void PlaySingleBeat(HumanItem& h, bool isPlaySingle);
    // Takes the beats off every performer of the theme (the reset control).
    void BeatsOff();
    // Silences and tears down the stage.
    void StopAll();

    // ----- the player's actions -----
    // Every action a player takes on the stage (pointer, keyboard, automatic
    // mode, a replayed mix) comes through one of these: each does the action,
    // adds it to the session's log with its moment, then tells OnAction.
    void Drop(BeatItem& tile, HumanItem& performer);  // the tile's beat onto the performer
    void TakeOff(HumanItem& performer);               // the beat-off slide (a tap on the performer)
    void ToggleMute(HumanItem& performer);            // its audio toggle
    void ToggleSolo(HumanItem& performer);            // its headphone toggle
    void ResetAll();                                  // the reset control: every beat off
    engine::Event<const StageAction&> OnAction;
    // What happened since the last SetUp (its moment, then every action).
    const StageSession& Session() const { return session; }
    // Gives the logged actions the sample the mixer applied them at, as far as it has reported (every frame).
    void NoteApplied();
    // The moment now, as an action would be logged with it.
    StageMoment Now() const;
    // Index of a performer among the current theme's; -1 when it is not one of them.
    int PerformerIndex(const HumanItem& h) const;
    HumanItem* Performer(int index) const;
    // The tile of the grid with catalogue ID `id`; none when the grid has no such tile.
    BeatItem* TileById(int id) const;
    int Ticks() const { return ticks; }  // clock ticks since the set-up
    const ThemeClips* Clips() const { return clips.get(); }  // the theme's decoded loops; none before TakeClips

    // ----- the pairing and the drag, owned here -----
    // A drop of `tile` on `performer`: a beat the performer held goes back to
    // the grid, the pair is made, the performer shows its waiting look and the
    // tile goes Active.
    void Assign(BeatItem& tile, HumanItem& performer);
    // The performer lets its beat go: the tile goes back to the grid, silent,
    // and the pair is undone. Nothing when it holds no beat.
    void Release(HumanItem& performer);
    // A tile's drag copy follows the pointer from BeginDrag to EndDrag (or until the tile is gone).
    void BeginDrag(BeatItem& tile);
    void EndDrag();
    bool IsDragBeatItem() const { return bool(dragged); }
    // A player's hand (pointer or keys) is on a tile: reported to onPlayerTouch.
    void PlayerTouch(BeatItem& tile);

    // ----- what it reports (listeners act through the calls above, like a player) -----
    // A cycle boundary: raised by each tick before the tiles play, so a beat a
    // listener drops here is heard from this tick on and one it takes off stops on it.
    engine::Event<> onCycle;
    engine::Event<BeatItem&> onPlayerTouch;
    engine::Event<> onStopAll;  // the stage was torn down

    // ----- read access to the run-time state -----
    const std::vector<engine::Ref<BeatItem>>& ListBeatActive() const { return listBeatActive; }
    const std::vector<engine::Ref<HumanItem>>& ListHumanActive() const { return listHumanActive; }
    bool IsHumanActive(const HumanItem& h) const;
    float Duration() const { return duration; }
    int64_t PeriodFrames() const { return periodFrames; }  // the clock's period in samples at the clip rate
    int MaxVerseCount() const { return maxVerseCount; }
    int CurrentThemeIndex() const { return currentThemeIndex; }
    int CurrentVerseIndex() const { return currentVerseIndex; }
    int RowIndex() const { return rowIndex; }
    int CurrentBeatID() const { return currentBeatID; }
    bool IsPlaying() const { return IsInvoking(kClock); }
    // The current theme's tiles in grid order (row by row), without those on their way out.
    std::vector<BeatItem*> Tiles() const;
    // The current theme's performers, in the catalogue's order (none live: empty).
    std::vector<HumanItem*> Humans() const;
    // The verse the last tick started and when it was due (scaled seconds); -1 while no tick
    // of the running clock has come yet (the cycle bar's playhead reads these).
    int PlayingVerse() const { return playingVerse; }
    double LastTickTime() const { return lastTickTime; }
    // The same as heard: the verse and due time of the last tick whose look has come (HeardDelay
    // after it), -1 from when the stop of the clock is heard. What the cycle bar shows.
    int HeardVerse() const { return heardVerse; }
    double HeardTickTime() const { return heardTickTime; }
    // The performer whose solo is running, or none.
    HumanItem* Soloist() const { return soloist.Get(); }
    // While the clock runs: the unscaled due time of its latest tick and the verse that tick
    // played, or of its first tick and verse 0 while that has not come yet. False when stopped.
    bool ClockAt(double& tickUnscaled, int& verse) const;
    // The verse the next tick plays (a replay that starts a take where its clock was).
    void SetNextVerse(int verse);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnLateFrame() override;

private:
    static constexpr const char* kClock = "PlayAll";
    void ShowDecor(int themeIndex);
    void BuildGrid(const ThemeBeat& theme);
    BeatItem* MakeTile(const BeatItemData& beat, int id);
    void ShowResetLook(bool playing);
    void PlayLoudSpeaker(const char* state);

    std::vector<engine::Ref<BeatItem>> listBeatActive;
    std::vector<engine::Ref<HumanItem>> listHumanActive;
    float duration = kNoDuration;
    int64_t periodFrames = kNoPeriodFrames;
    int maxVerseCount = 0;
    int currentThemeIndex = 0;
    int currentVerseIndex = 0;
    engine::Ref<engine::Object> row;
    int rowIndex = 0;
    int currentBeatID = 0;
    engine::Ref<BeatItem> dragged;
    engine::Ref<HumanItem> soloist;
    engine::LoadTask<ThemeClips> decoding;           // the theme's loops, on the loader thread
    std::shared_ptr<const ThemeClips> clips;         // held while its stage is up
    int playingVerse = -1;
    double lastTickTime = 0;
    double clockTick = -1;  // unscaled: the latest tick's due time, or the first one's until it comes
    int heardVerse = -1;
    double heardTickTime = 0;
    double lastTickRan = 0, heardShown = 0;  // the times of the frames that ran the last tick and showed it
    StageSession session;
    size_t appliedUpTo = 0;  // actions before it have their applied sample (or none to have)
    int ticks = 0;
    bool inCycle = false;  // onCycle's listeners run: their actions are part of the tick
    void Logged(StageAction action);
};

}  // namespace game
