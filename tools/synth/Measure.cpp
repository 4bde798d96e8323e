/*
 * Turns stereo buffers into single figures for steps, levels, loudness, spectrum and stereo width.
 * The level and step measures work on the samples directly, while ShareAbove and the InScale here
 * go through Spectrum, which cuts the signal into overlapping windowed frames and transforms them
 * with Fft. Loudness and MeanLoudness both end in GatedLoudness and differ in whether its second
 * gate applies. No state outlives a call, and silence gives a fixed figure (0, 1 or -200) where a
 * ratio or logarithm would have no value.
 */
#include "tools/synth/Measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace synth {
namespace {

using Complex = std::complex<double>;


// Power spectra of Hann-windowed frames of the mono sum, summed over the whole signal.
std::vector<double> Spectrum(const Stereo& s, size_t size) {
    std::vector<double> power(size / 2, 0.0);
    std::vector<Complex> frame(size);
    // Frames advance by half their size, so a sound at the faded edge of one window lies near the
    // middle of the next. The sums are not divided by the number of frames, so only ratios between
    // bins mean anything. A signal shorter than size gives zeros throughout, and samples after the
    // last whole frame are left out.
    for (size_t at = 0; at + size <= s.Frames(); at += size / 2) {
        for (size_t i = 0; i < size; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(size));
            frame[i] = w * 0.5 * (double(s.left[at + i]) + double(s.right[at + i]));
        }
        Fft(frame);
        for (size_t k = 0; k < size / 2; ++k) power[k] += std::norm(frame[k]);
    }
    return power;
}

// A biquad in direct form, for the K-weighting filters.
struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double Next(double x) {
        const double y = b0 * x + z1;
        // Has to come before z2 is overwritten: it needs the z2 left by the previous sample.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

}  // namespace

double LargestStep(const Stereo& s, size_t from, size_t to) {
    double most = 0;
    // Index i stands for the step from i - 1 to i, so counting starts at 1 even when from is 0.
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.Frames()); ++i)
        most = std::max({most, double(std::abs(s.left[i] - s.left[i - 1])), double(std::abs(s.right[i] - s.right[i - 1]))});
    return most;
}

double JoinStep(const Stereo& before, const Stereo& after) {
    if (before.Frames() == 0 || after.Frames() == 0) return 0;
    const size_t last = before.Frames() - 1;
    return std::max(std::abs(double(after.left[0]) - before.left[last]), std::abs(double(after.right[0]) - before.right[last]));
}

double Offset(const Stereo& s) {
    if (s.Frames() == 0) return 0;
    double l = 0, r = 0;
    for (size_t i = 0; i < s.Frames(); ++i) {
        l += s.left[i];
        r += s.right[i];
    }
    return std::max(std::abs(l), std::abs(r)) / double(s.Frames());
}

double TruePeak(const Stereo& s) {
    // Windowed-sinc interpolation at the three points between each pair of samples.
    constexpr int kHalf = 16, kPhases = 4;
    double taps[kPhases][2 * kHalf];
    for (int p = 0; p < kPhases; ++p) {
        for (int k = 0; k < 2 * kHalf; ++k) {
            // The point sought lies p/4 after sample i, and tap k weighs sample i + k - 15: for p
            // = 2 and k = 15 that is sample i itself, at x = -0.5. x runs from -15.75 to 16,
            // inside the window's zeros at -17 and 17.
            const double x = double(k - kHalf + 1) - double(p) / kPhases;
            const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / (kHalf + 1));
            taps[p][k] = sinc * window;
        }
    }
    double peak = 0;
    for (const auto* ch : {&s.left, &s.right}) {
        const auto& x = *ch;
        const long n = long(x.size());
        for (long i = 0; i < n; ++i) {
            peak = std::max(peak, double(std::abs(x[size_t(i)])));
            // Phase 0 is the sample itself, already taken above. Neighbours beyond either end
            // count as silence.
            for (int p = 1; p < kPhases; ++p) {
                double y = 0;
                for (int k = 0; k < 2 * kHalf; ++k) {
                    const long j = i + k - kHalf + 1;
                    if (j >= 0 && j < n) y += taps[p][k] * x[size_t(j)];
                }
                peak = std::max(peak, std::abs(y));
            }
        }
    }
    return peak;
}

double Loudness(const Stereo& s) { return GatedLoudness(s, true); }
double MeanLoudness(const Stereo& s) { return GatedLoudness(s, false); }

double GatedLoudness(const Stereo& s, bool relativeGate) {
    // K-weighting at 48 kHz: a high shelf, then a high-pass (ITU-R BS.1770).
    std::vector<double> power(s.Frames(), 0.0);
    for (const auto* ch : {&s.left, &s.right}) {
        // Both filters start afresh for each channel, or the end of the left one would ring into
        // the right.
        Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
        Biquad high{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
        for (size_t i = 0; i < s.Frames(); ++i) {
            const double y = high.Next(shelf.Next((*ch)[i]));
            power[i] += y * y;
        }
    }
    const size_t block = 19200, hop = 4800;  // 400 ms, 75 % overlap
    std::vector<double> blocks;
    // A block must fit whole, so a signal shorter than 400 ms has none and comes out as -200.
    for (size_t at = 0; at + block <= power.size(); at += hop) {
        double sum = 0;
        for (size_t i = at; i < at + block; ++i) sum += power[i];
        blocks.push_back(sum / double(block));
    }
    auto lufs = [](double z) { return z > 0 ? -0.691 + 10 * std::log10(z) : -200.0; };
    auto gated = [&](double gate) {
        double sum = 0;
        size_t count = 0;
        for (const double z : blocks) {
            if (lufs(z) > gate) {
                sum += z;
                ++count;
            }
        }
        return count ? sum / double(count) : 0.0;
    };
    const double absolute = gated(-70);
    if (absolute <= 0) return -200;
    // The second gate lies 10 below the loudness of what passed the first. A mean power of 0.01 is
    // -0.691 - 20 = -20.7 LUFS, so blocks at -30.7 or less drop out. The loudest block is never
    // below the mean, so at least one is left to average.
    return relativeGate ? lufs(gated(lufs(absolute) - 10)) : lufs(absolute);
}

double Rms(const Stereo& s) {
    if (s.Frames() == 0) return 0;
    double sum = 0;
    // Samples of both channels are pooled, so a sound in one channel reads 3 dB lower than the
    // same sound in both.
    for (size_t i = 0; i < s.Frames(); ++i) sum += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
    return std::sqrt(sum / double(2 * s.Frames()));
}

double ShareAbove(const Stereo& s, double hz) {
    // Each channel on its own: the stereo side may hold what the sum cancels.
    double above = 0, all = 0;
    for (const auto* ch : {&s.left, &s.right}) {
        Stereo mono;
        mono.left = *ch;
        mono.right = *ch;
        const auto power = Spectrum(mono, 4096);
        // Bin 0, the constant offset, stays out of both sums. Bins lie 48000 / 4096 = 11.7 Hz
        // apart, so for 20000 Hz the upper share begins at bin 1707 (20003.9 Hz).
        for (size_t k = 1; k < power.size(); ++k) {
            all += power[k];
            if (double(k) * kRate / 4096 > hz) above += power[k];
        }
    }
    return all > 0 ? above / all : 0;
}

double InScale(const Stereo& s, const Key& key, std::array<double, 12>* chroma) {
    const size_t size = 65536;  // 0.7 Hz a bin: the window keeps within a semitone even at 55 Hz
    const auto power = Spectrum(s, size);
    // Only the partials count: the peaks of the spectrum that stand clear of the floor, each with its
    // window's main lobe. Noise and the broad click of an onset belong to no note.
    double top = 0;
    for (const double p : power) top = std::max(top, p);
    double in = 0, all = 0;
    for (size_t k = 3; k + 3 < power.size(); ++k) {
        const double hz = double(k) * kRate / double(size);
        if (hz < 55 || hz > 5000) continue;
        const double p = power[k];
        // A partial must reach a hundred-thousandth of the strongest bin's power (50 dB down) and
        // top two bins on either side. The comparison is strict only towards the lower bins, so
        // two equal neighbouring bins count once, at the lower one.
        if (p < top * 1e-5 || p <= power[k - 1] || p < power[k + 1] || p <= power[k - 2] || p < power[k + 2]) continue;
        const double energy = power[k - 1] + p + power[k + 1];
        // Rounds to the nearest MIDI note: 440 Hz gives 69, and 450 Hz gives 69.39 and so 69 as
        // well.
        const int note = int(std::lround(69 + 12 * std::log2(hz / 440)));
        all += energy;
        if (InScale(note, key)) in += energy;
        // Adds to what the caller passed in, so the array must start at zero for the shares to sum
        // to 1.
        if (chroma) (*chroma)[size_t(note % 12)] += energy;
    }
    if (chroma && all > 0)
        for (double& c : *chroma) c /= all;
    // With no partial found, as in silence or a signal shorter than one frame, nothing is off key
    // and the answer is 1.
    return all > 0 ? in / all : 1;
}

double Correlation(const Stereo& s) {
    double lr = 0, ll = 0, rr = 0;
    for (size_t i = 0; i < s.Frames(); ++i) {
        lr += double(s.left[i]) * s.right[i];
        ll += double(s.left[i]) * s.left[i];
        rr += double(s.right[i]) * s.right[i];
    }
    // The means are not removed, so an offset shared by both channels pulls the figure towards 1.
    // A silent channel counts as 1 too.
    return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
}

void Fft(std::vector<Complex>& a) {
    const size_t n = a.size();
    // Puts the entries in bit-reversed order, with j counting up from its top bit downwards. For n
    // = 8, entry 1 trades places with 4 and 3 with 6; the test i < j keeps a pair from being
    // swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into ones of length len, doubling until the whole array
    // is one. The result is not scaled by n.
    for (size_t len = 2; len <= n; len <<= 1) {
        const Complex w = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            Complex x = 1;
            for (size_t k = 0; k < len / 2; ++k, x *= w) {
                const Complex u = a[i + k], v = a[i + k + len / 2] * x;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

}  // namespace synth
