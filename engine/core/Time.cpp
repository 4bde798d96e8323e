/*
 * Derives scaled time from unscaled time as a base plus the unscaled time passed since the last
 * scale change, times the scale. Advance moves both forward and counts the frame, and the setters
 * move the bases so that a new scale or rate counts from now on. The Time shorthands read the
 * current engine's clock.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"

namespace engine {
namespace {
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double Clock::RealTime() const { return WallSeconds() - realStart; }

void Clock::SetTimeScale(double scale) {
    scale = std::max(0.0, scale);
    // Rebasing keeps time continuous: with both times at 10, a scale of 0.5 gives 10 + 2 * 0.5 =
    // 11 once unscaled time reaches 12.
    scaledBase = scaled;
    unscaledAtScaleChange = unscaled;
    timeScale = scale;
}

void Clock::SetTargetFrameRate(int fps) {
    if (fps < 1) fps = 60;
    virtualBase = unscaled;
    virtualFrames = 0;
    targetFrameRate = fps;
}

void Clock::Advance(double newUnscaled) {
    // A long stall (a debugger, a dragged window) must not fast-forward the game by seconds.
    constexpr double kMaxDelta = 1.0 / 3.0;
    unscaledDelta = std::max(0.0, newUnscaled - unscaled);
    const double before = scaled;
    // Only scaled time is held back: a 2 s stall at scale 1 lowers the base by 1.667, so scaled
    // time gains 1/3 s while unscaled time gains the full 2.
    if (!isVirtual && unscaledDelta > kMaxDelta) scaledBase -= (unscaledDelta - kMaxDelta) * timeScale;
    unscaled = newUnscaled;
    scaled = scaledBase + (unscaled - unscaledAtScaleChange) * timeScale;
    delta = scaled - before;
    ++frames;
}

namespace Time {
double Real() { return Engine::Current().GetClock().RealTime(); }
double Delta() { return Engine::Current().GetClock().Delta(); }
double Scale() { return Engine::Current().GetClock().TimeScale(); }
}  // namespace Time

double WallClockSeconds() { return WallSeconds(); }

}  // namespace engine
