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
const double kLevelAttack = Coefficient(0.08), kLevelRelease = Coefficient(0.4);
const double kGainSmooth = Coefficient(0.05);
const double kRelease = Coefficient(0.08);  // the limiter lets go over about 80 ms

}  // namespace

MasterBus::MasterBus() {
    wanted.fill(1.0);
    box.fill(1.0);
}

double MasterBus::InterSamplePeak(int channel) const {
    const auto& h = history[size_t(channel)];
    double peak = 0;
    for (int p = 0; p < 3; ++p) {
        double y = 0;
        for (int k = 0; k < kTapCount; ++k) y += kTaps.at[p][k] * h[size_t((historyAt + k) % kTapCount)];
        peak = std::max(peak, std::abs(y));
    }
    return peak;
}

void MasterBus::Process(float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        double l = stereo[2 * i], r = stereo[2 * i + 1];
        // The compressor: a slow level of the sum, over a low threshold at a soft ratio, then make-up.
        const double power = 0.5 * (l * l + r * r);
        level += (power > level ? kLevelAttack : kLevelRelease) * (power - level);
        double target = 1.0;
        if (level > kThreshold * kThreshold) {
            const double overDb = 10 * std::log10(level / (kThreshold * kThreshold));
            target = FromDb(-overDb * (1 - 1 / kRatio));
        }
        compressorGain += kGainSmooth * (target - compressorGain);
        l *= compressorGain * kMakeup;
        r *= compressorGain * kMakeup;

        // The limiter: the gain this frame needs, from its samples and the peaks just before them.
        history[0][size_t(historyAt)] = l;
        history[1][size_t(historyAt)] = r;
        historyAt = (historyAt + 1) % kTapCount;
        const double peak = std::max({std::abs(l), std::abs(r), InterSamplePeak(0), InterSamplePeak(1)});
        const double need = peak > kCeiling ? kCeiling / peak : 1.0;
        // Hold the least gain any frame in the window needs, released slowly, then average over the
        // window: the gain is down to what a peak needs by the time the peak comes out.
        wanted[size_t(windowAt)] = need;
        double least = need;
        for (const double w : wanted) least = std::min(least, w);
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
