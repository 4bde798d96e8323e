/*
 * Turns written hits and notes into played ones, with a start sample, a velocity and a variation.
 * PlayLane and PlayNotes give each event its beat and its own seed, and Play works out the rest
 * from these and the feel parameters, so the same recipe plays the same way every time.
 */
#include "tools/synth/Feel.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/Dsp.h"

namespace synth {
namespace {

// Near a normal distribution of deviation 1 (a sum of three uniform draws), never past ±3.
double Spread(Rng& rng) { return rng.Bipolar() + rng.Bipolar() + rng.Bipolar(); }

// Multiplying after each index makes order count: verse 1, lane 2 differs from verse 2, lane 1.
uint64_t FeelSeed(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, size_t lane, size_t event) {
    uint64_t h = Hash(loop.name, Hash("/feel/", Hash(theme.name, 1469598103934665603ull ^ theme.seed)));
    h = (h ^ verse) * 1099511628211ull;
    h = (h ^ lane) * 1099511628211ull;
    return (h ^ event) * 1099511628211ull;
}

Played Play(const ThemeRecipe& theme, const Params& p, double beat, double velocity, uint64_t seed) {
    Rng rng(seed);
    // All three are drawn whatever the settings, so changing `dynamics` leaves the timing draws as
    // they were.
    const double jitterDb = Spread(rng), jitterMs = Spread(rng), variation = rng.Bipolar();
    const double dynamics = p.Number("dynamics"), timing = p.Number("timing");
    Played out;
    out.grid = theme.BeatToSample(beat);
    out.written = velocity;
    const double inBar = std::fmod(beat, double(theme.beatsPerBar));
    // Tested from both sides, as rounding can leave a downbeat just under a full bar.
    const bool onTheOne = inBar < 1e-9 || double(theme.beatsPerBar) - inBar < 1e-9;
    const bool onBeat = std::abs(beat - std::round(beat)) < 1e-9;
    double db = dynamics * jitterDb;
    if (onTheOne) db += p.Number("accent");
    if (!onBeat) db += p.Number("offbeat");
    const double lastBar = double((theme.bars - 1) * theme.beatsPerBar);
    // Ramps from nothing on the last bar's downbeat: two beats into a bar of four adds half of
    // `turn`.
    if (!theme.oneShot && beat >= lastBar) db += p.Number("turn") * (beat - lastBar) / theme.beatsPerBar;
    // Even a written velocity of 0 comes out as 0.02.
    out.velocity = std::clamp(velocity * std::pow(10.0, db / 20), 0.02, 1.5);
    const double ms = p.Number("late") + timing * jitterMs;
    int64_t start = out.grid + std::llround(ms * kRate / 1000);
    // Nothing leaves its pass: a downbeat played early would sound at the end of the pass before.
    start = std::max<int64_t>(start, 0);
    if (!theme.oneShot) start = std::min(start, theme.LengthSamples() - 1);
    out.start = start;
    if (dynamics > 0 || timing > 0) out.variation = variation;
    return out;
}

}  // namespace

std::vector<Played> PlayLane(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, size_t lane) {
    std::vector<Played> out;
    const Lane& l = loop.verses[verse].lanes[lane];
    for (size_t h = 0; h < l.hits.size(); ++h)
        out.push_back(Play(theme, l.params, double(l.hits[h].step) / theme.stepsPerBeat, l.hits[h].velocity,
                           FeelSeed(theme, loop, verse, lane, h)));
    return out;
}

// Notes use the loop's own parameters and seed as lane 0.
std::vector<Played> PlayNotes(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse) {
    std::vector<Played> out;
    const auto& notes = loop.verses[verse].notes;
    for (size_t n = 0; n < notes.size(); ++n)
        out.push_back(Play(theme, loop.params, notes[n].beat, notes[n].velocity, FeelSeed(theme, loop, verse, 0, n)));
    return out;
}

}  // namespace synth
