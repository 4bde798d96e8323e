#include "engine/audio/MasterBus.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/MixerRate.h"

namespace engine {
namespace {

constexpr double kRate = kMixerRate;
double FromDb(double db) { return std::pow(10.0, db / 20); }
// One-pole smoothing coefficient for a time constant in seconds.
double Coefficient(double seconds) { return 1 - std::exp(-1 / (seconds * kRate)); }

// Windowed-sinc taps for the points a quarter, a half and three quarters between the middle two of 16.
constexpr int kTapCount = 16;
struct Taps {
    double at[3][kTapCount];
    Taps() {
        for (int p = 0; p < 3; ++p) {
            for (int k = 0; k < kTapCount; ++k) {
                const double x = double(k - kTapCount / 2 + 1) - double(p + 1) / 4;
                const double sinc = x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
                at[p][k] = sinc * (0.5 + 0.5 * std::cos(M_PI * x / (kTapCount / 2 + 0.5)));
            }
        }
    }
};
const Taps kTaps;

const double kCeiling = FromDb(MasterBus::kCeilingDb);
const double kThreshold = FromDb(MasterBus::kThresholdDb);
const double kMakeup = FromDb(MasterBus::kMakeupDb);
const double kKnee = FromDb(MasterBus::kKneeDb);
const double kClipTop = FromDb(MasterBus::kCeilingDb - 1.4);  // under the ceiling: what peaks between samples is left is small

// Unchanged up to the knee, then bending smoothly (no corner) towards the ceiling it never reaches.
double SoftClip(double x) {
    const double a = std::abs(x);
    if (a <= kKnee) return x;
    const double room = kClipTop - kKnee;
    return std::copysign(kKnee + room * std::tanh((a - kKnee) / room), x);
}
const double kLevelAttack = Coefficient(0.08), kLevelRelease = Coefficient(0.4);
const double kGainSmooth = Coefficient(0.05);
const double kRelease = Coefficient(0.08);  // the limiter lets go over about 80 ms

}  // namespace

MasterBus::MasterBus() { box.fill(1.0); }

double MasterBus::InterSamplePeak() const {
    // Oldest first, as the taps are ordered; each sum adds its terms in tap order.
    const double* hl = history[0].data() + historyAt;
    const double* hr = history[1].data() + historyAt;
    double l0 = 0, l1 = 0, l2 = 0, r0 = 0, r1 = 0, r2 = 0;
    for (int k = 0; k < kTapCount; ++k) {
        l0 += kTaps.at[0][k] * hl[k];
        l1 += kTaps.at[1][k] * hl[k];
        l2 += kTaps.at[2][k] * hl[k];
        r0 += kTaps.at[0][k] * hr[k];
        r1 += kTaps.at[1][k] * hr[k];
        r2 += kTaps.at[2][k] * hr[k];
    }
    return std::max({std::abs(l0), std::abs(l1), std::abs(l2), std::abs(r0), std::abs(r1), std::abs(r2)});
}

void MasterBus::Process(float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        double l = stereo[2 * i], r = stereo[2 * i + 1];
        // The compressor: a slow level of the sum, over a low threshold at a soft ratio, then make-up.
        const double power = 0.5 * (l * l + r * r);
        level += (power > level ? kLevelAttack : kLevelRelease) * (power - level);
        double target = 1.0;
        // Over the threshold by x in power, the gain is x^(-(1 - 1/ratio) / 2): at 2:1, one over x's fourth root.
        static_assert(kRatio == 2.0, "the compressor's curve below is the one for 2:1");
        if (level > kThreshold * kThreshold) target = 1.0 / std::sqrt(std::sqrt(level / (kThreshold * kThreshold)));
        compressorGain += kGainSmooth * (target - compressorGain);
        l = SoftClip(l * compressorGain * kMakeup);
        r = SoftClip(r * compressorGain * kMakeup);

        // The limiter: the gain this frame needs, from its samples and the peaks just before them.
        history[0][size_t(historyAt)] = history[0][size_t(historyAt + kTapCount)] = l;
        history[1][size_t(historyAt)] = history[1][size_t(historyAt + kTapCount)] = r;
        historyAt = (historyAt + 1) % kTapCount;
        const double peak = std::max({std::abs(l), std::abs(r), InterSamplePeak()});
        const double need = peak > kCeiling ? kCeiling / peak : 1.0;
        // Hold the least gain any frame in the window needs, released slowly, then average over the
        // window: the gain is down to what a peak needs by the time the peak comes out.
        constexpr int kRun = kWindow + 1;
        while (runSize > 0 && runGain[size_t((runFront + runSize - 1) % kRun)] >= need) --runSize;
        runGain[size_t((runFront + runSize) % kRun)] = need;
        runFrame[size_t((runFront + runSize) % kRun)] = frameIndex;
        ++runSize;
        while (runFrame[size_t(runFront)] <= frameIndex - kWindow) {
            runFront = (runFront + 1) % kRun;
            --runSize;
        }
        ++frameIndex;
        // Frames before the first count as needing no reduction, as a window of ones would.
        const double least = frameIndex < kWindow ? std::min(runGain[size_t(runFront)], 1.0) : runGain[size_t(runFront)];
        held = std::min(least, held + kRelease * (1 - held));
        boxSum += held - box[size_t(windowAt)];
        box[size_t(windowAt)] = held;
        windowAt = (windowAt + 1) % kWindow;
        if (windowAt == 0) {  // sum afresh once a window, so rounding never builds up
            boxSum = 0;
            for (const double b : box) boxSum += b;
        }
        const double gain = std::min(boxSum / kWindow, held);

        const float outL = delay[size_t(2 * at)], outR = delay[size_t(2 * at + 1)];
        delay[size_t(2 * at)] = float(l);
        delay[size_t(2 * at + 1)] = float(r);
        at = (at + 1) % kLookahead;
        stereo[2 * i] = float(outL * gain);
        stereo[2 * i + 1] = float(outR * gain);
    }
}

}  // namespace engine
