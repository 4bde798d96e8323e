// Bounded waiting: runs `step` until `done` holds, at most `limit` times, so a
// condition that never comes fails the test instead of hanging it.
//
//   ASSERT_TRUE(kit::StepUntil([&] { return src.IsPlaying(); }, [&] { Step(); }, kit::FramesFor(1.0)));
#pragma once
#include <cmath>

namespace kit {

// A generous bound for a wait of `seconds` of game time in 60 Hz frames: twice the
// frames it takes at full speed, and a second more.
inline int FramesFor(double seconds) { return int(std::ceil(seconds * 60 * 2)) + 60; }

template <class Done, class Step>
[[nodiscard]] bool StepUntil(Done done, Step step, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        step();
    }
    return done();
}

}  // namespace kit
