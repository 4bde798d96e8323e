// Percussion voices: sine sweeps, filtered noise and clusters of square waves.
#include <array>

#include "tools/synth/Instruments.h"

namespace synth {
namespace {

size_t Frames(double seconds) { return size_t(std::max(seconds, 0.001) * kRate); }

// Places a mono hit at `pos` (-1 left .. 1 right), equal power, a hit in the middle as it was.
Stereo Placed(const std::vector<float>& m, double pos) {
    const double angle = (std::clamp(pos, -1.0, 1.0) + 1) * std::numbers::pi / 4;
    const float l = float(std::cos(angle) * std::sqrt(2.0)), r = float(std::sin(angle) * std::sqrt(2.0));
    Stereo out;
    out.left = m;
    out.right = m;
    for (size_t i = 0; i < m.size(); ++i) {
        out.left[i] *= l;
        out.right[i] *= r;
    }
    return out;
}

std::vector<float> Kick(const Params& p, const VoiceRequest& v, Rng& rng) {
    // Each strike a little different (its variation), and a harder one brighter, as a struck skin is.
    const double vary = v.variation;
    const double end = p.Number("tune") * (1 + 0.02 * vary), decay = p.Number("decay") * (1 + 0.1 * vary);
    const double punch = std::clamp(p.Number("punch") * (0.85 + 0.25 * v.velocity) + 0.05 * vary, 0.0, 1.0);
    const double click = p.Number("click") * (0.4 + 0.75 * v.velocity);
    // Layers under and over the body: a beater's knock (a short tone a little over two octaves up) and a
    // sub, a plain sine on the end pitch that outlasts the body.
    const double knock = p.Number("knock"), subLayer = p.Number("sub");
    const double start = end * (1 + 5 * punch) * (1 + 0.05 * vary);
    const double sweep = (0.02 + 0.03 * (1 - punch)) * (1 + 0.25 * vary);
    // Like a drum machine's, a kick cuts its own previous hit: quick repeats do not pile up.
    const double length = subLayer > 0 ? decay * 1.6 : decay;
    const bool choked = v.seconds < length;
    std::vector<float> out(Frames(choked ? v.seconds : length));
    Sine body, knockTone, low;
    OnePole clickTone;
    clickTone.Set(3000);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        const double hz = end + (start - end) * std::exp(-t / sweep);
        // A held-then-falling body: the first third of the decay stays near full level.
        double amp = std::exp(-std::pow(t / (decay * 0.45), 2.0)) * Fall(t, decay * 1.6);
        if (choked) amp *= Release(t - (v.seconds - 0.008), 0.008);  // silent by the time the next one strikes
        const double tick = click * clickTone.High(rng.Bipolar()) * std::exp(-t / 0.0015);
        double layers = 0;
        if (knock > 0) layers += knock * 0.5 * knockTone.Next(end * 4.2 * (1 + 0.3 * std::exp(-t / 0.01))) * std::exp(-t / 0.018);
        if (subLayer > 0) {
            double s = subLayer * 0.6 * low.Next(end) * Rise(t, 0.012) * Fall(t, decay * 2.2);
            s *= Release(t - (length - 0.03), 0.03);  // it dies away into the voice's end
            if (choked) s *= Release(t - (v.seconds - 0.008), 0.008);
            layers += s;
        }
        out[i] = float(Saturate((body.Next(hz) * amp + tick + layers) * Rise(t, 0.0004), 0.35) * v.velocity);
    }
    return out;
}

std::vector<float> Snare(const Params& p, const VoiceRequest& v, Rng& rng) {
    const double vary = v.variation;
    const double tune = p.Number("tune") * (1 + 0.03 * vary), decay = p.Number("decay") * (1 + 0.1 * vary);
    const double snappy = std::clamp(p.Number("snappy") * (0.8 + 0.3 * v.velocity) - 0.05 * vary, 0.0, 1.0);
    const double crack = p.Number("crack");  // a layer of bright noise on the strike: the crack of the wires
    std::vector<float> out(Frames(decay * 1.2));
    Sine a, b;
    Svf noiseTone, crackTone;
    noiseTone.Set(4500, 0.6);
    crackTone.Set(3000, 0.7);
    OnePole lowCut;
    lowCut.Set(1200);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        const double drop = 1 + 0.25 * std::exp(-t / 0.012);
        const double body = (a.Next(tune * drop) + 0.6 * b.Next(tune * 1.62 * drop)) * Fall(t, decay * 0.55);
        const double noise = lowCut.High(noiseTone.Band(rng.Bipolar()) + 0.4 * rng.Bipolar()) * Fall(t, decay * 1.2);
        // Saturation takes the spikes off the noise, so the snare is as loud as a kick of the same peak.
        double x = (1 - 0.5 * snappy) * body * 0.7 + snappy * noise * 1.2;
        if (crack > 0) x += crack * crackTone.High(rng.Bipolar()) * std::exp(-t / 0.012) * 1.5;
        out[i] = float(Saturate(x * 1.5, 0.6) * Rise(t, 0.0005) * v.velocity);
    }
    return out;
}

std::vector<float> Clap(const Params& p, const VoiceRequest& v, Rng& rng) {
    const double vary = v.variation;
    const double tone = p.Number("tone") * (1 + 0.05 * vary), decay = p.Number("decay") * (1 + 0.12 * vary);
    // The hands never meet the same way twice: the bursts move with the strike.
    const double bursts[] = {0, 0.010 + 0.002 * vary, 0.021 - 0.002 * vary};
    const double tail = 0.031 + 0.002 * vary;
    std::vector<float> out(Frames(tail + decay));
    BandPass band;
    band.Set(tone, tone * 0.9);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        double env = 0;
        for (const double b : bursts) {
            if (t >= b) env += Rise(t - b, 0.0006) * std::exp(-(t - b) / 0.0035);
        }
        if (t >= tail) env += 0.8 * Rise(t - tail, 0.0006) * Fall(t - tail, decay);
        out[i] = float(Saturate(band.Next(rng.Bipolar()) * env * 2.2, 0.6) * v.velocity);
    }
    return out;
}

std::vector<float> Hat(const Params& p, const VoiceRequest& v, Rng& rng) {
    const double vary = v.variation;
    const double tone = p.Number("tone") * (1 + 0.03 * vary) * (0.9 + 0.12 * v.velocity);  // a harder stick is brighter
    const double decay = (v.open ? p.Number("openDecay") : p.Number("decay")) * (1 + 0.15 * vary);
    // Six squares at inharmonic ratios make the metallic ring; noise fills between them.
    constexpr std::array<double, 6> ratios = {1.0, 1.4827, 1.8003, 2.5462, 2.6303, 3.8968};
    std::array<Saw, 6> metal;
    for (size_t k = 0; k < metal.size(); ++k) metal[k] = Saw(tone / 20 * ratios[k], rng.Uniform());
    const bool choked = v.open && v.seconds < decay;
    const double length = choked ? v.seconds : decay;
    std::vector<float> out(Frames(length));
    BandPass band;
    band.Set(tone * 1.25, tone * 0.8);
    Svf air;
    air.Set(tone * 0.85, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        double m = 0;
        for (Saw& s : metal) m += s.NextSquare();
        const double x = air.High(band.Next(m * 0.25) + 0.35 * rng.Bipolar());
        double env = Rise(t, 0.0004) * Fall(t, decay);
        if (choked) env *= Release(t - (v.seconds - 0.01), 0.01);  // the next hat of the lane cuts an open one
        out[i] = float(x * env * 1.6 * v.velocity);
    }
    return out;
}

std::vector<float> Shaker(const Params& p, const VoiceRequest& v, Rng& rng) {
    const double tone = p.Number("tone") * (1 + 0.05 * v.variation), decay = p.Number("decay") * (1 + 0.15 * v.variation);
    std::vector<float> out(Frames(decay + 0.01));
    BandPass band;
    band.Set(tone, tone * 0.7);
    OnePole lowCut;
    lowCut.Set(2500);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        const double env = Rise(t, 0.007) * Fall(t, decay);
        out[i] = float(lowCut.High(band.Next(rng.Bipolar())) * env * 2.5 * v.velocity);
    }
    return out;
}

std::vector<float> Perc(const Params& p, const VoiceRequest& v, Rng& rng) {
    const std::string& sound = p.Word("sound");
    const double tune = p.Number("tune") * (1 + 0.04 * v.variation), stretch = p.Number("decay") * (1 + 0.15 * v.variation);
    const double decay = stretch * (sound == "rim" ? 0.05 : sound == "tom" ? 0.45 : sound == "cowbell" ? 0.35
                                    : sound == "conga" ? 0.28 : 0.09);
    std::vector<float> out(Frames(decay));
    // A humanised strike finds the shell at another point of its swing (the attack is soft enough for it).
    Rng phases(v.seed ^ 0x2545f4914f6cdd1dull);
    const bool swing = v.variation != 0;
    Sine s1(swing ? phases.Uniform() : 0), s2(swing ? phases.Uniform() : 0);
    Saw q1(562 * tune, swing ? phases.Uniform() : 0), q2(845 * tune, swing ? phases.Uniform() : 0);
    BandPass band;
    band.Set(sound == "cowbell" ? 2400 * tune : sound == "snap" ? 2600 * tune : 3200 * tune, sound == "snap" ? 900 : 2200);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        double x = 0;
        if (sound == "rim") {
            x = (s1.Next(1700 * tune) * 0.6 + s2.Next(480 * tune)) * Fall(t, decay) + band.Next(rng.Bipolar()) * Fall(t, 0.012);
        } else if (sound == "tom") {
            x = s1.Next(110 * tune * (1 + 0.5 * std::exp(-t / 0.04))) * Fall(t, decay) +
                0.3 * band.Next(rng.Bipolar()) * Fall(t, 0.015);
        } else if (sound == "cowbell") {
            x = band.Next(q1.NextSquare() + q2.NextSquare()) * (0.6 * std::exp(-t / 0.012) + 0.4 * Fall(t, decay)) * 1.5;
        } else if (sound == "conga") {
            x = s1.Next(330 * tune * (1 + 0.12 * std::exp(-t / 0.015))) * Fall(t, decay) +
                0.25 * band.Next(rng.Bipolar()) * Fall(t, 0.008);
        } else {  // snap
            x = band.Next(rng.Bipolar()) * 3 * Fall(t, decay) + 0.3 * s1.Next(1100 * tune) * Fall(t, decay * 0.4);
        }
        out[i] = float(x * Rise(t, swing ? 0.001 : 0.0003) * v.velocity);
    }
    return out;
}

}  // namespace

Stereo RenderDrum(Kind kind, const Params& params, const VoiceRequest& voice) {
    Rng rng(voice.seed);
    // Each drum's drive takes the spikes off it and its gain sets its loudness next to the kick at level 1,
    // so a kit lane's level reads as a mix level, and a loop's peak is not set by one spiky hit.
    struct Tone {
        double drive, gain;
    };
    Tone tone{0, 1};
    std::vector<float> m;
    switch (kind) {
        case Kind::Kick: m = Kick(params, voice, rng); break;
        case Kind::Snare: m = Snare(params, voice, rng); tone = {0, 1.57}; break;
        case Kind::Clap: m = Clap(params, voice, rng); tone = {0, 1.7}; break;
        case Kind::Hat: m = Hat(params, voice, rng); tone = {0.8, voice.open ? 0.75 : 1.26}; break;
        case Kind::Shaker: m = Shaker(params, voice, rng); tone = {0.6, 0.86}; break;
        default: {
            m = Perc(params, voice, rng);
            const std::string& sound = params.Word("sound");
            tone = sound == "rim" ? Tone{0.8, 1.18} : sound == "tom" ? Tone{0.3, 0.52} : sound == "cowbell" ? Tone{0.8, 0.78}
                 : sound == "conga" ? Tone{0.3, 0.45} : Tone{0.6, 1.36};
            break;
        }
    }
    const double level = params.Number("level") * tone.gain;
    for (float& s : m) s = float(Saturate(s, tone.drive) * level);
    {
        // Squares, noise and drive reach past hearing: a steep low-pass rolls the top off naturally
        // above 14 kHz, so nothing aliases and the true peak stays at the sample peak.
        Svf a, b;
        a.Set(14000, 0.54);
        b.Set(14000, 1.31);
        for (float& s : m) s = float(b.Low(a.Low(s)));
    }
    // Each strike is soft-limited against its own peak, as a drum through a preamp is: its first spike no
    // longer stands far over its body, so a loop of them (and a mix) is full without a limiter at work.
    const double k = kind == Kind::Kick ? 1.6 : kind == Kind::Hat ? 2.6 : 2.0;
    float peak = 0;
    for (const float s : m) peak = std::max(peak, std::abs(s));
    if (peak > 0)
        for (float& s : m) s = float(std::tanh(k * s / peak) * peak / std::tanh(k));
    {
        // What the soft limit adds past hearing is rolled off again.
        Svf a, b;
        a.Set(14000, 0.54);
        b.Set(14000, 1.31);
        for (float& s : m) s = float(b.Low(a.Low(s)));
    }
    // Kick and snare hold the middle; hats, shakers, claps and percussion each strike somewhere of
    // their own across `spread`, so the kit is wide and still sums to mono without a loss.
    double pos = 0;
    if (kind == Kind::Hat || kind == Kind::Shaker || kind == Kind::Perc || kind == Kind::Clap) {
        Rng place(voice.seed ^ 0x5bd1e995ull);
        pos = params.Number("spread") * place.Bipolar();
    }
    return Placed(m, pos);
}

}  // namespace synth
