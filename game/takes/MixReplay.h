// MixReplay: plays a mix file's actions on the stage again, through the
// conductor's own action entry points (BeatController::Drop, TakeOff,
// ToggleMute, ToggleSolo, ResetAll), so the clock, the verses, the tiles and
// the performers do exactly what they did when it was recorded.
//
// Each action is applied in the first frame at or after its time plus an
// offset (0 when the replay runs on the recording's own clock, as the offline
// render does, or the time between the two set-ups on a live stage), before
// the frame's clock runs, as a player's input is; an action that was taken
// inside the conductor's tick (automatic mode acts there) is applied inside
// the tick of that frame again. A beat
// the catalogue no longer has is reported once and its drops are left out; a
// mute, solo or beat-off of a performer without a beat then changes nothing.
// Mute and solo set the state the mix recorded, so a replay never inverts one.
//
// PlayOnStage (quiv --play): the replay starts the mix's theme itself once
// the home screen is up, closes any panel open there, and begins once the
// stage shows, at the take's first sample: what was done on the stage before
// the take is done at once, and when the stage's clock ran as the take began,
// the clock starts anew standing for the tick the take began in (its verse
// too): every action falls on the same side of the same tick as recorded, and
// the replay begins at most one period (and the clock's half-second start)
// before the take's first sample.
//
//   replay.Begin(mix, ids, 0.0);   // ids: each mix beat's catalogue ID now, -1 when gone
//   replay.ApplyDue(now);          // or let OnFrame do it
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/takes/MixFile.h"

namespace game {

class BeatController;

class MixReplay : public engine::Component {
    QUIV_COMPONENT(MixReplay)
public:
    engine::Ref<BeatController> conductor;
    // The offline render: each action's untimed sounds start on the sample the take's mixer
    // applied them at (StageMoment::applied), not at the frame's.
    bool atRecordedSamples = false;

    // Arms the replay: actions are applied from now on, at their time + offset (unscaled seconds).
    void Begin(MixFile mix, std::vector<int> beatIds, double offset);
    // Waits for the home screen, starts the mix's theme, and begins on its set-up (quiv --play).
    void PlayOnStage(MixFile mix, std::vector<int> beatIds);
    // Applies every action due by unscaled time `now`. The offline render calls it before each frame's work.
    void ApplyDue(double now);
    bool Done() const { return armed && next >= mix.actions.size(); }
    size_t Applied() const { return next; }
    const MixFile& Mix() const { return mix; }

    // The catalogue ID now of each of the mix's beats (-1 when gone, with a message in `missing`).
    static std::vector<int> ResolveBeats(const MixFile& mix, const BeatCatalogueData& catalogue,
                                         std::vector<std::string>& missing);
    // The theme index now of the mix's theme, by name; -1 when the catalogue has none of that name.
    static int ResolveTheme(const MixFile& mix, const BeatCatalogueData& catalogue);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void Apply(const StageAction& a);
    void StartAtTake(double now);  // quiv --play: arms at the take's first sample
    void OnCycle();  // inside the conductor's tick: the actions taken there
    void Listen();
    engine::Ref<BeatController> listened;
    int cycleListener = -1;

    MixFile mix;
    std::vector<int> ids;
    double offset = 0;
    size_t next = 0;
    bool armed = false;
    bool waitingForStage = false, stageAsked = false;
    long long askedAtFrame = -1;
};

}  // namespace game
