/*
 * Runs one theme's stage: it builds the tile grid, links beats to performers, plays the active
 * beats together on a repeating tick and logs the player's actions. SetUp comes first and starts
 * decoding the clips; once ClipsReady is true, TakeClips hands them to the tiles. The first active
 * beat starts the clock, PlayAll runs on each tick and moves to the next verse, and the last beat
 * to leave cancels the clock. Inside a tick, sounds are commanded ahead of being heard, so looks
 * go through ShowWhenHeard to appear with them. Drop, TakeOff, ToggleMute, ToggleSolo and ResetAll
 * wrap the inner steps with an audio stamp and a log entry.
 */
#include "game/stage/BeatController.h"

#include <algorithm>

#include "engine/core/TimedCallContext.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"
#include "game/widgets/UIButton.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/ui/SkeletonPlayer.h"

namespace game {

const char* Name(StageActionKind kind) {
    switch (kind) {
        case StageActionKind::Drop: return "drop";
        case StageActionKind::BeatOff: return "beatOff";
        case StageActionKind::Mute: return "mute";
        case StageActionKind::Solo: return "solo";
        case StageActionKind::Reset: return "reset";
    }
    // Reached only by a value outside the enumeration; the cases above return for the listed
    // kinds.
    return "drop";
}

// Runs look at once when no timed call is being served or the output has no delay. Otherwise it
// queues look on owner, counted from the time the call was due and not from the frame that ran it,
// so a late frame does not push the look back further.
void BeatController::ShowWhenHeard(engine::Component& owner, std::function<void()> look) {
    const engine::TimedCallContext* call = engine::CurrentTimedCall();
    const engine::AudioSystem* audio = engine::CurrentAudio();
    const int delay = audio ? audio->HeardDelayFrames() : 0;
    if (!call || delay <= 0) {
        look();
        return;
    }
    // The clock's tick counts its frame in integers: the look is due exactly `delay` frames after
    // it. Delays of the scaled clock are exact here (the two times are within a factor of two).
    const double at = call->dueFrame >= 0 && call->frameRate == engine::AudioClip::kRate
                          ? double(call->dueFrame + delay) / engine::AudioClip::kRate
                          : call->unscaledDueTime + double(delay) / engine::AudioClip::kRate;
    const engine::Clock& clock = owner.GetEngine().GetClock();
    // Invoke counts scaled time, so the unscaled wait is multiplied by the time scale. With a call
    // due at 10.00, a delay of 0.10, the clock at 10.02 and a scale of 2, the wait is (10.10 -
    // 10.02) * 2 = 0.16.
    owner.Invoke(kHeardLook, std::move(look), (at - clock.UnscaledTime()) * clock.TimeScale());
}

double BeatController::HeardDelay() {
    const engine::AudioSystem* audio = engine::CurrentAudio();
    return audio ? double(audio->HeardDelayFrames()) / engine::AudioClip::kRate : 0.0;
}

// Resets the run's state before the index is checked, then loads skeletons, starts the decoding
// and builds the grid. The tiles exist before their clips do; TakeClips attaches those later.
void BeatController::SetUp(int themeIndex) {
    duration = kNoDuration;
    periodFrames = kNoPeriodFrames;
    currentVerseIndex = 0;
    currentBeatID = 0;
    listBeatActive.clear();
    listHumanActive.clear();
    soloist.Reset();
    ticks = 0;
    session = {};
    appliedUpTo = 0;
    session.setUp = Now();

    // An index the layout has no theme for is a caller's slip: keep the stage as it is.
    if (themeIndex < 0 || size_t(themeIndex) >= listThemeBeats.size()) {
        engine::Log::Error("BeatController: no theme " + std::to_string(themeIndex) + " in the catalogue (" +
                           std::to_string(listThemeBeats.size()) + " themes)");
        return;
    }
    ShowDecor(themeIndex);
    currentThemeIndex = themeIndex;
    session.themeIndex = themeIndex;
    // The theme's performer skeletons, decoded for its stage alone (the catalogue keeps their paths).
    for (BeatItemData& beat : listThemeBeats[size_t(themeIndex)].Beats)
        if (!beat.animActive && !beat.animActivePath.empty() && !beat.LeftOut) {
            beat.animActive = engine::LoadSkeleton(beat.animActivePath);
            if (!beat.animActive) engine::Log::Error("the performer skeleton " + beat.animActivePath + " cannot be read any more");
        }
    const ThemeBeat& theme = listThemeBeats[size_t(themeIndex)];
    clips.reset();
    // The work list is made here and moved into the task, so the decoding does not read the
    // catalogue while the stage goes on using it.
    std::vector<ClipWork> work = ClipsToDecode(theme);
    if (work.empty()) decoding = {};
    else decoding = engine::LoadTask<ThemeClips>::Start([work = std::move(work)] { return DecodeClips(work); },
                                                         GetEngine().GetClock().Virtual());
    // A theme without beats has no first beat to name, so the count of beats in the themes before
    // it is used instead.
    currentBeatID = theme.Beats.empty() ? BeatsBefore(listThemeBeats, themeIndex) : BeatId(listThemeBeats, themeIndex, 0);
    // First run (or every locked beat unlocked): the video beats start locked again.
    if (auto* data = DataController::Instance()) FillBeatsLock(listThemeBeats, data->Data.BeatsLock);
    BuildGrid(theme);

    if (size_t(currentThemeIndex) < listThemeHumans.size())
        for (const auto& h : listThemeHumans[size_t(currentThemeIndex)].Humans)
            if (h) {
                // The conductor is set before SetUp runs, so the performer can already reach its
                // stage from there.
                h->conductor = this;
                h->SetUp();
            }
    if (themeBackground) themeBackground->Sprite = theme.Background;
    for (const auto& loud : loudsImage)
        if (loud) loud->Sprite = theme.LoudImage;

    if (auto* global = GlobalController::Instance()) global->ShowAdsDelay();
}

// With no decoding running there is nothing to wait for, so a theme without clips counts as ready
// at once.
bool BeatController::ClipsReady() const { return !decoding.Running() || decoding.Ready(); }

// Takes the finished decoding and gives each live tile its clips. On failure it returns false with
// the reason in error and, if asked for, the file's name in file, and drops the clips so that a
// failed set is not kept.
bool BeatController::TakeClips(std::string& error, std::string* file) {
    if (!decoding.Running()) return true;  // nothing to decode
    clips = std::make_shared<const ThemeClips>(decoding.Take());
    if (!clips->Ok()) {
        error = clips->Error;
        if (file) *file = clips->File;
        clips.reset();
        return false;
    }
    // The period came from the files' headers; the decoded lengths have the last word.
    std::vector<BeatItem*> tiles = beatGrid ? beatGrid->GetComponentsInChildren<BeatItem>(true) : std::vector<BeatItem*>{};
    // The period is measured again only while no beat is active. A running clock was started with
    // the old periodFrames, and changing it midway would make duration disagree with the ticks.
    const bool remeasure = !tiles.empty() && listBeatActive.empty();
    if (remeasure) periodFrames = kNoPeriodFrames;
    for (BeatItem* tile : tiles) {
        // Destroyed tiles stay in the tree until the end of the frame, so they are passed over
        // here.
        if (tile->GetObject().IsPendingDestroy()) continue;
        tile->AttachClips(*clips);
        if (remeasure) MeasureBeat(tile->Data(), periodFrames, maxVerseCount);
    }
    // The length in seconds is derived from whole frames: at a rate of 48000, for example, 96000
    // frames would give 2 seconds.
    if (remeasure) duration = float(double(periodFrames) / engine::AudioClip::kRate);
    return true;
}

void BeatController::ShowDecor(int themeIndex) {
    for (size_t i = 0; i < themes.size(); ++i)
        if (themes[i]) themes[i]->SetActive(int(i) == themeIndex);
}

// Lays the theme's beats out in rows copied from rowPref and measures the common period on the
// way. A missing template ends the build with a logged error, leaving whatever was made before it.
void BeatController::BuildGrid(const ThemeBeat& theme) {
    engine::Engine& e = GetEngine();
    size_t shown = 0;
    for (size_t i = 0; i < theme.Beats.size(); ++i) {
        const BeatItemData& beat = theme.Beats[i];
        if (beat.LeftOut) continue;  // reported at load; its ID stays unused
        // Counts only the beats that get a tile, so a left-out beat leaves no gap in a row. With 4
        // beats per row, the shown beats 0, 4 and 8 would each open a new row.
        if (shown++ % kBeatsPerRow == 0) {
            // SetUp does not reset rowIndex, so row names go on counting from one stage to the
            // next.
            ++rowIndex;
            if (!rowPref || !beatGrid) {
                engine::Log::Error("BeatController: the layout gives no row template or beat grid");
                return;
            }
            engine::Object& made = e.Copy(*rowPref, beatGrid.Get());
            made.SetName("Row_" + std::to_string(rowIndex));
            made.SetActive(true);
            // MakeTile takes its parent from this member, so it must point to the new row before
            // the tile is made.
            row = &made;
        }
        if (!beatItemPrefab || !row) {
            engine::Log::Error("BeatController: the layout gives no beat tile template");
            return;
        }
        MeasureBeat(beat, periodFrames, maxVerseCount);
        duration = float(double(periodFrames) / engine::AudioClip::kRate);
        // The ID comes from the beat's position in the theme, not from the count of tiles shown,
        // so leaving a beat out does not renumber those after it.
        MakeTile(beat, BeatId(listThemeBeats, currentThemeIndex, int(i)));
    }
}

// Expects beatItemPrefab and row to be set, which BuildGrid checks first. Returns null when the
// copied template has no BeatItem.
BeatItem* BeatController::MakeTile(const BeatItemData& beat, int id) {
    engine::Object& tileObject = GetEngine().Copy(*beatItemPrefab, row.Get());
    tileObject.SetActive(true);
    BeatItem* tile = tileObject.GetComponent<BeatItem>();
    if (!tile) {
        engine::Log::Error("BeatController: the beat tile template carries no BeatItem");
        return nullptr;
    }
    tile->conductor = this;
    tile->SetUp(id, beat);
    return tile;
}

// Only the step from no beats to one starts the clock, at verse 0. A beat added later is played
// from the next PlayAll, in whichever verse the others have reached.
void BeatController::AddBeatActive(BeatItem& b) {
    listBeatActive.emplace_back(&b);
    if (listBeatActive.size() == 1) {
        currentVerseIndex = 0;
        // Removes any clock still scheduled, so that two repeating ticks cannot run side by side.
        CancelInvoke(kClock);
        StartPlaying();
    }
}

void BeatController::StartPlaying() {
    // -1 means that no verse has been played yet in this run; heardVerse follows when the change
    // can be heard.
    playingVerse = -1;
    ShowWhenHeard(*this, [this] { heardVerse = -1; });
    ShowResetLook(true);
    PlayLoudSpeaker("Active");
    // Holds the time of the coming first tick, so ClockAt can answer before PlayAll has run once.
    clockTick = GetEngine().GetClock().UnscaledTime() + kFirstTickDelay;
    // The period is passed as a frame count over a rate, not as the rounded float duration, whose
    // error would add up over many ticks.
    InvokeRepeating(kClock, [this] { PlayAll(); }, kFirstTickDelay, engine::FramePeriod{periodFrames, engine::AudioClip::kRate});
}

// Ignores a tile that is not in the list. When the last one leaves, the clock stops at once, while
// the bar, the reset button and the speaker wait until the silence is heard.
void BeatController::RemoveBeatActive(BeatItem& b) {
    const auto it = std::find(listBeatActive.begin(), listBeatActive.end(), &b);
    if (it == listBeatActive.end()) return;
    listBeatActive.erase(it);
    if (!listBeatActive.empty()) return;
    CancelInvoke(kClock);
    playingVerse = -1;
    // The bar and the speaker go idle when the last loop's stop is heard, unless a beat came back by then.
    ShowWhenHeard(*this, [this] {
        if (IsPlaying()) return;
        heardVerse = -1;
        if (progressBar) progressBar->StopAndReset();
        ShowResetLook(false);
        PlayLoudSpeaker("Idle");
    });
}

void BeatController::ActivateHuman(HumanItem& h) { listHumanActive.emplace_back(&h); }

void BeatController::DeactivateHuman(HumanItem& h) {
    const auto it = std::find(listHumanActive.begin(), listHumanActive.end(), &h);
    if (it != listHumanActive.end()) listHumanActive.erase(it);
}

bool BeatController::IsHumanActive(const HumanItem& h) const {
    return std::any_of(listHumanActive.begin(), listHumanActive.end(),
                       [&](const engine::Ref<HumanItem>& r) { return r.Get() == &h; });
}

// One tick of the clock: listeners of onCycle act first, then the active tiles play the current
// verse, then the index moves on. Changes made by the listeners therefore still count for this
// tick.
void BeatController::PlayAll() {
    // Now() copies this flag into the log, which marks actions taken by onCycle listeners as part
    // of the tick.
    inCycle = true;
    onCycle.Invoke();
    inCycle = false;
    // Read after onCycle, because a listener may have chosen another verse through SetNextVerse.
    const int v = currentVerseIndex;
    const auto* call = engine::CurrentTimedCall();
    // The due time is kept, not the time of the frame that happened to run the tick; lastTickRan
    // records that one separately.
    lastTickTime = call ? call->dueTime : GetEngine().GetClock().Time();
    clockTick = call ? call->unscaledDueTime : GetEngine().GetClock().UnscaledTime();
    lastTickRan = GetEngine().GetClock().Time();
    playingVerse = v;
    // The verse and due time are captured by value, since the members may have moved on by the
    // time the look is shown.
    ShowWhenHeard(*this, [this, v, due = lastTickTime] {
        heardVerse = v;
        heardTickTime = due;
        heardShown = GetEngine().GetClock().Time();
        if (progressBar) {
            // With two verses the bar is sent to 1 during verse 0 and back to 0 during verse 1,
            // each over one period.
            progressBar->SetProgress(1.0f - float(v), duration, {});
            progressBar->SetFillDirection(v);
        }
    });
    // A tile may leave the list while it plays (its performer's look changes), so walk a copy.
    const auto tiles = listBeatActive;
    for (const auto& tile : tiles)
        if (tile) tile->Play(v);
    // With maxVerseCount 2 the verses run 0, 1, 0; with 1 the index stays at 0.
    currentVerseIndex = v + 1 < maxVerseCount ? v + 1 : 0;
    // Counted last, so an action from onCycle in the very first tick is logged with tick 0 and
    // inTick true, and one made after that tick with tick 1.
    ++ticks;
}

// Returns false and leaves both outputs untouched while nothing plays. Before the first tick
// playingVerse is -1, which is reported as verse 0.
bool BeatController::ClockAt(double& tickUnscaled, int& verse) const {
    if (!IsPlaying()) return false;
    tickUnscaled = clockTick;
    verse = std::max(playingVerse, 0);
    return true;
}

void BeatController::SetNextVerse(int verse) {
    // The second remainder brings negative numbers into range: for -1 with two verses, -1 % 2 is
    // -1, adding 2 gives 1, and 1 % 2 is 1. With no verses measured the index is left alone, which
    // also avoids dividing by zero.
    if (maxVerseCount > 0) currentVerseIndex = ((verse % maxVerseCount) + maxVerseCount) % maxVerseCount;
}

// Starts or ends a solo. Starting mutes the other active performers' heard beats and marks each
// with silencedBySolo; ending unmutes just the marked ones, so a beat the player muted by hand
// stays muted.
void BeatController::PlaySingleBeat(HumanItem& h, bool isPlaySingle) {
    const auto humans = listHumanActive;
    if (isPlaySingle) {
        soloist = &h;
        for (const auto& p : humans) {
            if (!p) continue;
            BeatItem* tile = p->beat.Get();
            if (p.Get() == &h) {
                if (tile) {
                    tile->SetMuteAudio(false);
                    // The new soloist may have been silenced by an earlier solo. Clearing the mark
                    // keeps that mute from being undone a second time later.
                    tile->silencedBySolo = false;
                }
                p->ShowStatusWhenHeard(HumanStatus::Active);
                continue;
            }
            // Only a heard loop is the solo's to give back; one already muted keeps its reason.
            if (tile && !tile->IsMuted()) {
                tile->SetMuteAudio(true);
                tile->silencedBySolo = true;
            }
            p->ShowStatusWhenHeard(HumanStatus::InActive);
        }
        return;
    }
    // Only the current soloist can end the solo. If A solos and then B takes over, a later end
    // from A returns here and B's solo goes on.
    if (soloist.Get() != &h) return;
    soloist.Reset();
    for (const auto& p : humans) {
        if (!p || p.Get() == &h) continue;
        BeatItem* tile = p->beat.Get();
        if (!tile || !tile->silencedBySolo) continue;
        tile->silencedBySolo = false;
        tile->SetMuteAudio(false);
        p->ShowStatusWhenHeard(HumanStatus::Active);
    }
}

void BeatController::BeatsOff() {
    PlayLoudSpeaker("Idle");
    // A negative index becomes a huge number as size_t, so this one test refuses both ends of the
    // range.
    if (size_t(currentThemeIndex) >= listThemeHumans.size()) return;
    const auto humans = listThemeHumans[size_t(currentThemeIndex)].Humans;
    for (const auto& h : humans)
        if (h) h->BeatOff();
}

// Takes the stage down: timers first, then sounds, tiles, performers and decor, and last the
// loaded data. The clock has to go first so that no further tick plays tiles that are being
// destroyed.
void BeatController::StopAll() {
    CancelInvoke(kClock);
    CancelInvoke(kHeardLook);  // leaving shows at once
    playingVerse = heardVerse = -1;
    soloist.Reset();
    PlayLoudSpeaker("Idle");
    if (progressBar) progressBar->StopAndReset();
    // Walks a copy, because a tile that stops may take itself off listBeatActive.
    for (const auto& tile : std::vector(listBeatActive))
        if (tile) tile->Stop();
    // Destruction lands at the end of the frame; the tiles still answer the performers' Stop below.
    if (beatGrid)
        for (engine::Object* child : std::vector(beatGrid->Children())) GetEngine().Destroy(*child);
    for (const auto& h : std::vector(listHumanActive))
        if (h) h->Stop();
    for (const auto& decor : themes)
        if (decor) decor->SetActive(false);
    // Listeners are told after the tiles and performers were stopped but before the clips and
    // skeletons are let go.
    onStopAll.Invoke();
    // The loops go with the stage (the tiles and their players let go of theirs as they are destroyed),
    // and so do the skeletons read from files.
    decoding = {};
    clips.reset();
    if (currentThemeIndex >= 0 && size_t(currentThemeIndex) < listThemeBeats.size())
        for (BeatItemData& beat : listThemeBeats[size_t(currentThemeIndex)].Beats)
            if (!beat.animActivePath.empty()) beat.animActive.reset();
}

// Joins a tile and a performer, with each pointing to the other. Earlier partners on both sides
// are dealt with first, because the new links overwrite the old ones.
void BeatController::Assign(BeatItem& tile, HumanItem& performer) {
    // A tile still on another performer leaves it first (a drag cannot do this: an active tile takes no pointer).
    if (HumanItem* before = tile.human.Get(); before && before != &performer) {
        DeactivateHuman(*before);
        before->Stop();
    }
    // Without this the performer's former tile would keep pointing to it and stay active.
    if (BeatItem* held = performer.beat.Get(); held && held != &tile) Release(performer);
    tile.conductor = performer.conductor = this;
    tile.human = &performer;
    performer.beat = &tile;
    // A drag has hidden the tile already; a drop by keys or by Auto hides it here.
    if (tile.avatar) tile.avatar->GetObject().SetActive(false);
    // Both links are in place by now, so whatever the status change sets off can find the
    // performer.
    tile.ChangeBeatStatus(BeatStatus::Active);
    // The performer changes when the beat it let go of (Auto's swap in the tick) is heard to stop.
    performer.WhenHeard([](HumanItem& h) {
        const BeatItemData& held = h.beat->Data();
        h.SetUpOnActive(held.imgHumanIdle, held.imgHumanInActive, held.animActive);
        h.ChangeHumanStatus(HumanStatus::Idle);
    });
    // After a swap the performer is already in the list, and a second entry would outlive a single
    // DeactivateHuman.
    if (!IsHumanActive(performer)) ActivateHuman(performer);
}

// Cuts the link on both sides before the tile turns inactive. The performer's look and its place
// in listHumanActive are not touched, which lets Assign give it another tile straight away.
void BeatController::Release(HumanItem& performer) {
    BeatItem* tile = performer.beat.Get();
    performer.beat.Reset();
    if (!tile) return;
    tile->human.Reset();
    tile->ChangeBeatStatus(BeatStatus::Inactive);
}

StageMoment BeatController::Now() const {
    const engine::Clock& clock = GetEngine().GetClock();
    StageMoment m;
    m.frame = clock.FrameCount();
    m.time = clock.Time();
    m.unscaled = clock.UnscaledTime();
    // The unscaled time of the frame before, so a log entry tells between which two frames the
    // action came.
    m.previous = clock.UnscaledTime() - clock.UnscaledDelta();
    if (const engine::AudioSystem* audio = engine::CurrentAudio()) {
        m.sample = audio->Stats().framesRendered;
        // The stamp open at this moment; NoteApplied later uses it to look up the sample on which
        // the action's sounds took effect.
        m.stamp = audio->OpenStamp();
    }
    m.tick = ticks;
    m.inTick = inCycle;
    return m;
}

// The position in the current theme's list with empty entries counted, so that Performer can turn
// it back into the same performer. Gives -1 for one that is not on this stage.
int BeatController::PerformerIndex(const HumanItem& h) const {
    if (size_t(currentThemeIndex) >= listThemeHumans.size()) return -1;
    const auto& humans = listThemeHumans[size_t(currentThemeIndex)].Humans;
    for (size_t i = 0; i < humans.size(); ++i)
        if (humans[i].Get() == &h) return int(i);
    return -1;
}

HumanItem* BeatController::Performer(int index) const {
    if (size_t(currentThemeIndex) >= listThemeHumans.size()) return nullptr;
    const auto& humans = listThemeHumans[size_t(currentThemeIndex)].Humans;
    return index >= 0 && size_t(index) < humans.size() ? humans[size_t(index)].Get() : nullptr;
}

BeatItem* BeatController::TileById(int id) const {
    if (!beatGrid) return nullptr;
    for (engine::Object* r : beatGrid->Children()) {
        // After StopAll the old rows remain children until the frame ends, and a tile found there
        // could carry the same ID as a new one.
        if (r->IsPendingDestroy()) continue;
        for (engine::Object* t : r->Children())
            if (auto* b = t->GetComponent<BeatItem>(); b && !t->IsPendingDestroy() && b->ID() == id) return b;
    }
    return nullptr;
}

// Must be called while the action's stamp is still in scope, because Now() reads the open stamp;
// that is why the callers log as their last step.
void BeatController::Logged(StageAction action) {
    action.at = Now();
    session.actions.push_back(action);
    OnAction.Invoke(session.actions.back());
}

// Fills in the sample for logged actions in order and goes on next time from where it stopped. For
// stamps 5, 0 and 6 with only 5 applied, it notes the first, passes over the second, which has no
// stamp, and waits at index 2.
void BeatController::NoteApplied() {
    engine::AudioSystem* audio = engine::CurrentAudio();
    if (!audio) return;
    for (; appliedUpTo < session.actions.size(); ++appliedUpTo) {
        StageMoment& at = session.actions[appliedUpTo].at;
        if (at.stamp == 0 || at.applied >= 0) continue;
        const auto sample = audio->StampSample(at.stamp);
        if (!sample) return;  // not applied yet: nor are those after it
        at.applied = *sample;
    }
}

// The mixer applies stamps some time after they are sent, so the log is brought up to date here,
// frame by frame.
void BeatController::OnLateFrame() { NoteApplied(); }

// Each action's sounds go to the mixer in one stamp, which tells on which sample they took effect.
void BeatController::Drop(BeatItem& tile, HumanItem& performer) {
    const engine::AudioStamp stamp;
    // The tile's image stays hidden while its beat is on a performer (a drag has hidden it already).
    if (tile.avatar) tile.avatar->GetObject().SetActive(false);
    Assign(tile, performer);
    Logged({.kind = StageActionKind::Drop, .beatId = tile.ID(), .performer = PerformerIndex(performer)});
}

void BeatController::TakeOff(HumanItem& performer) {
    const engine::AudioStamp stamp;
    // Read before BeatOff, which may clear the link. A performer without a beat is still told, but
    // nothing is logged.
    const bool held = bool(performer.beat);
    performer.BeatOff();
    if (held) Logged({.kind = StageActionKind::BeatOff, .performer = PerformerIndex(performer)});
}

void BeatController::ToggleMute(HumanItem& performer) {
    if (!performer.beat) return;
    const engine::AudioStamp stamp;
    performer.ToggleAudio();
    // Logs the state reached after the toggle rather than the press itself, so the entry makes
    // sense without those before it.
    Logged({.kind = StageActionKind::Mute, .performer = PerformerIndex(performer), .on = performer.beat && performer.beat->IsMuted()});
}

void BeatController::ToggleSolo(HumanItem& performer) {
    if (!performer.beat) return;
    const engine::AudioStamp stamp;
    performer.PlaySingle();
    Logged({.kind = StageActionKind::Solo, .performer = PerformerIndex(performer), .on = performer.isPlaySingle});
}

// Calls BeatsOff and not TakeOff for each performer, so a reset leaves one entry in the log, even
// when nobody held a beat.
void BeatController::ResetAll() {
    const engine::AudioStamp stamp;
    BeatsOff();
    Logged({.kind = StageActionKind::Reset});
}

void BeatController::BeginDrag(BeatItem& tile) { dragged = &tile; }

void BeatController::EndDrag() { dragged.Reset(); }

void BeatController::PlayerTouch(BeatItem& tile) { onPlayerTouch.Invoke(tile); }

// Gives the tiles row by row in the order of the grid, without those waiting to be destroyed.
std::vector<BeatItem*> BeatController::Tiles() const {
    std::vector<BeatItem*> out;
    if (!beatGrid) return out;
    for (engine::Object* r : beatGrid->Children()) {
        if (r->IsPendingDestroy()) continue;
        for (engine::Object* tile : r->Children())
            if (auto* b = tile->GetComponent<BeatItem>(); b && !tile->IsPendingDestroy()) out.push_back(b);
    }
    return out;
}

std::vector<HumanItem*> BeatController::Humans() const {
    std::vector<HumanItem*> out;
    if (size_t(currentThemeIndex) >= listThemeHumans.size()) return out;
    for (const auto& h : listThemeHumans[size_t(currentThemeIndex)].Humans)
        if (h) out.push_back(h.Get());
    return out;
}

void BeatController::ShowResetLook(bool playing) {
    if (!btnReset) return;
    // Entry 0 is the look while playing and entry 1 the idle one; when idle the button also takes
    // no pointer.
    const std::string& look = btnResetSprites[playing ? 0 : 1];
    btnReset->Sprite = look;
    btnReset->RaycastTarget = playing;
    // A press look would otherwise put back the sprite the button was made with.
    if (auto* button = btnReset->GetObject().GetComponent<UIButton>()) button->spriteNormal = button->spritePressed = look;
}

void BeatController::PlayLoudSpeaker(const char* state) {
    if (loudSpeakerAnim) loudSpeakerAnim->Play(state);
}

void BeatController::ListFields(engine::FieldVisitor& f) {
    f.Ref("beatGrid", beatGrid);
    f.Ref("beatItemPrefab", beatItemPrefab);
    f.Ref("rowPref", rowPref);
    // Each theme's performers get a name of their own, such as listThemeHumans[0] for the first
    // theme.
    for (size_t t = 0; t < listThemeHumans.size(); ++t)
        f.Refs("listThemeHumans[" + std::to_string(t) + "]", listThemeHumans[t].Humans);
    f.Refs("themes", themes);
    f.Ref("progressBar", progressBar);
    f.Ref("btnReset", btnReset);
    f.Ref("themeBackground", themeBackground);
    f.Ref("loudSpeakerAnim", loudSpeakerAnim);
    f.Refs("loudsImage", loudsImage);
    // Inspect has always shown the two active lists by their length; the tiles and performers follow.
    f.Value("listBeatActive", listBeatActive.size());
    f.Value("listHumanActive", listHumanActive.size());
    f.Refs("listBeatActiveRefs", listBeatActive);
    f.Refs("listHumanActiveRefs", listHumanActive);
    f.Value("duration", duration);
    f.Value("periodFrames", periodFrames);
    f.Value("maxVerseCount", maxVerseCount);
    f.Value("currentThemeIndex", currentThemeIndex);
    f.Value("currentVerseIndex", currentVerseIndex);
    f.Ref("row", row);
    f.Value("rowIndex", rowIndex);
    f.Value("currentBeatID", currentBeatID);
    f.Value("playing", IsPlaying());
    f.Ref("dragged", dragged);
    f.Ref("soloist", soloist);
    f.Value("playingVerse", playingVerse);
    f.Value("lastTickTime", lastTickTime);
    f.Value("heardVerse", heardVerse);
    f.Value("heardTickTime", heardTickTime);
    // When the frames that ran the last tick and showed it came: what the looks lead or trail the sound by.
    f.Value("lastTickRan", lastTickRan);
    f.Value("heardShown", heardShown);
    f.Value("isDragBeatItem", IsDragBeatItem());
}

}  // namespace game
