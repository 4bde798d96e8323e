// What the audio layer needs to know of the running timed call.
//
// While the scheduler runs a timed call it publishes the call's ideal due time
// (start + k * period, computed from the schedule, never accumulated), so that
// sounds started by the call begin at that time rather than at the frame the
// engine got round to it. Outside timed calls CurrentTimedCall() is null.
#pragma once

namespace engine {

struct TimedCallContext {
    double dueTime;          // ideal due time, scaled seconds since start
    double now;              // scaled time of the frame that runs the call
    double unscaledDueTime;  // the due time on the unscaled clock (what the audio clock follows)
};

// Main thread only. Null outside a timed call.
const TimedCallContext* CurrentTimedCall();

// Set by the scheduler around each call; exposed so tests of the audio layer
// can stand in for the scheduler. Pass null to clear.
void SetCurrentTimedCall(const TimedCallContext* context);

}  // namespace engine
