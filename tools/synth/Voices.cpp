// Voice-like sounds by formant synthesis: a buzzing source (a saw, as the
// glottis) and breath noise through a bank of band-pass filters at the
// resonances of the vocal tract for a vowel. Choirs stack detuned singers,
// chops move between vowels within a syllable, humming is a closed-mouth "mm".
#include <array>

#include "tools/synth/Instruments.h"
#include "tools/synth/Pitch.h"

namespace synth {
namespace {

size_t Frames(double seconds) { return size_t(std::max(seconds, 0.001) * kRate); }
double Cents(double c) { return std::pow(2.0, c / 1200.0); }
double Gate(double t, double held, double release) { return t < held ? 1 : Release(t - held, release); }

struct Formant {
    double hz, bandwidth, db;
};
using Vowel = std::array<Formant, 4>;

// Resonances of an adult voice between alto and tenor.
const Vowel kAh = {{{800, 80, 0}, {1150, 90, -4}, {2800, 120, -20}, {3500, 130, -30}}};
const Vowel kOh = {{{450, 70, 0}, {800, 80, -9}, {2830, 100, -16}, {3500, 130, -28}}};
const Vowel kEe = {{{270, 60, 0}, {2140, 90, -12}, {2950, 100, -22}, {3900, 120, -28}}};
const Vowel kOo = {{{325, 50, 0}, {700, 60, -12}, {2530, 170, -30}, {3500, 180, -40}}};
const Vowel kEh = {{{480, 60, 0}, {1720, 80, -10}, {2520, 120, -20}, {3500, 150, -30}}};
const Vowel kUh = {{{620, 80, 0}, {1170, 90, -7}, {2390, 120, -22}, {3300, 130, -30}}};
const Vowel kMm = {{{250, 60, 0}, {1200, 150, -24}, {2200, 200, -30}, {3300, 250, -36}}};

const Vowel& VowelNamed(std::string_view name) {
    if (name == "oh") return kOh;
    if (name == "ee") return kEe;
    if (name == "oo") return kOo;
    if (name == "eh") return kEh;
    return kAh;
}

Vowel Blend(const Vowel& a, const Vowel& b, double u) {
    u = std::clamp(u, 0.0, 1.0);
    Vowel out;
    for (size_t k = 0; k < out.size(); ++k) {
        out[k].hz = a[k].hz * std::pow(b[k].hz / a[k].hz, u);
        out[k].bandwidth = a[k].bandwidth + (b[k].bandwidth - a[k].bandwidth) * u;
        out[k].db = a[k].db + (b[k].db - a[k].db) * u;
    }
    return out;
}

class FormantBank {
public:
    // shift scales every resonance (a smaller or larger voice); pitch lifts the first one above a high note.
    void Set(const Vowel& v, double shift, double pitchHz) {
        for (size_t k = 0; k < v.size(); ++k) {
            double hz = v[k].hz * shift;
            if (k == 0) hz = std::max(hz, pitchHz * 1.1);  // as singers open up for high notes
            filters[k].Set(hz, v[k].bandwidth * shift);
            // The saw source falls 6 dB an octave; make up for it so the table's levels are what comes out.
            gains[k] = std::pow(10.0, v[k].db / 20) * hz / (v[0].hz * shift);
        }
    }
    double Next(double x) {
        double y = 0;
        for (size_t k = 0; k < filters.size(); ++k) y += gains[k] * filters[k].Next(x);
        return y;
    }

private:
    std::array<BandPass, 4> filters;
    std::array<double, 4> gains{};
};

// Slow random pitch drift of a real voice, in cents.
class Drift {
public:
    explicit Drift(uint64_t seed) : rng(seed) { smooth.Set(2.5); }
    double Next() { return smooth.Low(rng.Bipolar()) * 60; }

private:
    Rng rng;
    OnePole smooth;
};

// Raises high voices' resonances a little, as a higher voice is a smaller one.
double Shift(double formant, double midi) { return formant * (1 + 0.12 * std::clamp((midi - 60) / 24, 0.0, 1.0)); }

Stereo Choir(const Params& p, const VoiceRequest& v) {
    const size_t n = size_t(p.Number("voices"));
    const double detune = p.Number("detune"), vibrato = p.Number("vibrato"), breath = p.Number("breath");
    const double attack = p.Number("attack"), release = p.Number("release");
    const double shift = Shift(p.Number("formant"), v.pitch);
    const double hz = MidiToHz(v.pitch);
    Rng rng(v.seed);
    struct Singer {
        Saw saw;
        Sine lfo;
        Drift drift;
        double cents, rate, gl, gr;
    };
    std::vector<Singer> singers;
    for (size_t j = 0; j < n; ++j) {
        const double pos = n > 1 ? (double(j) / double(n - 1) * 2 - 1) * 0.6 : 0;  // wide, and whole in mono
        const double angle = (pos + 1) * std::numbers::pi / 4;
        singers.push_back({Saw(hz, rng.Uniform()), Sine(rng.Uniform()), Drift(rng.Next()), rng.Bipolar() * detune,
                           4.6 + 1.4 * rng.Uniform(), std::cos(angle) * std::sqrt(2.0), std::sin(angle) * std::sqrt(2.0)});
    }
    FormantBank bl, br;
    bl.Set(VowelNamed(p.Word("vowel")), shift, hz);
    br.Set(VowelNamed(p.Word("vowel")), shift * 1.01, hz);  // two slightly different throats widen the sound
    Stereo out(Frames(v.seconds + release));
    const double norm = 1 / std::sqrt(double(n));
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        double l = 0, r = 0;
        for (Singer& s : singers) {
            s.saw.SetHz(hz * Cents(s.cents + s.drift.Next() + vibrato * Rise(t, 0.4) * s.lfo.Next(s.rate)));
            const double x = s.saw.Next();
            l += x * s.gl;
            r += x * s.gr;
        }
        const double env = Rise(t, attack) * Gate(t, v.seconds, release);
        const double air = breath * 0.6;
        out.left[i] = float(bl.Next(l * norm + air * rng.Bipolar()) * env * v.velocity);
        out.right[i] = float(br.Next(r * norm + air * rng.Bipolar()) * env * v.velocity);
    }
    return out;
}

// One syllable: which vowel sounds at time t, how voiced it is and how breathy.
struct Moment {
    Vowel vowel;
    double voiced, noise;
};

Moment Syllable(std::string_view name, double t, double held) {
    if (name == "hey") {
        // An "h" (breath shaped like the vowel) into "eh", closing to "ee" towards the end.
        const double voiced = Rise(t - 0.03, 0.03);
        return {Blend(kEh, kEe, (t - held * 0.45) / (held * 0.55)), voiced, 1 - voiced * 0.85};
    }
    if (name == "uh") return {kUh, 1, 0.1};
    if (name == "oh") return {Blend(kOo, kOh, t / 0.05), 1, 0.1};
    if (name == "yeah") {
        return {t < 0.12 ? Blend(kEe, kEh, (t - 0.05) / 0.07) : Blend(kEh, kAh, (t - 0.14) / 0.12), 1, 0.12};
    }
    return {kAh, Rise(t - 0.012, 0.012), 1 - 0.85 * Rise(t - 0.012, 0.012)};  // "ah" with a breathy onset
}

Stereo Chop(const Params& p, const VoiceRequest& v) {
    const std::string& syllable = p.Word("syllable");
    const double shift = Shift(p.Number("formant"), v.pitch), breath = p.Number("breath");
    const double release = p.Number("release"), fall = p.Number("fall");
    const double held = std::max(v.seconds, 0.06);
    const double hz = MidiToHz(v.pitch);
    Rng rng(v.seed);
    Saw saw(hz, 0.25);
    Drift drift(rng.Next());
    FormantBank bank;
    Stereo out(Frames(held + release));
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        const Moment m = Syllable(syllable, t, held);
        // A small scoop up into the note and a fall as it ends make it sound spoken-sung; the fall lands on
        // the key's next note below (fall 1), quickly and as the voice dies away, so the pitch rests on the scale.
        const double bend = -30 * std::exp(-t / 0.012) - fall * v.stepDown * 100 * Rise(t - held * 0.9, 0.02);
        const double f = hz * Cents(bend + drift.Next() * 0.5);
        saw.SetHz(f);
        if (i % 16 == 0) bank.Set(m.vowel, shift, f);
        double env = Rise(t, 0.004) * Gate(t, held, release);
        if (syllable == "uh") env *= Fall(t, held * 2.5);  // a short grunt rather than a held note
        const double source = m.voiced * saw.Next() + (m.noise * 0.8 + breath * 0.2) * rng.Bipolar();
        out.left[i] = out.right[i] = float(bank.Next(source) * env * v.velocity);
    }
    Tame(out, 1.8);  // the resonances ring hardest on the onset
    return out;
}

Stereo Hum(const Params& p, const VoiceRequest& v) {
    const size_t n = size_t(p.Number("voices"));
    const double vibrato = p.Number("vibrato"), attack = p.Number("attack"), release = p.Number("release");
    const double shift = Shift(p.Number("formant"), v.pitch);
    const double hz = MidiToHz(v.pitch);
    Rng rng(v.seed);
    std::vector<Saw> saws;
    std::vector<Sine> lfos;
    std::vector<Drift> drifts;
    for (size_t j = 0; j < n; ++j) {
        saws.emplace_back(hz, rng.Uniform());
        lfos.emplace_back(rng.Uniform());
        drifts.emplace_back(rng.Next());
    }
    FormantBank bank;
    bank.Set(kMm, shift, hz);
    OnePole lips;  // a closed mouth lets little but the low end out
    lips.Set(700);
    Stereo out(Frames(v.seconds + release));
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        double x = 0;
        for (size_t j = 0; j < n; ++j) {
            saws[j].SetHz(hz * Cents((j % 2 ? 6 : -6) * double(j > 0) + drifts[j].Next() +
                                     vibrato * Rise(t, 0.5) * lfos[j].Next(5.0 + 0.3 * double(j))));
            x += saws[j].Next();
        }
        x /= std::sqrt(double(n));
        const double low = lips.Low(x);
        const double env = Rise(t, attack) * Gate(t, v.seconds, release);
        out.left[i] = out.right[i] = float((bank.Next(x) + 0.6 * low) * env * v.velocity);
    }
    return out;
}

}  // namespace

Stereo RenderVocal(Kind kind, const Params& params, const VoiceRequest& voice) {
    switch (kind) {
        case Kind::Choir: return Choir(params, voice);
        case Kind::Chop: return Chop(params, voice);
        default: return Hum(params, voice);
    }
}

}  // namespace synth
