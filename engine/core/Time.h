// Time as the game reads it: scaled and unscaled time since start, real time,
// frame delta, time scale, the fixed step and the target frame rate.
// Reads go to the current engine (Engine::Current()).
//
// Headless and in tests the clock is virtual: each Engine::Step advances it by
// exactly one frame (1 / target frame rate). In a window it follows a clock
// source (the audio device's, so due times map onto samples without drift).
#pragma once

namespace engine {

class Clock {
public:
    double Time() const { return scaled; }                // scaled seconds since start
    double UnscaledTime() const { return unscaled; }
    double RealTime() const;                              // wall-clock seconds since the engine started
    double Delta() const { return delta; }                // scaled duration of this frame
    double UnscaledDelta() const { return unscaledDelta; }
    double TimeScale() const { return timeScale; }
    void SetTimeScale(double scale);                      // negative values are taken as 0
    double FixedDelta() const { return fixedDelta; }      // 0.02 s
    int TargetFrameRate() const { return targetFrameRate; }
    void SetTargetFrameRate(int fps);                     // values below 1 are taken as 60
    long long FrameCount() const { return frames; }
    bool Virtual() const { return isVirtual; }

private:
    friend class Engine;
    void Advance(double newUnscaled);

    bool isVirtual = true;
    double scaled = 0, unscaled = 0, delta = 0, unscaledDelta = 0;
    double timeScale = 1;
    double fixedDelta = 0.02;
    int targetFrameRate = 60;
    long long frames = 0;
    double realStart = 0;
    // The virtual clock counts frames since the last rate change, so N frames
    // are exactly N / rate seconds, never a sum of rounded steps.
    double virtualBase = 0;
    long long virtualFrames = 0;
    // Scaled time likewise: base + (unscaled - unscaledAtChange) * scale.
    double scaledBase = 0, unscaledAtScaleChange = 0;
};

// Seconds of a monotonic wall clock (for real-time hosts).
double WallClockSeconds();

// Shorthands for the current engine's clock.
namespace Time {
double Real();
double Delta();
double Scale();
}  // namespace Time

}  // namespace engine
