/*
 * Runs a dry stereo sound through one chain: high-pass, low-pass, drive, delay, reverb and offset
 * blocker, then width, pan and ducking. EffectTailSeconds works out from the settings how long the
 * sound rings, EffectPasses turns that into a number of rounds over the loop, and ApplyEffects
 * runs them. Filters, delay and reverb keep their state from round to round, and output is written
 * only in the last.
 */
#include "tools/synth/Effects.h"

#include <array>

namespace synth {
namespace {

constexpr int kMaxPasses = 16;

// Eight delay lines mixed by a Householder matrix: dense, colourless, cheap.
class Reverb {
public:
    // The gain suits each line's length: within t60 a signal goes round N samples t60 * kRate / N
    // times, and that many factors of 10^(-3N / (t60 * kRate)) make 0.001, or -60 dB. So long and
    // short lines die away together. Room 0.5 gives scale 1.0 and a t60 of 2.3 seconds.
    explicit Reverb(double room) {
        constexpr std::array<int, 8> base = {1117, 1277, 1447, 1609, 1787, 1951, 2129, 2311};
        const double scale = 0.6 + 0.8 * room;
        const double t60 = DecaySeconds(room);
        for (size_t k = 0; k < lines.size(); ++k) {
            lines[k].assign(size_t(base[k] * scale), 0.0);
            gains[k] = std::pow(10.0, -3.0 * double(lines[k].size()) / (t60 * kRate));
            damping[k].Set(6500 - 2500 * room);
        }
        pre.assign(size_t(0.012 * kRate), 0.0);
    }
    static double DecaySeconds(double room) { return 0.6 + 3.4 * room; }

    void Process(double in, double& l, double& r) {
        const double delayed = pre[prePos];
        pre[prePos] = in;
        prePos = (prePos + 1) % pre.size();
        std::array<double, 8> out;
        double sum = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            out[k] = lines[k][pos[k]];
            sum += out[k];
        }
        // Taking a quarter of the sum from each output is a reflection, so it spreads the signal
        // without adding energy. A lone 1 becomes 0.75 on its own line and -0.25 on the seven
        // others: 0.5625 + 7 * 0.0625 = 1.
        const double mix = sum * 2.0 / double(lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            const double fed = damping[k].Low((out[k] - mix) * gains[k]);
            lines[k][pos[k]] = fed + delayed * (k % 2 ? -1 : 1);
            pos[k] = (pos[k] + 1) % lines[k].size();
        }
        l = (out[0] - out[2] + out[4] - out[6]) * 0.35;
        r = (out[1] - out[3] + out[5] - out[7]) * 0.35;
    }

private:
    std::array<std::vector<double>, 8> lines;
    std::array<size_t, 8> pos{};
    std::array<double, 8> gains{};
    std::array<OnePole, 8> damping;
    std::vector<double> pre;
    size_t prePos = 0;
};

// Echoes bounce between the channels, each a little darker.
class PingPong {
public:
    PingPong(size_t frames, double feedback) : left(frames, 0.0), right(frames, 0.0), feedback(feedback) {
        tone.Set(3500);
        toneR.Set(3500);
    }
    // Input enters the left line alone and reaches the right one through the feedback. With
    // feedback 0.35 a click sounds left at 1, right at 0.35, then left at 0.1225, before the
    // filters' share.
    void Process(double in, double& l, double& r) {
        l = left[pos];
        r = right[pos];
        left[pos] = in + tone.Low(r * feedback);
        right[pos] = toneR.Low(l * feedback);
        pos = (pos + 1) % left.size();
    }

private:
    std::vector<double> left, right;
    double feedback;
    size_t pos = 0;
    OnePole tone, toneR;
};

double DelaySeconds(const Params& p, double samplesPerBeat) { return p.Number("delay") * samplesPerBeat / kRate; }

}  // namespace

double EffectTailSeconds(const Params& p, double samplesPerBeat) {
    double tail = 0.1;  // the filters settle within this
    if (p.Number("reverb") > 0) tail = std::max(tail, Reverb::DecaySeconds(p.Number("room")) + 0.02);
    if (p.Number("delay") > 0) {
        const double fb = p.Number("feedback");
        // Counts the repeats until the level falls to 0.001: feedback 0.35 gives -6.91 / -1.05,
        // about 6.6. The extra delay time added below covers the first echo. Feedback must stay
        // below 1, where the logarithm reaches zero.
        const double echoes = fb > 0 ? std::log(0.001) / std::log(fb) : 1;
        tail = std::max(tail, DelaySeconds(p, samplesPerBeat) * (echoes + 1));
    }
    return tail;
}

// Frames must not be zero, since the loop length divides; ApplyLoopEffects returns early for that.
// A 2.32 second tail over a 1 second loop takes 3 rounds to build up plus the one kept, so 4.
int EffectPasses(const Params& p, double samplesPerBeat, size_t frames) {
    const double loop = double(frames) / kRate;
    return std::min(kMaxPasses, 1 + int(std::ceil(EffectTailSeconds(p, samplesPerBeat) / loop)));
}

namespace {

Stereo ApplyEffects(const Stereo& dry, const Params& p, double samplesPerBeat, int passes) {
    const size_t n = dry.Frames();
    Stereo out(n);
    if (n == 0) return out;
    const double lowpass = p.Number("lowpass"), highpass = p.Number("highpass"), drive = p.Number("drive");
    const double reverbSend = p.Number("reverb"), delayMix = p.Number("delayMix");
    const double width = p.Number("width"), pan = p.Number("pan"), duck = p.Number("duck");
    const bool useLow = lowpass < 20000, useHigh = highpass > 20;
    Svf lowL, lowR, highL, highR;
    lowL.Set(lowpass, 0.707);
    lowR.Set(lowpass, 0.707);
    highL.Set(highpass, 0.707);
    highR.Set(highpass, 0.707);
    Reverb reverb(p.Number("room"));
    const size_t delayFrames = size_t(std::llround(p.Number("delay") * samplesPerBeat));
    // The line needs at least one frame, because Process takes its position modulo the length.
    PingPong delay(std::max<size_t>(delayFrames, 1), p.Number("feedback"));
    const bool useDelay = delayFrames > 0 && delayMix > 0;
    // Balance for pan: the far side is turned down, the near side stays.
    const double panL = std::min(1.0, 1 - pan), panR = std::min(1.0, 1 + pan);
    // An offset is taken out, so that no loop pushes the speaker off its centre.
    DcBlock dcL, dcR;

    for (int pass = 0; pass < passes; ++pass) {
        const bool keep = pass == passes - 1;
        for (size_t i = 0; i < n; ++i) {
            double l = dry.left[i], r = dry.right[i];
            if (useHigh) {
                l = highL.High(l);
                r = highR.High(r);
            }
            if (useLow) {
                l = lowL.Low(l);
                r = lowR.Low(r);
            }
            if (drive > 0) {
                l = Saturate(l, drive);
                r = Saturate(r, drive);
            }
            if (useDelay) {
                double dl, dr;
                delay.Process(0.5 * (l + r), dl, dr);
                l += delayMix * dl;
                r += delayMix * dr;
            }
            if (reverbSend > 0) {
                double wl, wr;
                reverb.Process(0.5 * (l + r) * reverbSend, wl, wr);
                l += wl;
                r += wr;
            }
            l = dcL.Next(l);
            r = dcR.Next(r);
            // What follows depends on the current sample alone, so earlier passes can skip it. A
            // stage that carries state between samples belongs above this line.
            if (!keep) continue;
            const double mid = 0.5 * (l + r), side = 0.5 * (l - r) * width;
            l = (mid + side) * panL;
            r = (mid - side) * panR;
            if (duck > 0) {
                // Dips on every beat and recovers before the next one; the beat grid repeats with the loop.
                const double t = std::fmod(double(i), samplesPerBeat) / kRate;
                const double beat = samplesPerBeat / kRate;
                // The exponential is down to about 0.01 at the end of a beat, exp(-1 / 0.22), so
                // the level is nearly back when the next dip starts.
                const double g = 1 - duck * 0.85 * Rise(t, 0.004) * std::exp(-t / (beat * 0.22));
                l *= g;
                r *= g;
            }
            out.left[i] = float(l);
            out.right[i] = float(r);
        }
    }
    return out;
}

}  // namespace

Stereo ApplyLoopEffects(const Stereo& dry, const Params& p, double samplesPerBeat) {
    if (dry.Frames() == 0) return {};
    return ApplyEffects(dry, p, samplesPerBeat, EffectPasses(p, samplesPerBeat, dry.Frames()));
}

// The result is as long as dry, so a ringing tail is kept only as far as dry has frames for it.
Stereo ApplyOneShotEffects(const Stereo& dry, const Params& p, double samplesPerBeat) { return ApplyEffects(dry, p, samplesPerBeat, 1); }

}  // namespace synth
