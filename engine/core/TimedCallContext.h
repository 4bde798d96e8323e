// What the audio layer needs to know of the running timed call.
//
// While the scheduler runs a timed call it publishes the call's ideal due time
// (start + k * period, computed from the schedule, never accumulated), so that
// sounds started by the call begin at that time rather than at the frame the
// engine got round to it. Outside timed calls CurrentTimedCall() is null.
//
// A call repeating by a whole number of audio frames (FramePeriod) also
// publishes its due frame: the first due time's nearest frame plus k periods,
// counted in integers, so its calls stay exactly `frames` apart for ever.
#pragma once
#include <cstdint>

namespace engine {

// A period of a whole number of frames at a sample rate.
struct FramePeriod {
    int64_t frames = 0;
    int rate = 0;
    double Seconds() const { return rate > 0 ? double(frames) / double(rate) : 0.0; }
};

struct TimedCallContext {
    double dueTime;          // ideal due time, scaled seconds since start
    double now;              // scaled time of the frame that runs the call
    double unscaledDueTime;  // the due time on the unscaled clock (what the audio clock follows)
    int64_t dueFrame = -1;   // a FramePeriod call: its frame on the unscaled clock at frameRate; else -1
    int frameRate = 0;
};

// Main thread only. Null outside a timed call.
const TimedCallContext* CurrentTimedCall();

// Set by the scheduler around each call; exposed so tests of the audio layer
// can stand in for the scheduler. Pass null to clear.
void SetCurrentTimedCall(const TimedCallContext* context);

}  // namespace engine
