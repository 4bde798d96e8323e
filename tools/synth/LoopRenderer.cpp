#include "tools/synth/LoopRenderer.h"

#include "tools/synth/Effects.h"
#include "tools/synth/Instruments.h"

namespace synth {
namespace {

// Adds a voice starting at `start`, wrapping round the loop as often as its tail needs.
void AddWrapped(Stereo& loop, const Stereo& voice, int64_t start) {
    const int64_t n = int64_t(loop.Frames());
    int64_t at = ((start % n) + n) % n;
    for (size_t i = 0; i < voice.Frames(); ++i) {
        loop.left[size_t(at)] += voice.left[i];
        loop.right[size_t(at)] += voice.right[i];
        if (++at == n) at = 0;
    }
}

uint64_t VoiceSeed(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, size_t lane, size_t event) {
    uint64_t h = Hash(loop.name, Hash("/", Hash(theme.name)));
    h = (h ^ verse) * 1099511628211ull;
    h = (h ^ lane) * 1099511628211ull;
    return (h ^ event) * 1099511628211ull;
}

bool Glides(Kind kind) { return kind == Kind::Bass || kind == Kind::Lead; }

void RenderHits(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, Stereo& out) {
    const auto& lanes = loop.verses[verse].lanes;
    const int64_t frames = int64_t(out.Frames());
    for (size_t l = 0; l < lanes.size(); ++l) {
        const auto& hits = lanes[l].hits;
        for (size_t h = 0; h < hits.size(); ++h) {
            const int64_t start = theme.BeatToSample(double(hits[h].step) / theme.stepsPerBeat);
            // The next hit of the lane, round the loop: open hats stop there.
            const int64_t nextStep = h + 1 < hits.size() ? hits[h + 1].step : hits[0].step + theme.Steps();
            const int64_t next = theme.BeatToSample(double(nextStep) / theme.stepsPerBeat);
            VoiceRequest v;
            v.seconds = double(next - start) / kRate;
            v.velocity = hits[h].velocity;
            v.open = hits[h].open;
            v.seed = VoiceSeed(theme, loop, verse, l, h);
            v.start = start;
            v.loopFrames = frames;
            v.samplesPerBeat = theme.SamplesPerBeat();
            AddWrapped(out, RenderVoice(lanes[l].kind, lanes[l].params, v), start);
        }
    }
}

void RenderNotes(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, Stereo& out) {
    const auto& notes = loop.verses[verse].notes;
    const int64_t frames = int64_t(out.Frames());
    const double beats = theme.Beats();
    const bool glides = Glides(loop.kind) && loop.params.Number("glide") > 0;
    const double strum = loop.kind == Kind::Keys ? loop.params.Number("strum") : 0;
    for (size_t n = 0; n < notes.size(); ++n) {
        const Note& note = notes[n];
        const int64_t start = theme.BeatToSample(note.beat);
        const int64_t end = theme.BeatToSample(note.beat + note.length);
        double from = -1;
        if (glides) {
            // Legato: the previous note (round the loop) still sounds when this one starts.
            const Note& prev = notes[n > 0 ? n - 1 : notes.size() - 1];
            const double prevEnd = prev.beat + prev.length - (n > 0 ? 0 : beats);
            if (&prev != &note && prevEnd >= note.beat - 0.02) from = prev.pitches.front();
        }
        for (size_t p = 0; p < note.pitches.size(); ++p) {
            const int64_t offset = int64_t(std::llround(strum * double(p) * kRate));
            VoiceRequest v;
            v.pitch = note.pitches[p];
            v.fromPitch = from >= 0 ? from + (note.pitches[p] - note.pitches.front()) : -1;
            v.seconds = double(end - start - offset) / kRate;
            v.velocity = note.velocity;
            v.seed = VoiceSeed(theme, loop, verse, p, n);
            v.start = start + offset;
            v.loopFrames = frames;
            v.samplesPerBeat = theme.SamplesPerBeat();
            AddWrapped(out, RenderVoice(loop.kind, loop.params, v), start + offset);
        }
    }
}

}  // namespace

Stereo RenderDry(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse) {
    Stereo out(size_t(theme.LengthSamples()));
    if (verse >= loop.verses.size() || out.Frames() == 0) return out;
    if (IsPercussion(loop.kind)) RenderHits(theme, loop, verse, out);
    else RenderNotes(theme, loop, verse, out);
    return out;
}

std::vector<Stereo> RenderLoop(const ThemeRecipe& theme, const LoopRecipe& loop) {
    std::vector<Stereo> verses;
    float dryPeak = 0;
    for (size_t v = 0; v < loop.verses.size(); ++v) {
        verses.push_back(RenderDry(theme, loop, v));
        dryPeak = std::max(dryPeak, verses.back().Peak());
    }
    if (dryPeak <= 0) return verses;  // silence stays silence
    // Drive and the effects see the same level whatever the instrument's raw output.
    const float pre = 0.5f / dryPeak;
    float wetPeak = 0;
    for (Stereo& s : verses) {
        for (size_t i = 0; i < s.Frames(); ++i) {
            s.left[i] *= pre;
            s.right[i] *= pre;
        }
        s = ApplyLoopEffects(s, loop.params, theme.SamplesPerBeat());
        wetPeak = std::max(wetPeak, s.Peak());
    }
    if (wetPeak <= 0) return verses;
    const float gain = float(std::pow(10.0, loop.params.Number("peak") / 20) / wetPeak);
    for (Stereo& s : verses) {
        for (size_t i = 0; i < s.Frames(); ++i) {
            s.left[i] *= gain;
            s.right[i] *= gain;
        }
    }
    return verses;
}

}  // namespace synth
