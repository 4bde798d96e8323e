// StandInHost: where the local service stand-ins meet the engine.
//
// The stand-ins (Mediation, AdNetwork, Analytics, Attribution) are process-wide,
// like the SDKs they stand for. What they need of an engine lives on one
// surviving root object, "AdOverlay": a canvas drawn above every other (their
// test creatives are its children, so they show in the window and in headless
// screenshots and take the pointer first), and this component, which pumps
// the stand-ins every frame: answers to loads fall due, callbacks go out.
//
// Threads. Mediation callbacks are delivered on the main thread, from the
// pump. The direct network's and the analytics SDK's callbacks are delivered
// on a worker thread, as their real SDKs do: RunOnWorker runs one on a new
// thread and waits for it, so runs stay repeatable while game code still
// cannot touch components from there without it showing. The stand-ins' own
// state is behind their mutexes, so a callback may call its SDK again.
//
// Time is the engine's unscaled clock (an ad does not stop when the game's
// time scale does). A full-screen creative mutes the master mix while it is
// up (HoldGameSound); the mix keeps running, so its clock stays in step.
#pragma once
#include <functional>

#include "engine/core/Component.h"

namespace engine::sdk {

class StandInHost : public Component {
    QUIV_COMPONENT(StandInHost)
public:
    // The host of the current engine, made when missing; none without an engine or off the main thread.
    static StandInHost* Ensure();
    static StandInHost* Find();

    // Sorting order of the overlay canvas: above every canvas of the game.
    static constexpr int kSortingOrder = 30000;

protected:
    void OnFrame() override;
    void OnDestroyed() override;
};

// Seconds on the stand-ins' clock: the current engine's unscaled time (from any thread: the last frame's).
double Now();
// Runs fn on a worker thread and waits for it to end.
void RunOnWorker(const std::function<void()>& fn);
bool OnWorkerThread();
// A full-screen ad went up (true) or away (false); the master mix is muted while any is up.
void HoldGameSound(bool hold);
int GameSoundHolds();
// Forgets the holds (a reset of the stand-ins) and unmutes.
void ReleaseGameSound();

}  // namespace engine::sdk
