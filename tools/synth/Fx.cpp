// Effect voices: noise swept up (a riser) or down (a sweep), and the surface of
// a record or a tape (a texture). They carry no tune of their own; a riser's
// and a sweep's tone glides onto (or off) the note's pitch, so it ends in key.
#include "tools/synth/Instruments.h"
#include "tools/synth/Pitch.h"

namespace synth {
namespace {

size_t Frames(double seconds) { return size_t(std::max(seconds, 0.001) * kRate); }
constexpr double kRiserFall = 0.02;

// Noise through a band-pass moving from `from` to `to` Hz over the note (exponentially, as
// the ear hears pitch), with a tone bending onto the note's pitch: a riser swells towards
// its end, a sweep falls away from its start. Left and right take their own noise, so it is wide.
Stereo Swept(const Params& p, const VoiceRequest& v, bool rising) {
    const double from = p.Number("from"), to = p.Number("to"), tone = p.Number("tone"), bend = p.Number("bend");
    const double release = p.Number("release");
    Rng rl(v.seed), rr(v.seed * 0x9e3779b97f4a7c15ull + 7), rc(v.seed ^ 0x51afd7ed558ccd0bull);
    BandPass bl, br;
    Saw osc;
    OnePole toneSoft;
    toneSoft.Set(2500);
    const double held = std::max(v.seconds, 0.01);
    Stereo out(Frames(held + release));
    // Noise reaches past hearing: rolled off above 14 kHz, as the drums are, so nothing aliases.
    Svf topL, topR;
    topL.Set(14000, 0.7);
    topR.Set(14000, 0.7);
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        const double u = std::min(t / held, 1.0);
        const double hz = from * std::pow(to / from, u);
        if (i % 16 == 0) {
            bl.Set(hz, hz * 0.6);
            br.Set(hz * 1.03, hz * 0.6);
        }
        // The swell: a riser's power grows to its end, a sweep's dies from its start.
        double shape = rising ? u * u * (0.2 + 0.8 * u) : (1 - u) * (1 - u) * Rise(t, 0.01);
        // A riser ends in a quick fall, 18 dB over its last 20 ms, so it never stops at its loudest (heard
        // as a cut when nothing lands on the downbeat).
        if (rising && t > held - kRiserFall) shape *= std::exp(-std::log(8.0) * (t - (held - kRiserFall)) / kRiserFall);
        const double env = shape * (t < held ? 1 : Release(t - held, release));
        const double semis = rising ? -bend * (1 - u) : -bend * u;
        osc.SetHz(MidiToHz(v.pitch + semis));
        const double pitched = tone * toneSoft.Low(osc.Next()) * 0.5;
        // Each side its own noise over a common one: wide, and still whole summed to mono.
        const double common = 0.75 * rc.Bipolar();
        out.left[i] = float(topL.Low(bl.Next(common + 0.66 * rl.Bipolar()) * 2.2 * (1 - tone) + pitched) * env * v.velocity);
        out.right[i] = float(topR.Low(br.Next(common + 0.66 * rr.Bipolar()) * 2.2 * (1 - tone) + pitched) * env * v.velocity);
    }
    return out;
}

// The surface of a record (crackle over a soft rumble of dust) or of a tape (hiss with a slow
// wow), for as long as the note holds, and a faint hum at the note's pitch under it.
Stereo Texture(const Params& p, const VoiceRequest& v) {
    const bool vinyl = p.Word("sound") == "vinyl";
    const double density = p.Number("density"), hiss = p.Number("hiss"), hum = p.Number("hum");
    const double attack = p.Number("attack"), release = p.Number("release");
    Rng rng(v.seed), rl(v.seed + 11), rr(v.seed + 23);
    Stereo out(Frames(v.seconds + release));
    Svf hissL, hissR, crackTone;
    hissL.Set(vinyl ? 3500 : 6000, 0.6);
    hissR.Set(vinyl ? 3600 : 6200, 0.6);
    crackTone.Set(2800, 0.9);
    Sine humOsc, wow;
    const double hz = MidiToHz(v.pitch);
    double crack = 0, crackPan = 0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = i / kRate;
        const double env = Rise(t, attack) * (t < v.seconds ? 1 : Release(t - v.seconds, release));
        // A crackle: an impulse now and then, of random size and side, rung briefly.
        if (vinyl && rng.Uniform() < density / kRate) {
            crack = (0.2 + 0.3 * rng.Uniform()) * (rng.Uniform() < 0.5 ? -1 : 1);
            crackPan = rng.Uniform();
        }
        const double c = crackTone.Band(crack);
        crack *= 0.35;
        const double drift = vinyl ? 1 : 1 + 0.15 * wow.Next(0.6);
        const double common = 0.75 * rng.Bipolar();  // as a riser's: wide, and whole in mono
        const double nl = (vinyl ? hissL.Band(common + 0.66 * rl.Bipolar()) : hissL.High(common + 0.66 * rl.Bipolar())) * hiss * drift;
        const double nr = (vinyl ? hissR.Band(common + 0.66 * rr.Bipolar()) : hissR.High(common + 0.66 * rr.Bipolar())) * hiss * drift;
        const double h = hum * humOsc.Next(hz);
        out.left[i] = float((nl + c * 2.5 * (1 - crackPan) + h) * env * v.velocity);
        out.right[i] = float((nr + c * 2.5 * crackPan + h) * env * v.velocity);
    }
    return out;
}

}  // namespace

Stereo RenderFx(Kind kind, const Params& params, const VoiceRequest& voice) {
    switch (kind) {
        case Kind::Riser: return Swept(params, voice, true);
        case Kind::Sweep: return Swept(params, voice, false);
        default: return Texture(params, voice);
    }
}

}  // namespace synth
