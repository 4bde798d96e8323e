// Pitched voices: subtractive (detuned saws and squares through resonant
// filters), FM (keys, bells, mallets) and a plucked string (Karplus-Strong).
#include "tools/synth/Instruments.h"
#include "tools/synth/Pitch.h"

namespace synth {
namespace {

// Lengths below a millisecond, zero and negative ones included, are raised to one millisecond.
size_t Frames(double seconds) { return size_t(std::max(seconds, 0.001) * kRate); }
double Cents(double c) { return std::pow(2.0, c / 1200.0); }

// Held at 1 for `held` seconds, then released to zero.
double Gate(double t, double held, double release) { return t < held ? 1 : Release(t - held, release); }

// The pitch at time t of a note that may glide from another one.
double PitchAt(const VoiceRequest& v, double glide, double t) {
    // A negative fromPitch means there is no note to glide from. Testing glide as well keeps the
    // division below away from zero.
    if (v.fromPitch < 0 || glide <= 0) return v.pitch;
    // The distance shrinks to about 5% (e^-3) after `glide` seconds. From 48 to 60 with glide
    // 0.09, the pitch is 48 at t = 0, about 55.6 at 0.03 and 59.4 at 0.09.
    return v.pitch + (v.fromPitch - v.pitch) * std::exp(-t / (glide / 3));
}

// Pans mono voice j of n across the stereo field, `spread` wide.
void PanGains(size_t j, size_t n, double spread, double& l, double& r) {
    // A single voice sits in the centre, which also avoids dividing by n - 1 = 0.
    const double pos = n > 1 ? (double(j) / double(n - 1) * 2 - 1) * spread : 0;  // -1 .. 1
    const double angle = (pos + 1) * std::numbers::pi / 4;
    // Cosine and sine keep l² + r² at 2 wherever the voice sits. The root of two makes both gains
    // 1 in the centre; at pos -0.8 they are about 1.40 and 0.22.
    l = std::cos(angle) * std::sqrt(2.0);
    r = std::sin(angle) * std::sqrt(2.0);
}

Stereo Bass(const Params& p, const VoiceRequest& v) {
    const std::string& wave = p.Word("wave");
    const double attack = p.Number("attack"), release = p.Number("release"), decay = p.Number("decay");
    const double cutoff = p.Number("cutoff"), envelope = p.Number("envelope"), glide = p.Number("glide"), sub = p.Number("sub");
    const double q = Svf::QFromResonance(p.Number("resonance"));
    Stereo out(Frames(v.seconds + release));
    // Every bass of a theme keeps one phase for one pitch, counted from the loop's start, so two basses
    // on the same note add rather than cancel, whenever their notes began.
    const double startHz = MidiToHz(PitchAt(v, glide, 0));
    const double phase = std::fmod(startHz * double(v.start) / kRate, 1.0);
    Saw a(0, phase), b(0, phase);
    Sine s(phase);
    Svf filter;
    OnePole below;  // a reese leaves its fundamental to its sub: its detuned pair would beat against another bass
    below.Set(startHz * 1.5);
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        const double hz = MidiToHz(PitchAt(v, glide, t));
        double x;
        if (wave == "sub") {
            // A negative sine, as a rising saw's fundamental is: the sub and a saw bass on one note add.
            const double fundamental = -s.Next(hz);
            x = fundamental + 0.12 * (2 * fundamental * fundamental - 1);  // a touch of the second harmonic
        } else {
            a.SetHz(hz * (wave == "reese" ? Cents(-11) : 1));
            b.SetHz(hz * Cents(11));
            const bool square = wave == "square";
            double osc = square ? -a.NextSquare() * 0.8 : a.Next();  // a square's fundamental turned to a saw's
            if (wave == "reese") osc = below.High(0.6 * (osc + b.Next()));
            if (i % 8 == 0) filter.Set(cutoff + envelope * v.velocity * Fall(t, decay), q);
            // A rising saw's fundamental is a negative sine: the sub goes with it, not against it.
            x = filter.Low(osc) - sub * s.Next(hz);
        }
        const double env = Rise(t, attack) * Gate(t, v.seconds, release);
        const float y = float(Saturate(x * 0.6, 0.25) * env * v.velocity);
        out.left[i] = out.right[i] = y;
    }
    return out;
}

// Stacks of detuned oscillators through a filter: sustained pads and short stabs.
Stereo Stack(const Params& p, const VoiceRequest& v, bool pad) {
    const size_t n = size_t(p.Number("voices"));
    const double detune = p.Number("detune"), cutoff = p.Number("cutoff");
    const double q = Svf::QFromResonance(p.Number("resonance"));
    const bool square = p.Word("wave") == "square";
    const double attack = pad ? p.Number("attack") : 0.003;
    const double release = p.Number("release");
    const double decay = pad ? 0 : p.Number("decay");
    Rng rng(v.seed);
    std::vector<Saw> osc;
    std::vector<double> gl(n), gr(n);
    const double hz = MidiToHz(v.pitch);
    for (size_t j = 0; j < n; ++j) {
        // Detuning is spread evenly from -detune to +detune: three voices with detune 10 get -10,
        // 0 and +10 cents. A lone voice stays in tune.
        const double spread = n > 1 ? double(j) / double(n - 1) * 2 - 1 : 0;
        osc.emplace_back(hz * Cents(spread * detune), rng.Uniform());
        PanGains(j, n, 0.8, gl[j], gr[j]);
    }
    // The slow filter sweep repeats a whole number of times per loop, so the loop stays seamless.
    const double sweep = pad ? p.Number("sweep") : 0;
    // Eight seconds is the sweep's period when there is no loop length to fit.
    double period = kRate * 8;
    if (pad && v.loopFrames > 0) {
        // The wanted sweep length is bent to the nearest one that fits. A loop of 32 beats with
        // sweepBeats 12 gives 2.67, so 3 cycles of about 10.7 beats. With sweepBeats 128 the
        // rounding gives 0, and the lower limit makes it one cycle.
        const double cycles = std::max(1.0, std::round(double(v.loopFrames) / (p.Number("sweepBeats") * v.samplesPerBeat)));
        period = double(v.loopFrames) / cycles;
    }
    Stereo out(Frames(v.seconds + release));
    // Each channel needs its own filter because a filter carries state from sample to sample; both
    // get the same settings.
    Svf fl, fr;
    // Detuned voices add up in power rather than in amplitude, so dividing by the root of n keeps
    // the level about equal for any stack size: four voices are scaled by 0.5.
    const double norm = 1 / std::sqrt(double(n));
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        double l = 0, r = 0;
        for (size_t j = 0; j < n; ++j) {
            const double x = square ? osc[j].NextSquare() : osc[j].Next();
            l += x * gl[j];
            r += x * gr[j];
        }
        if (i % 8 == 0) {
            double c;
            if (pad) {
                // The phase counts from v.start and not from the note's own beginning, so notes
                // that start at different times follow one common sweep.
                const double phase = double(v.start + int64_t(i)) / period;
                c = cutoff * (0.35 + 0.65 * Rise(t, attack * 1.5)) * (1 + 0.5 * sweep * std::sin(kTwoPi * phase));
            } else {
                // A stab closes from the full cutoff towards a quarter of it, and softer notes are
                // darker. With cutoff 2000 and velocity 0.5 it goes from 1600 down towards 400.
                c = cutoff * (0.25 + 0.75 * Fall(t, decay)) * (0.6 + 0.4 * v.velocity);
            }
            fl.Set(c, q);
            fr.Set(c, q);
        }
        double env = Rise(t, attack) * Gate(t, v.seconds, release);
        // The level falls three times more slowly than the filter closes, and levels out at 30%
        // for as long as the note is held.
        if (!pad) env *= 0.3 + 0.7 * Fall(t, decay * 3);
        out.left[i] = float(fl.Low(l) * norm * env * v.velocity);
        out.right[i] = float(fr.Low(r) * norm * env * v.velocity);
    }
    return out;
}

// Two-operator FM: a sine carrier whose phase a second sine moves, the movement dying away.
Stereo Fm(const VoiceRequest& v, double ratio, double index, double indexDecay, double decay, double release, double attack) {
    Stereo out(Frames(v.seconds + release));
    Sine carrier, modulator;
    const double hz = MidiToHz(v.pitch);
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        // The modulation drops towards a tenth of its first depth, so the strike is bright and the
        // ring nearly a pure sine. Velocity scales it too: index 2 starts at 2 for velocity 1 and
        // at 1.5 for velocity 0.5.
        const double depth = index * (0.1 + 0.9 * Fall(t, indexDecay)) * (0.5 + 0.5 * v.velocity);
        const double x = carrier.Next(hz, depth * modulator.Next(hz * ratio));
        // Fall runs while the note is held, so a long note dies away by itself; Gate only shortens
        // it.
        const double env = Rise(t, attack) * Fall(t, decay) * Gate(t, v.seconds, release);
        out.left[i] = out.right[i] = float(x * env * v.velocity);
    }
    return out;
}

Stereo Keys(const Params& p, const VoiceRequest& v) {
    const double bright = p.Number("brightness"), decay = p.Number("decay");
    // A ratio of 1 keeps all the overtones on harmonics of the note. Brightness from 0 to 1 moves
    // the index from 0.6 to 3.
    Stereo out = Fm(v, 1, 0.6 + 2.4 * bright, 0.5, decay, p.Number("release"), 0.002);
    // A faint high tine on the strike, as on an electric piano.
    Sine tine;
    const double hz = MidiToHz(v.pitch) * 7;
    for (size_t i = 0; i < out.Frames(); ++i) {
        // The tine is added after Fm has applied its envelope, so it brings its own short fall and
        // its own velocity scaling.
        const float x = float(tine.Next(hz) * 0.12 * bright * Fall(i / kRate, 0.12) * v.velocity);
        out.left[i] += x;
        out.right[i] += x;
    }
    return out;
}

Stereo Pluck(const Params& p, const VoiceRequest& v) {
    const bool square = p.Word("wave") == "square";
    const double cutoff = p.Number("cutoff"), envelope = p.Number("envelope"), decay = p.Number("decay");
    const double q = Svf::QFromResonance(p.Number("resonance")), release = p.Number("release");
    Stereo out(Frames(v.seconds + release));
    const double hz = MidiToHz(v.pitch);
    Saw a(hz), b(hz * Cents(7), 0.37);
    Svf filter;
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        if (i % 8 == 0) filter.Set(cutoff + envelope * v.velocity * Fall(t, decay), q);
        const double osc = square ? 0.5 * (a.NextSquare() + b.NextSquare()) : 0.5 * (a.Next() + b.Next());
        // The level fades over six times the filter's decay, but never less than 0.4 s, so the
        // tone dulls before it goes quiet: decay 0.2 gives 1.2 s, and 0.05 gives 0.4 s.
        const double env = Rise(t, 0.001) * Fall(t, std::max(decay * 6, 0.4)) * Gate(t, v.seconds, release);
        out.left[i] = out.right[i] = float(filter.Low(osc) * env * v.velocity);
    }
    return out;
}

Stereo Mallet(const Params& p, const VoiceRequest& v) {
    const double hardness = p.Number("hardness"), decay = p.Number("decay");
    // The modulator runs two octaves above the note and fades within hundredths of a second,
    // leaving a knock followed by a soft tone. Hardness only changes how strong the knock is.
    Stereo out = Fm(v, 4, 0.5 + 3 * hardness, 0.03, decay, p.Number("release"), 0.0008);
    return out;
}

// Karplus-Strong: a burst of noise circulating in a delay line one period long, softened on each pass.
Stereo String(const Params& p, const VoiceRequest& v) {
    const double bright = p.Number("brightness"), decay = p.Number("decay"), release = p.Number("release");
    const double hz = MidiToHz(v.pitch);
    const double blend = 0.5 - 0.45 * bright;  // averaging of neighbours: more is darker
    // Without this correction the string would sound flat. If kRate / hz is 100 and bright is 0.5,
    // blend is 0.275 and the line supplies 99.725 samples, which makes 100 in all.
    const double period = kRate / hz - blend;  // the averaging delays by `blend` samples
    // The gain applies once per period, so after decay * hz passes the level is down by 60 dB,
    // apart from what the averaging takes. With decay 2 at 100 Hz that is 200 passes at about
    // 0.966 each.
    const double gain = std::pow(10.0, -3.0 / (decay * hz));
    // The spare slots keep both interpolated reads on samples written about a period ago, clear of
    // the slot being written.
    const size_t size = size_t(period) + 4;
    std::vector<double> line(size, 0.0);
    Rng rng(v.seed);
    OnePole tone;
    tone.Set(1500 + 12000 * bright * v.velocity);
    for (size_t i = 0; i < size; ++i) line[i] = tone.Low(rng.Bipolar());
    Stereo out(Frames(v.seconds + release));
    size_t write = 0;
    double previous = 0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        // Adding size keeps the position positive, which the unsigned conversion below relies on.
        const double readPos = double(write) - period + double(size);
        const size_t r0 = size_t(readPos) % size;
        const double frac = readPos - std::floor(readPos);
        const double delayed = line[r0] * (1 - frac) + line[(r0 + 1) % size] * frac;
        const double y = gain * ((1 - blend) * delayed + blend * previous);
        // This keeps the raw delayed sample, not y. Feeding y back here would make the averaging
        // recursive, and its delay would no longer be `blend`.
        previous = delayed;
        line[write] = y;
        write = (write + 1) % size;
        const double env = Rise(t, 0.0005) * Gate(t, v.seconds, release);
        out.left[i] = out.right[i] = float(y * env * v.velocity);
    }
    Tame(out, 2.5);  // the first pass of the noise burst is far louder than the ringing string
    return out;
}

Stereo Lead(const Params& p, const VoiceRequest& v) {
    const std::string& wave = p.Word("wave");
    const double cutoff = p.Number("cutoff"), detune = p.Number("detune"), vibrato = p.Number("vibrato");
    const double rate = p.Number("vibratoRate"), glide = p.Number("glide");
    const double attack = p.Number("attack"), release = p.Number("release");
    const double q = Svf::QFromResonance(p.Number("resonance"));
    Stereo out(Frames(v.seconds + release));
    Saw a(0, 0.1), b(0, 0.6);
    Sine lfo;
    Svf filter;
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        // Vibrato comes in after the note has spoken, as a singer's would.
        const double wobble = vibrato * Rise(t - 0.18, 0.3) * lfo.Next(rate);
        const double hz = MidiToHz(PitchAt(v, glide, t)) * Cents(wobble);
        // The two oscillators share the detuning, so the pair stays centred on the note: detune 10
        // puts them at -5 and +5 cents.
        a.SetHz(hz * Cents(-detune / 2));
        b.SetHz(hz * Cents(detune / 2));
        double osc;
        if (wave == "saw") osc = 0.5 * (a.Next() + b.Next());
        else if (wave == "square") osc = 0.4 * (a.NextSquare() + b.NextSquare());
        else osc = 0.5 * a.Next() + 0.4 * b.NextSquare();
        // At full velocity the cutoff starts at 1.3 times its setting and settles at 0.7 times.
        if (i % 8 == 0) filter.Set(cutoff * (0.7 + 0.6 * Fall(t, 0.25)) * (0.6 + 0.4 * v.velocity), q);
        const double env = Rise(t, attack) * Gate(t, v.seconds, release);
        out.left[i] = out.right[i] = float(filter.Low(osc) * env * v.velocity);
    }
    return out;
}

}  // namespace

Stereo RenderTone(Kind kind, const Params& params, const VoiceRequest& voice) {
    // The struck ones ring hardest on the strike: soft-limited against their own peak, as the drums are.
    const auto struck = [](Stereo s) {
        Tame(s, 1.4);
        return s;
    };
    switch (kind) {
        case Kind::Keys: return struck(Keys(params, voice));
        case Kind::Pluck: return struck(Pluck(params, voice));
        case Kind::Mallet: return struck(Mallet(params, voice));
        case Kind::Bass: return Bass(params, voice);
        case Kind::Pad: return Stack(params, voice, true);
        case Kind::Stab: return struck(Stack(params, voice, false));
        case Kind::Bell:
            return Fm(voice, params.Number("ratio"), params.Number("index"), params.Number("decay") * 0.5, params.Number("decay"),
                      params.Number("release"), 0.001);
        case Kind::String: return String(params, voice);
        default: return Lead(params, voice);
    }
}

}  // namespace synth
