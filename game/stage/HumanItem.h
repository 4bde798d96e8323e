// HumanItem: one performer slot of a theme's stage. It is the drop target of
// the beat tiles (its own object is tagged "Human" and takes the pointer
// through `avatar`), shows one look per state (empty slot, drop highlight,
// waiting, playing animation, muted), carries a setting bar with a mute toggle
// ("ToggleAudio") and a solo toggle ("ToggleHeadphone"), and takes its beat
// off when tapped, with a slide 300 units down and back up.
//
// A playing performer dances all cycle long: each tick, as heard, starts the
// verse's animation ("Sound_<verse>") looped in time with the theme's tempo,
// a whole number of passes to a cycle, phase-locked to the heard clock. A
// performer waiting for its loop's first tick shows a ring filling to that
// tick, as heard. The stills breathe (Breathing, set in the layout).
//
// A drop on the performer is paired by the conductor (BeatController::Assign),
// which also tells it what to show; the performer reports a beat-off to it.
//
// Performers are UI objects of the theme's decor (the playing look is a
// skeleton graphic, whose alpha hides it outside the Active state). Layout
// (StageLayout.cpp):
//   Human_N (HumanItem, tag "Human", Image avatar: a clear hit area)
//     StatusBase, StatusEnter, StatusIdle, StatusInActive (Image)
//     StatusActiveAnim (SkeletonGraphic + SpineAnimController, isGraphic)
//     WaitRing / Track, Fill (Image, radial): shown while Idle, full on the tick
//     SettingBar / ToggleAudio, ToggleHeadphone (Toggle)
//
//   human.SetUp();                              // theme set-up: no solo, bar hidden
//   human.ChangeHumanStatus(game::HumanStatus::Active);
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/SkeletonData.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Toggle.h"
#include "game/Types.h"
#include "game/content/BeatCatalogue.h"
#include "game/characters/SpineAnimController.h"

namespace game {

class BeatController;
class BeatItem;

class HumanItem : public engine::Component,
                  public engine::PointerClickHandler,
                  public engine::PointerEnterHandler,
                  public engine::PointerLeaveHandler {
    QUIV_COMPONENT(HumanItem)
public:
    static constexpr float kSlideDistance = 300;  // canvas units
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr const char* kSpecialMove = "Special";  // a combo scene's dance, where a skeleton has it
    // The tempo the performer skeletons' dances are drawn at (tools/art): a theme's own tempo speeds them up or down.
    static constexpr double kDanceTempo = 120;

    // ----- set in the layout -----
    engine::Ref<engine::Image> avatar;            // the body: takes taps and drops
    engine::Ref<engine::Object> settingBar;       // may be none
    engine::Ref<engine::Object> statusBase;
    engine::Ref<engine::Object> statusEnter;
    engine::Ref<engine::Object> statusIdle;       // with an Image: gets the beat's imgHumanIdle
    engine::Ref<engine::Object> statusInActive;   // with an Image: gets the beat's imgHumanInActive
    engine::Ref<engine::Object> statusActiveAnim; // with a SkeletonGraphic: plays the beat's animActive
    engine::Ref<engine::Toggle> toggleAudio;      // on: the beat is heard
    engine::Ref<engine::Toggle> toggleHeadphone;  // solo
    engine::Ref<SpineAnimController> spineAnim;   // drives statusActiveAnim's graphic
    engine::Ref<engine::Object> waitRing;         // may be none: shown while the loop waits for its tick
    engine::Ref<engine::Image> waitFill;          // in waitRing, a radial fill: the share of the wait gone
    std::string Skin;                             // skin the beat skeletons wear here; empty: their own

    // ----- set by the conductor -----
    engine::Ref<BeatController> conductor;  // set when it sets this performer up
    engine::Ref<BeatItem> beat;             // the tile whose beat this performer holds: paired by the conductor only
    bool isPlaySingle = false;

    // Reset for a new theme.
    void SetUp();
    // Prepares the looks for a newly dropped beat; `nameAnim` starts the animation (empty: none until a tick).
    void SetUpOnActive(const std::string& imgHumanIdle, const std::string& imgHumanInActive,
                       std::shared_ptr<const engine::SkeletonData> animActive, const std::string& nameAnim = {});
    void ChangeHumanStatus(HumanStatus s);
    // Runs `look` on this performer when the command running now is heard
    // (BeatController::ShowWhenHeard), unless by then it holds another beat or
    // none: that later change has shown, or will show, its own look.
    void WhenHeard(std::function<void(HumanItem&)> look);
    // ChangeHumanStatus when heard; Active and InActive only while they still
    // match whether the beat is heard (a touch since has shown its own).
    void ShowStatusWhenHeard(HumanStatus s);
    // Dances "Sound_<verseIndex + 1>" (the special move instead while SetSpecialMove is on and the
    // skeleton has one) from now, the tick's heard moment, all cycle long, in time with the stage
    // (DancePass), mixing from the previous animation.
    void PlayAnim(int verseIndex);
    // Dances another animation of the beat's skeleton (a special move) in place of the verse's, in
    // the phase of the verse's dance, until the next tick's; false when the skeleton has none such.
    bool PlayMove(const std::string& anim);
    // How long one pass of a dance drawn `drawnSeconds` long lasts on a stage of `tempo` beats a
    // minute (0: as drawn) whose cycle is `cycleSeconds` (0 or less: none): a whole number of passes
    // to the cycle, so each tick finds the dance where it starts.
    static double DancePass(double drawnSeconds, double tempo, double cycleSeconds);
    void StopAnim();
    // A combo's scene: while on, its dance is the skeleton's "Special" animation where it has one
    // (its verse's dance where not), from the next tick.
    void SetSpecialMove(bool on) { specialMove = on; }
    bool SpecialMove() const { return specialMove; }
    void ToggleAudio();  // the audio toggle
    void PlaySingle();   // the headphone toggle
    // Takes the beat off with the slide (a tap on the performer, the reset control).
    void BeatOff();
    // Drops the beat at once: the tile goes back to the grid, silent.
    void Stop();

    HumanStatus Status() const { return status; }
    // The share of the wait for the loop's first tick gone, as the ring shows it (0 to 1); -1 when no ring shows.
    float WaitShown() const { return waitShown; }
    // The look (1..) the held beat's performer wears: its place among the theme's beats of
    // the same figure; 0 without a beat or a figure.
    int Look() const { return look; }
    static int LookOf(const ThemeBeat& theme, size_t beatIndex);
    // This performer's solo is the running one (its headphone toggle reads lit).
    bool IsSoloed() const;

    void OnPointerClick(const engine::PointerEventData& e) override;
    void OnPointerEnter(const engine::PointerEventData& e) override;
    void OnPointerLeave(const engine::PointerEventData& e) override;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnLateFrame() override { ShowWaiting(); }

private:
    static constexpr const char* kSlideCall = "BeatOffSlide";
    static void Show(const engine::Ref<engine::Object>& look, bool shown);
    void SetToggle(const engine::Ref<engine::Toggle>& toggle, bool on);
    // Dances `name` from clock time `start`; false when the skeleton lacks it (warned once).
    bool Dance(const std::string& name, double start);
    void ShowWaiting();

    HumanStatus status = HumanStatus::Base;
    int look = 0;
    bool sliding = false;  // a beat-off slide is under way (restY holds where it started)
    float restY = 0;
    bool specialMove = false;
    std::string missingAnim;  // the last animation asked for and not found (warned once)
    double danceStart = 0;    // the clock time the verse's dance started at (its tick, as heard)
    float waitShown = -1;
};

}  // namespace game
