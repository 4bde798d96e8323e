#include "tools/synth/LoopRenderer.h"

#include "tools/synth/Effects.h"
#include "tools/synth/Feel.h"
#include "tools/synth/Instruments.h"
#include "tools/synth/Measure.h"
#include "tools/synth/Pitch.h"

namespace synth {
namespace {

// How a voice that passes the end is placed: round the loop, cut (a one-shot), or on past the end.
enum class Ends { Wrap, Cut, Grow };

// Adds a voice starting at `start`: round a loop as often as its tail needs, cut at a one-shot's end,
// or (Grow) with the buffer made longer for it.
void AddVoice(Stereo& out, const Stereo& voice, int64_t start, Ends ends) {
    if (ends == Ends::Grow) {
        const size_t need = size_t(start) + voice.Frames();
        if (need > out.Frames()) {
            out.left.resize(need, 0.0f);
            out.right.resize(need, 0.0f);
        }
        for (size_t i = 0; i < voice.Frames(); ++i) {
            out.left[size_t(start) + i] += voice.left[i];
            out.right[size_t(start) + i] += voice.right[i];
        }
        return;
    }
    const bool wrap = ends == Ends::Wrap;
    const int64_t n = int64_t(out.Frames());
    int64_t at = ((start % n) + n) % n;
    const size_t frames = wrap ? voice.Frames() : std::min(voice.Frames(), size_t(std::max<int64_t>(n - start, 0)));
    for (size_t i = 0; i < frames; ++i) {
        out.left[size_t(at)] += voice.left[i];
        out.right[size_t(at)] += voice.right[i];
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

// The request and settings of hit h of a lane, as the loop plays it.
VoiceRequest HitRequest(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, size_t l, const std::vector<Played>& hits,
                        size_t h, int64_t frames, bool wrap, Params& params) {
    const Lane& lane = loop.verses[verse].lanes[l];
    const int64_t start = hits[h].start;
    // The next hit of the lane, round the loop (open hats stop there); a one-shot's last hit rings to its end.
    int64_t next = frames;
    if (h + 1 < hits.size()) next = hits[h + 1].start;
    else if (wrap) next = hits[0].start + theme.LengthSamples();
    VoiceRequest v;
    v.seconds = double(next - start) / kRate;
    params = lane.params;
    // A kick rests on the key's tonic or fifth, so its boom is in tune with the bass.
    if (lane.kind == Kind::Kick) params.SetNumber("tune", NearestRoot(lane.params.Number("tune"), theme.key));
    v.velocity = hits[h].velocity;
    v.variation = hits[h].variation;
    v.open = lane.hits[h].open;
    v.seed = VoiceSeed(theme, loop, verse, l, h);
    v.start = start;
    v.loopFrames = frames;
    v.samplesPerBeat = theme.SamplesPerBeat();
    return v;
}

void RenderHits(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, Stereo& out, Ends ends) {
    const auto& lanes = loop.verses[verse].lanes;
    const int64_t frames = int64_t(out.Frames());
    const bool wrap = ends != Ends::Cut;  // the next pass's first hit chokes the last one
    for (size_t l = 0; l < lanes.size(); ++l) {
        const std::vector<Played> hits = PlayLane(theme, loop, verse, l);
        Params params;
        for (size_t h = 0; h < hits.size(); ++h) {
            const VoiceRequest v = HitRequest(theme, loop, verse, l, hits, h, frames, wrap, params);
            AddVoice(out, RenderVoice(lanes[l].kind, params, v), v.start, ends);
        }
    }
}

void RenderNotes(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, Stereo& out, Ends ends) {
    const bool wrap = ends != Ends::Cut;  // a first note glides from the pass before's last
    const auto& notes = loop.verses[verse].notes;
    const int64_t frames = int64_t(out.Frames());
    const double beats = theme.Beats();
    const bool glides = Glides(loop.kind) && loop.params.Number("glide") > 0;
    const double strum = loop.kind == Kind::Keys ? loop.params.Number("strum") : 0;
    const std::vector<Played> played = PlayNotes(theme, loop, verse);
    for (size_t n = 0; n < notes.size(); ++n) {
        const Note& note = notes[n];
        const int64_t start = played[n].start;
        const int64_t end = start + theme.BeatToSample(note.beat + note.length) - played[n].grid;
        double from = -1;
        if (glides && (wrap || n > 0)) {
            // Legato: the previous note (round the loop) still sounds when this one starts.
            const Note& prev = notes[n > 0 ? n - 1 : notes.size() - 1];
            const double prevEnd = prev.beat + prev.length - (n > 0 ? 0 : beats);
            if (&prev != &note && prevEnd >= note.beat - 0.02) from = prev.pitches.front();
        }
        for (size_t p = 0; p < note.pitches.size(); ++p) {
            const int64_t offset = int64_t(std::llround(strum * double(p) * kRate));
            VoiceRequest v;
            v.pitch = note.pitches[p];
            v.stepDown = StepDown(note.pitches[p], theme.key);
            v.fromPitch = from >= 0 ? from + (note.pitches[p] - note.pitches.front()) : -1;
            v.seconds = double(end - start - offset) / kRate;
            v.velocity = played[n].velocity;
            v.seed = VoiceSeed(theme, loop, verse, p, n);
            v.start = start + offset;
            v.loopFrames = frames;
            v.samplesPerBeat = theme.SamplesPerBeat();
            AddVoice(out, RenderVoice(loop.kind, loop.params, v), start + offset, ends);
        }
    }
}

Stereo RenderVerse(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, int64_t frames, Ends ends) {
    Stereo out{size_t(frames)};
    if (verse >= loop.verses.size() || out.Frames() == 0) return out;
    if (IsPercussion(loop.kind)) RenderHits(theme, loop, verse, out, ends);
    else RenderNotes(theme, loop, verse, out, ends);
    return out;
}

// What one pass of a verse leaves ringing past its end, through the effects from silence; longer
// tails are folded onto the loop's length, and what is below the 16-bit step at the end is dropped.
Stereo TailOf(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, float pre) {
    const int64_t n = theme.LengthSamples();
    Stereo pass = RenderVerse(theme, loop, verse, n, Ends::Grow);
    const size_t ring = size_t(EffectTailSeconds(loop.params, theme.SamplesPerBeat()) * kRate);
    pass.left.resize(pass.Frames() + ring, 0.0f);
    pass.right.resize(pass.Frames() + ring, 0.0f);
    for (size_t i = 0; i < pass.Frames(); ++i) {
        pass.left[i] *= pre;
        pass.right[i] *= pre;
    }
    const Stereo wet = ApplyOneShotEffects(pass, loop.params, theme.SamplesPerBeat());
    const size_t all = wet.Frames() - size_t(n);
    Stereo tail{std::min(all, size_t(n))};
    for (size_t i = 0; i < all; ++i) {
        tail.left[i % size_t(n)] += wet.left[size_t(n) + i];
        tail.right[i % size_t(n)] += wet.right[size_t(n) + i];
    }
    size_t keep = tail.Frames();
    while (keep > 0 && std::abs(tail.left[keep - 1]) < 1e-6f && std::abs(tail.right[keep - 1]) < 1e-6f) --keep;
    tail.left.resize(keep);
    tail.right.resize(keep);
    return tail;
}

void Scale(Stereo& s, float gain) {
    for (size_t i = 0; i < s.Frames(); ++i) {
        s.left[i] *= gain;
        s.right[i] *= gain;
    }
}

// The gain that brings a signal peaking at `peak` to `db` dBFS.
float GainToPeak(double db, float peak) { return float(std::pow(10.0, db / 20) / peak); }

}  // namespace

std::vector<Stereo> LaneVoices(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, size_t lane) {
    const std::vector<Played> hits = PlayLane(theme, loop, verse, lane);
    std::vector<Stereo> voices;
    Params params;
    for (size_t h = 0; h < hits.size(); ++h) {
        const VoiceRequest v = HitRequest(theme, loop, verse, lane, hits, h, theme.LengthSamples(), true, params);
        voices.push_back(RenderVoice(loop.verses[verse].lanes[lane].kind, params, v));
    }
    return voices;
}

Stereo RenderDry(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse) {
    return RenderVerse(theme, loop, verse, theme.LengthSamples(), Ends::Wrap);
}

Stereo RenderOneShot(const ThemeRecipe& recipe, const OneShotRecipe& sound) {
    const int64_t frames = sound.Frames();
    Stereo out{size_t(frames)};
    for (const LoopRecipe& layer : sound.layers) {
        Stereo s = RenderVerse(recipe, layer, 0, frames, Ends::Cut);
        const float dryPeak = s.Peak();
        if (dryPeak <= 0) continue;
        Scale(s, 0.5f / dryPeak);  // as in a loop: the effects see the same level whatever the instrument
        s = ApplyOneShotEffects(s, layer.params, recipe.SamplesPerBeat());
        const float wetPeak = s.Peak();
        if (wetPeak <= 0) continue;
        Scale(s, GainToPeak(layer.params.Number("peak"), wetPeak));
        for (size_t i = 0; i < out.Frames(); ++i) {
            out.left[i] += s.left[i];
            out.right[i] += s.right[i];
        }
    }
    // Whatever still rings at the end (a reverb tail, a long note) is faded out, so the sound stops without a click.
    const size_t fade = std::min(out.Frames(), size_t(kOneShotFadeSeconds * kRate));
    for (size_t i = 0; i < fade; ++i) {
        const size_t at = out.Frames() - fade + i;
        const float g = float(Release(double(i + 1) / double(fade) * kOneShotFadeSeconds, kOneShotFadeSeconds));
        out.left[at] *= g;
        out.right[at] *= g;
    }
    const float peak = out.Peak();
    if (peak > 0) Scale(out, GainToPeak(sound.peak, peak));
    return out;
}

std::vector<Stereo> RenderLoop(const ThemeRecipe& theme, const LoopRecipe& loop, std::vector<Stereo>* tails) {
    std::vector<Stereo> verses;
    float dryPeak = 0;
    for (size_t v = 0; v < loop.verses.size(); ++v) {
        verses.push_back(RenderDry(theme, loop, v));
        dryPeak = std::max(dryPeak, verses.back().Peak());
    }
    if (tails) tails->assign(verses.size(), Stereo{});
    if (dryPeak <= 0) return verses;  // silence stays silence
    // Drive and the effects see the same level whatever the instrument's raw output.
    const float pre = 0.5f / dryPeak;
    float wetPeak = 0;
    for (Stereo& s : verses) {
        Scale(s, pre);
        s = ApplyLoopEffects(s, loop.params, theme.SamplesPerBeat());
        wetPeak = std::max(wetPeak, s.Peak());
    }
    if (wetPeak <= 0) return verses;
    float gain = GainToPeak(loop.params.Number("peak"), wetPeak);
    if (theme.loudness) {
        double loudest = -200;
        for (const Stereo& s : verses) loudest = std::max(loudest, MeanLoudness(s));
        if (loudest > -200) gain = float(std::pow(10.0, (*theme.loudness + loop.params.Number("trim") - loudest) / 20));
    }
    for (Stereo& s : verses) Scale(s, gain);
    if (tails) {
        tails->clear();
        for (size_t v = 0; v < verses.size(); ++v) {
            tails->push_back(TailOf(theme, loop, v, pre));
            Scale(tails->back(), gain);
        }
    }
    return verses;
}

Stereo LoopBody(const Stereo& verse, const Stereo& tail) {
    Stereo body = verse;
    for (size_t i = 0; i < std::min(tail.Frames(), body.Frames()); ++i) {
        body.left[i] -= tail.left[i];
        body.right[i] -= tail.right[i];
    }
    return body;
}

Stereo Heard(const Stereo& verse, const Stereo& ownTail, const Stereo& previousTail) {
    Stereo heard = LoopBody(verse, ownTail);
    for (size_t i = 0; i < std::min(previousTail.Frames(), heard.Frames()); ++i) {
        heard.left[i] += previousTail.left[i];
        heard.right[i] += previousTail.right[i];
    }
    return heard;
}

}  // namespace synth
