// Dsp: the small signal pieces every instrument is built from.
//
// All of it is plain arithmetic on doubles with no hidden state beyond the
// objects themselves, so a sound depends only on its recipe: the noise source
// is a fixed-seed generator, oscillators start at a given phase, and nothing
// reads the clock. Frequencies are in Hz, times in seconds, at kRate.
//
//   synth::Svf lp;  lp.Set(800, 0.7);          // resonant low-pass at 800 Hz
//   synth::Saw saw(110);                        // band-limited saw at 110 Hz
//   for (...) out = lp.Low(saw.Next());
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

#include "engine/audio/MixerRate.h"
namespace synth {

constexpr double kRate = engine::kMixerRate;  // what the game mixes at: no resampling at load
constexpr double kTwoPi = 2 * std::numbers::pi;

// FNV-1a, to derive fixed seeds from names.
constexpr uint64_t Hash(std::string_view text, uint64_t h = 1469598103934665603ull) {
    for (const char c : text) h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h;
}

// xorshift64*: fast, and the same numbers on every run and machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    uint64_t Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double Bipolar() { return 2 * Uniform() - 1; }                                    // [-1, 1)

private:
    uint64_t state;
};

// Stereo float buffer; both channels always have the same length.
struct Stereo {
    std::vector<float> left, right;
    Stereo() = default;
    explicit Stereo(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t Frames() const { return left.size(); }
    float Peak() const {
        float peak = 0;
        for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
        return peak;
    }
};

// Band-limiting correction of a naive step at phase t (0..1) for increment dt.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

class Saw {
public:
    explicit Saw(double hz = 0, double phase = 0) : phase(phase) { SetHz(hz); }
    void SetHz(double hz) { inc = hz / kRate; }
    double Next() {
        const double out = 2 * phase - 1 - PolyBlep(phase, inc);
        Advance();
        return out;
    }
    double NextSquare() {  // same oscillator as a square wave
        double out = phase < 0.5 ? 1 : -1;
        out += PolyBlep(phase, inc);
        double shifted = phase + 0.5;
        if (shifted >= 1) shifted -= 1;
        out -= PolyBlep(shifted, inc);
        Advance();
        return out;
    }

private:
    void Advance() {
        phase += inc;
        if (phase >= 1) phase -= 1;
    }
    double phase, inc = 0;
};

class Sine {
public:
    explicit Sine(double phase = 0) : phase(phase) {}
    // Advances by hz and returns sin of the phase before the step, plus a phase offset (for FM).
    double Next(double hz, double offset = 0) {
        const double out = std::sin(kTwoPi * phase + offset);
        phase += hz / kRate;
        phase -= std::floor(phase);
        return out;
    }

private:
    double phase;
};

// State-variable filter (trapezoidal): low, band and high outputs of one update.
class Svf {
public:
    // q from 0.5 (soft) up; resonance r in 0..1 maps to q = 0.5 .. 20 through QFromResonance.
    void Set(double hz, double q) {
        hz = std::clamp(hz, 10.0, kRate * 0.45);
        const double g = std::tan(std::numbers::pi * hz / kRate);
        k = 1 / q;
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void Process(double x) {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
    double Low(double x) { Process(x); return low; }
    double Band(double x) { Process(x); return band; }
    double High(double x) { Process(x); return high; }
    static double QFromResonance(double r) { return 0.5 + r * r * 19.5; }

    double low = 0, band = 0, high = 0;

private:
    double k = 2, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
};

// One-pole low-pass; high-pass is the input minus it.
class OnePole {
public:
    void Set(double hz) { a = 1 - std::exp(-kTwoPi * std::min(hz, kRate * 0.45) / kRate); }
    double Low(double x) { return z += a * (x - z); }
    double High(double x) { return x - Low(x); }

private:
    double a = 1, z = 0;
};

// Takes out a constant offset (a high-pass at about 5 Hz), leaving what is heard alone.
class DcBlock {
public:
    double Next(double x) {
        y = x - x1 + kPole * y;
        x1 = x;
        return y;
    }

private:
    static constexpr double kPole = 1 - kTwoPi * 5 / kRate;
    double x1 = 0, y = 0;
};

// Band-pass (bandwidth in Hz) with a peak gain of 1 at its centre; Set may be called while it runs.
class BandPass {
public:
    void Set(double hz, double bandwidth) {
        hz = std::clamp(hz, 20.0, kRate * 0.45);
        const double w = kTwoPi * hz / kRate;
        const double alpha = std::sin(w) * bandwidth / (2 * hz);  // sin(w) / 2Q with Q = hz / bandwidth
        const double a0 = 1 + alpha;
        b0 = alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double Next(double x) {
        const double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Envelope shapes, as functions of time so a voice needs no envelope state.
// Attack: a smooth rise over `attack` seconds (no corner at either end).
inline double Rise(double t, double attack) {
    if (t >= attack) return 1;
    if (t <= 0) return 0;
    const double u = t / attack;
    return u * u * (3 - 2 * u);
}
// Decay to 1/1000 (-60 dB) over `seconds`.
inline double Fall(double t, double seconds) { return std::exp(-6.907755 * std::max(t, 0.0) / seconds); }
// Release over `seconds` that reaches exactly zero at its end.
inline double Release(double t, double seconds) {
    if (t <= 0) return 1;
    if (t >= seconds) return 0;
    const double u = t / seconds;
    return std::exp(-5 * u) * (1 - u);
}

// Soft saturation with unity gain for small signals.
inline double Saturate(double x, double drive) {
    if (drive <= 0) return x;
    const double k = 1 + 6 * drive;
    return std::tanh(k * x) / k;
}

// Soft-limits a whole voice against its own peak: the peak stays where it is and the body of
// the sound comes up (by k / tanh k at most), so a spiky attack does not set the loop's level.
inline void Tame(Stereo& s, double k) {
    const double peak = s.Peak();
    if (peak <= 0) return;
    const double norm = peak / std::tanh(k);
    for (size_t i = 0; i < s.Frames(); ++i) {
        s.left[i] = float(std::tanh(k * s.left[i] / peak) * norm);
        s.right[i] = float(std::tanh(k * s.right[i] / peak) * norm);
    }
}

}  // namespace synth
