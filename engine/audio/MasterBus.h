// MasterBus: what the sum of the voices goes through on its way out — a make-up
// gain that brings what five performers play to -14 LUFS (the loops are made
// equally loud, docs/music.md), a soft clip that rounds off the few peaks over
// its knee, and a true-peak limiter that holds every sample and the peaks between
// them at -1 dBTP, one-shots over a full stage included. A compressor stands
// before them with its threshold far above any groove (a slow level, tens of
// milliseconds): it only acts on a stack far louder than a stage plays, so the
// gain does not move with the beat, nor re-level on a solo or unsolo.
//
// Runs on the thread that renders (the audio thread, or the main thread offline):
// Process never locks and never allocates. The limiter looks kLookahead frames
// ahead, so what comes out is that many frames late against what goes in; the
// mixer's raw sum (before the bus) stays on the tick's samples for exactness
// checks.
//
//   engine::MasterBus bus;
//   bus.Process(stereo, frames);   // in place, 2 * frames floats
#pragma once
#include <array>
#include <cstdint>

namespace engine {

class MasterBus {
public:
    static constexpr int kLookahead = 64;       // frames, 1.3 ms
    static constexpr double kCeilingDb = -1.2;  // true peak, a little under -1 dBTP: the estimate is short
    static constexpr double kThresholdDb = -10.0, kRatio = 2.0, kMakeupDb = 6.8;
    static constexpr double kKneeDb = -7.0;  // peaks over it are rounded off towards the ceiling (a soft clip)

    MasterBus();
    void Process(float* stereo, int frames);

private:
    // The peak between the last two samples of either channel, by 4x interpolation.
    double InterSamplePeak() const;

    double level = 0.0;           // the compressor's mean square
    double compressorGain = 1.0;
    // The limiter: the last inputs (for the peak between samples), the delay line, and the gains.
    // Each channel's last 16 inputs are kept twice over, so the taps read them in one straight run.
    std::array<std::array<double, 32>, 2> history{};
    int historyAt = 0;
    std::array<float, 2 * kLookahead> delay{};
    int at = 0;
    // Over the frame coming out and every frame after it: the gain each needs, and the held gain.
    static constexpr int kWindow = kLookahead + 1;
    std::array<double, kWindow> box{};
    int windowAt = 0;
    // The least gain the window's frames need, kept as a rising run of (gain, frame) from which the
    // frames that have left the window fall off the front: the same least as a scan, at a step's cost.
    std::array<double, kWindow + 1> runGain{};
    std::array<int64_t, kWindow + 1> runFrame{};
    int runFront = 0, runSize = 0;
    int64_t frameIndex = 0;
    double held = 1.0;         // the released hold of the wanted gain
    double boxSum = kWindow;   // moving sum of the held gain over the window
};

}  // namespace engine
