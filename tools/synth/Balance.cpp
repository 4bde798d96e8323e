/*
 * Measures rendered audio and reduces it to levels in dB, ratios and times. ThirdOctaves turns
 * samples into band levels; PowerSum, TiltOf and SpectralCorrelation work on such levels alone,
 * while WorstPairDipDb, MonoLossDb and ReverbSeconds go through samples. Energies are added as
 * plain powers and pass through Db only afterwards. Nothing is kept between calls.
 */
#include "tools/synth/Balance.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "tools/synth/Effects.h"
#include "tools/synth/Measure.h"

namespace synth {
namespace {

using Complex = std::complex<double>;


constexpr size_t kSize = 16384;  // 2.9 Hz a bin: the 25 Hz band holds a few
// Takes a power, not an amplitude, hence 10 and not 20. Zero gives -200 instead of minus infinity,
// so silent bands can still be summed and compared.
double Db(double p) { return p > 0 ? 10 * std::log10(p) : -200; }

}  // namespace

// Adds up the power spectra of half-overlapping Hann-windowed frames without averaging, so levels
// grow with length. Samples after the last full frame are left out, and a sound shorter than kSize
// gives -200 dB in every band.
std::vector<Band> ThirdOctaves(const Stereo& s) {
    std::vector<double> power(kSize / 2, 0.0);
    std::vector<Complex> frame(kSize);
    for (const auto* ch : {&s.left, &s.right}) {
        for (size_t at = 0; at + kSize <= ch->size(); at += kSize / 2) {
            for (size_t i = 0; i < kSize; ++i) {
                const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(kSize));
                frame[i] = w * double((*ch)[at + i]);
            }
            Fft(frame);
            for (size_t k = 0; k < kSize / 2; ++k) power[k] += std::norm(frame[k]);
        }
    }
    std::vector<Band> bands;
    for (int k = -17; k <= 13; ++k) {  // 20 Hz .. 20 kHz
        const double hz = 1000 * std::pow(2.0, k / 3.0);
        // A sixth of an octave either way makes neighbouring bands meet: k = 0 runs from about 891
        // to 1122 Hz. The half-open test below keeps a bin on an edge from counting twice.
        const double lo = hz * std::pow(2.0, -1.0 / 6), hi = hz * std::pow(2.0, 1.0 / 6);
        double e = 0;
        for (size_t b = 1; b < power.size(); ++b) {
            const double f = double(b) * kRate / double(kSize);
            if (f >= lo && f < hi) e += power[b];
        }
        bands.push_back({hz, Db(e)});
    }
    return bands;
}

// The first part sets the band count and centres, so the others need at least as many bands in the
// same order. Two parts at -20 dB give 0.01 + 0.01 = 0.02, about -17 dB.
std::vector<Band> PowerSum(const std::vector<const std::vector<Band>*>& parts) {
    std::vector<Band> out;
    if (parts.empty()) return out;
    out = *parts.front();
    for (size_t b = 0; b < out.size(); ++b) {
        double p = 0;
        for (const auto* part : parts) p += std::pow(10.0, (*part)[b].db / 10);
        out[b].db = Db(p);
    }
    return out;
}

Tilt TiltOf(const std::vector<Band>& bands) {
    Tilt t;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Band& b : bands) {
        // The outermost centres wanted are really 99.2 and 10079 Hz, so limits of exactly 100 and
        // 10000 would drop both.
        if (b.hz < 99 || b.hz > 10100) continue;
        const double x = std::log2(b.hz / 1000);
        n += 1;
        sx += x;
        sy += b.db;
        sxx += x * x;
        sxy += x * b.db;
    }
    // One point fixes no slope (the divisor below would be zero), so every figure keeps its
    // default.
    if (n < 2) return t;
    t.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double at = (sy - t.slope * sx) / n;  // the line at 1 kHz
    const auto line = [&](double hz) { return at + t.slope * std::log2(hz / 1000); };
    for (const Band& b : bands) {
        if (b.hz < 99 || b.hz > 10100) continue;
        if (std::abs(b.db - line(b.hz)) > std::abs(t.worstDb)) t.worstDb = b.db - line(b.hz);
        (void)b;
    }
    double all = 0, low = 0;
    for (const Band& b : bands) {
        const double p = std::pow(10.0, b.db / 10);
        all += p;
        if (b.hz < 57) low += p;  // the bands up to 50 Hz (their top edge is 56 Hz)
        // This centre is really 62.5 Hz, hence the tolerance; the band took no part in the fit.
        if (std::abs(b.hz - 63) < 2) t.at63Db = b.db - line(b.hz);
    }
    t.below60 = all > 0 ? low / all : 0;
    return t;
}

// Pearson correlation, so a plain gain between the loops changes nothing. b is read at a's indexes
// and must hold the same bands.
double SpectralCorrelation(const std::vector<Band>& a, const std::vector<Band>& b) {
    double topA = -200, topB = -200;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].hz < 39 || a[i].hz > 16500) continue;
        topA = std::max(topA, a[i].db);
        topB = std::max(topB, b[i].db);
    }
    std::vector<std::pair<double, double>> pts;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].hz < 39 || a[i].hz > 16500) continue;
        // With a top of -10 dB, a band at -90 counts as -70, so differences between near-silent
        // bands carry no weight.
        pts.emplace_back(std::max(a[i].db, topA - 60), std::max(b[i].db, topB - 60));
    }
    if (pts.size() < 3) return 1;
    double ma = 0, mb = 0;
    for (const auto& [x, y] : pts) {
        ma += x;
        mb += y;
    }
    ma /= double(pts.size());
    mb /= double(pts.size());
    double ab = 0, aa = 0, bb = 0;
    for (const auto& [x, y] : pts) {
        ab += (x - ma) * (y - mb);
        aa += (x - ma) * (x - ma);
        bb += (y - mb) * (y - mb);
    }
    // Levels that are all equal have no variance to divide by and count as a match.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1;
}

// Windows do not overlap and a partial last one is ignored; `window` must be above zero, as the
// loop advances by it.
double WorstPairDipDb(const Stereo& a, const Stereo& b, size_t window) {
    const size_t n = std::min(a.Frames(), b.Frames());
    std::vector<std::pair<double, double>> windows;  // (together, apart)
    double loudest = 0;
    for (size_t at = 0; at + window <= n; at += window) {
        double together = 0, apart = 0;
        for (size_t i = at; i < at + window; ++i) {
            const double l = double(a.left[i]) + b.left[i], r = double(a.right[i]) + b.right[i];
            together += l * l + r * r;
            apart += double(a.left[i]) * a.left[i] + double(a.right[i]) * a.right[i] + double(b.left[i]) * b.left[i] +
                     double(b.right[i]) * b.right[i];
        }
        windows.emplace_back(together, apart);
        loudest = std::max(loudest, apart);
    }
    double worst = 0;
    // The loudest window is known only after the first loop. The strict test also skips silence,
    // avoiding 0 / 0, and starting from 0 hides gains such as the +3 dB of two identical loops.
    for (const auto& [together, apart] : windows)
        if (apart > loudest * 1e-4) worst = std::min(worst, Db(together / apart));
    return worst;
}

double MonoLossDb(const Stereo& s) {
    double stereo = 0, mono = 0;
    for (size_t i = 0; i < s.Frames(); ++i) {
        const double m = 0.5 * (double(s.left[i]) + s.right[i]);
        stereo += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
        mono += 2 * m * m;
    }
    // A hard-panned sound of 1 and 0 gives 1 / 0.5, about 3 dB. Sides that cancel fully give 200,
    // silence 0.
    return mono > 0 ? Db(stereo / mono) : (stereo > 0 ? 200 : 0);
}

double ReverbSeconds(const Params& loopSettings) {
    if (loopSettings.Number("reverb") <= 0) return 0;
    Params p = loopSettings;
    // Changed on a copy: echoes, ducking and saturation would all bend the decay being measured.
    p.SetNumber("delay", 0);
    p.SetNumber("duck", 0);
    p.SetNumber("drive", 0);
    const size_t n = size_t(6 * kRate);
    Stereo impulse(n);
    impulse.left[0] = impulse.right[0] = 1;
    Stereo wet = ApplyOneShotEffects(impulse, p, 24000);
    wet.left[0] -= impulse.left[0];  // the dry impulse is no part of the decay (filters aside)
    wet.right[0] -= impulse.right[0];
    // Schroeder's backward integration of the energy.
    std::vector<double> tail(n + 1, 0.0);
    // Runs backwards so that tail[i] holds all energy from i to the end, which makes a curve that
    // never rises; the extra last element is the zero it starts from.
    for (size_t i = n; i-- > 0;) tail[i] = tail[i + 1] + double(wet.left[i]) * wet.left[i] + double(wet.right[i]) * wet.right[i];
    if (tail[0] <= 0) return 0;
    size_t t5 = 0, t35 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double db = Db(tail[i] / tail[0]);
        // Zero can mean "not found yet" because the curve starts at 0 dB, so index 0 never
        // qualifies.
        if (!t5 && db <= -5) t5 = i;
        if (db <= -35) {
            t35 = i;
            break;
        }
    }
    if (!t5 || !t35) return 6;
    // The 30 dB between the two points is doubled to 60: 0.4 s apart reads as 0.8 s.
    return 2.0 * double(t35 - t5) / kRate;
}

}  // namespace synth
