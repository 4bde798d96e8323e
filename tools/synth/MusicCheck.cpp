/*
 * Reads a folder of rendered themes, measures how their loops sound alone and stacked, and prints
 * the figures as tables. ReadRendered loads verses and tails as separate buffers, and HeardAfter
 * lays one pass's tail over the start of the next, so joins are measured as they are heard.
 * MeasureTheme first takes each loop by itself, then builds the loops for every cycle once and
 * draws its stage, random mixes, tonal balance, bass pairs and loudest stack from that shared set.
 * CompareColours works across themes instead. PrintMeasures runs these in turn; the figures are
 * reported without being held against limits.
 */
#include "tools/synth/MusicCheck.h"

#include <nlohmann/json.hpp>  // index.json

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>

#include "engine/audio/MasterBus.h"
#include "engine/core/Log.h"
#include "tools/synth/Balance.h"
#include "tools/synth/Measure.h"
#include "tools/synth/MixCheck.h"
#include "tools/synth/WavFile.h"

namespace synth {
namespace {

namespace fs = std::filesystem;

// A cycle past the loop's last verse falls back to the first, so v must not be empty. ReadRendered
// ensures that by dropping loops without files and storing one tail per verse.
const Stereo& VerseFor(const std::vector<Stereo>& v, size_t cycle) { return v[cycle < v.size() ? cycle : 0]; }

// The loop in cycle c, after the cycle before it (the last comes before the first).
Stereo InCycle(const RenderedLoop& l, size_t cycle, size_t cycles) {
    // Adding cycles before subtracting keeps the unsigned value from wrapping below zero. With 4
    // cycles, cycle 0 follows (0 + 4 - 1) % 4 = 3; with a single cycle the loop follows itself.
    const size_t before = (cycle + cycles - 1) % cycles;
    return HeardAfter(VerseFor(l.verses, cycle), VerseFor(l.tails, before));
}

Stereo Sum(const std::vector<const Stereo*>& parts) {
    // The longest part sets the length, and shorter ones are silent from their end on.
    size_t frames = 0;
    for (const Stereo* p : parts) frames = std::max(frames, p->Frames());
    Stereo out(frames);
    for (const Stereo* p : parts) {
        for (size_t i = 0; i < p->Frames(); ++i) {
            out.left[i] += p->left[i];
            out.right[i] += p->right[i];
        }
    }
    return out;
}

void Append(Stereo& to, const Stereo& s) {
    to.left.insert(to.left.end(), s.left.begin(), s.left.end());
    to.right.insert(to.right.end(), s.right.begin(), s.right.end());
}

// Energy above 8 kHz in 512 frames across the join of `before` into `after`.
double JoinTreble(const Stereo& before, const Stereo& after) {
    constexpr size_t half = 256;
    Stereo window(2 * half);
    for (size_t i = 0; i < half; ++i) {
        // Both sides need at least 256 frames: with fewer, this unsigned subtraction would wrap
        // round and index far outside the buffer.
        const size_t b = before.Frames() - half + i;
        window.left[i] = before.left[b];
        window.right[i] = before.right[b];
        window.left[half + i] = after.left[i];
        window.right[half + i] = after.right[i];
    }
    // A first difference stands in for a high-pass: what jumps is what is heard as a click.
    double energy = 0;
    for (size_t i = 1; i < window.Frames(); ++i) {
        // The weight peaks at i = 256, the very difference that spans the join, and falls to
        // nothing towards both ends, so the cut edges of the window add little.
        const double w = std::sin(std::numbers::pi * double(i) / double(window.Frames()));
        const double dl = window.left[i] - window.left[i - 1], dr = window.right[i] - window.right[i - 1];
        energy += w * w * (dl * dl + dr * dr);
    }
    return energy;
}

double Db(double linear) { return linear > 0 ? 20 * std::log10(linear) : -200; }

// A mix as the game plays it out, through its master bus, once round for the bus to settle.
Stereo ThroughBus(const Stereo& mix) {
    engine::MasterBus bus;
    std::vector<float> frames(2 * mix.Frames());
    // The bus keeps its state between the passes, so the second starts with the gain the mix's own
    // end left behind. Process works in place, so the buffer has to be filled again from the mix;
    // what is returned is the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < mix.Frames(); ++i) {
            frames[2 * i] = mix.left[i];
            frames[2 * i + 1] = mix.right[i];
        }
        bus.Process(frames.data(), int(mix.Frames()));
    }
    Stereo out(mix.Frames());
    for (size_t i = 0; i < mix.Frames(); ++i) {
        out.left[i] = frames[2 * i];
        out.right[i] = frames[2 * i + 1];
    }
    return out;
}

// How far the bus's gain moves within each beat of a mix, beat by beat: the gain read in 5 ms windows as
// what comes out over what went in (the look-ahead later), where the mix sounds.
std::vector<double> GainMoves(const Stereo& plain, const Stereo& out, double samplesPerBeat) {
    constexpr size_t kWindow = 240;
    const size_t lag = size_t(engine::MasterBus::kLookahead);
    std::vector<double> moves;
    // Cut to whole samples: 120 bpm gives 24000, or 100 windows of 5 ms. It must be at least 1, or
    // the loop over beats would not advance.
    const size_t beat = size_t(samplesPerBeat);
    // The lag is part of the bound because the output is read that much further on than the input.
    for (size_t b = 0; b + beat + lag <= plain.Frames(); b += beat) {
        double low = 200, high = -200;
        for (size_t w = b; w + kWindow <= b + beat; w += kWindow) {
            double in = 0, o = 0;
            for (size_t i = w; i < w + kWindow; ++i) {
                in += double(plain.left[i]) * plain.left[i] + double(plain.right[i]) * plain.right[i];
                o += double(out.left[i + lag]) * out.left[i + lag] + double(out.right[i + lag]) * out.right[i + lag];
            }
            if (in < kWindow * 2e-6) continue;  // below -57 dBFS: nothing to read a gain from
            // Both sums are energies over the same number of samples, hence 10 and not 20 times
            // the logarithm: an output with half the input's energy reads -3 dB.
            const double g = 10 * std::log10(o / in);
            low = std::min(low, g);
            high = std::max(high, g);
        }
        // low and high start crossed over, so a beat with no window loud enough is left out rather
        // than reported as steady. A beat with a single such window counts as 0 dB.
        if (high >= low) moves.push_back(high - low);
    }
    return moves;
}

}  // namespace

// Expects a verse without its own tail at the start, which is where it differs from Heard: nothing
// is subtracted first. The length stays that of the verse, so a longer tail is cut.
Stereo HeardAfter(const Stereo& verse, const Stereo& before) {
    Stereo heard = verse;
    for (size_t i = 0; i < std::min(before.Frames(), heard.Frames()); ++i) {
        heard.left[i] += before.left[i];
        heard.right[i] += before.right[i];
    }
    return heard;
}

std::optional<std::vector<RenderedTheme>> ReadRendered(const std::string& folder) {
    const fs::path dir(folder);
    std::ifstream in(dir / "index.json", std::ios::binary);
    // Parsing with exceptions off yields a discarded value on bad input, which is no object. A
    // missing file and broken JSON therefore both end in the error below.
    const auto index = nlohmann::json::parse(in, nullptr, false);
    if (!index.is_object() || !index.contains("themes") || !index["themes"].is_array()) {
        engine::Log::Error((dir / "index.json").string() + ": cannot read the index of the rendered music");
        return std::nullopt;
    }
    std::vector<RenderedTheme> themes;
    for (const auto& t : index["themes"]) {
        RenderedTheme theme;
        theme.name = t.value("name", "");
        const auto key = ParseKey(t.value("key", ""));
        if (!key) {
            engine::Log::Error((dir / "index.json").string() + ": theme '" + theme.name + "' has no key that can be read");
            return std::nullopt;
        }
        theme.key = *key;
        // At least one cycle, since InCycle takes a remainder by this number.
        theme.cycles = std::max<size_t>(t.value("verses", 1), 1);
        theme.bpm = t.value("bpm", 120.0);
        for (const auto& l : t["loops"]) {
            RenderedLoop loop;
            loop.name = l.value("name", "");
            loop.role = l.value("role", "");
            loop.instrument = l.value("instrument", "");
            for (const auto& f : l["files"]) {
                Stereo tail;
                auto verse = ReadWav((dir / f.get<std::string>()).string(), nullptr, &tail);
                // One unreadable file gives up the whole folder, so no figures are worked out from
                // part of a theme.
                if (!verse) return std::nullopt;
                loop.verses.push_back(std::move(*verse));
                // Stored whether or not the file brought a tail, so tails[i] belongs to verses[i].
                loop.tails.push_back(std::move(tail));
            }
            // Later code takes the first verse without asking, so a loop with no files must not
            // get through.
            if (loop.verses.empty()) continue;
            theme.loops.push_back(std::move(loop));
        }
        themes.push_back(std::move(theme));
    }
    return themes;
}

// The seed fixes which loops the random mixes pick, so the same theme, count and seed give the
// same figures. Drawing more or fewer numbers from the generator shifts every mix after that
// point.
ThemeFigures MeasureTheme(const RenderedTheme& theme, size_t mixes, unsigned seed) {
    ThemeFigures figures;
    figures.name = theme.name;
    const size_t cycles = theme.cycles;
    for (const RenderedLoop& l : theme.loops) {
        LoopFigures f;
        f.name = l.name;
        f.role = l.role;
        f.instrument = l.instrument;
        std::vector<Stereo> repeating;
        // Each verse under its own tail: the sound of that verse going round by itself, and the
        // yardstick for changes to another verse.
        for (size_t v = 0; v < l.verses.size(); ++v) repeating.push_back(HeardAfter(l.verses[v], l.tails[v]));
        double selfTreble = 0, worstTreble = 0;
        for (size_t v = 0; v < repeating.size(); ++v) {
            const Stereo& w = repeating[v];
            f.offsetDb = std::max(f.offsetDb, Db(Offset(w)));
            f.ownStep = std::max(f.ownStep, LargestStep(w, 1, w.Frames()));
            f.selfJoin = std::max(f.selfJoin, JoinStep(w, w));
            selfTreble = std::max(selfTreble, JoinTreble(w, w));
            for (size_t u = 0; u < repeating.size(); ++u) {
                if (u == v) continue;
                // Verse v as it begins after verse u, under u's tail. The join is then measured
                // from the end of u into this start, for every ordered pair, as u into v and v
                // into u may differ.
                const Stereo after = HeardAfter(l.verses[v], l.tails[u]);
                f.verseJoin = std::max(f.verseJoin, JoinStep(repeating[u], after));
                worstTreble = std::max(worstTreble, JoinTreble(repeating[u], after));
            }
        }
        // Compares the worst change of verse with the worst repeat of one verse, so treble that
        // belongs to the music at the loop point cancels out. Four times the energy reads +6 dB.
        // The tiny floor keeps the logarithm finite when the changes hold no energy.
        if (repeating.size() > 1 && selfTreble > 0) f.verseBurstDb = 10 * std::log10(std::max(worstTreble, 1e-30) / selfTreble);
        const Stereo& first = repeating.front();
        if (l.role != "drums" && l.role != "fx") {  // effects are noise: no tune to keep
            // Starts from the best possible share, so the loop below ends up with the verse that
            // keeps to the key least.
            f.inScale = 1;
            for (const Stereo& w : repeating) {
                // Zeroed for each verse, because InScale adds to what is there.
                std::array<double, 12> chroma{};
                const double share = InScale(w, theme.key, &chroma);
                // An equal share goes on, so even a verse wholly in key sets the off-key text.
                if (share > f.inScale) continue;
                f.inScale = share;
                // Looks for the strongest pitch class outside the key. Should C, the starting
                // guess, be in the key, the first class outside replaces it whatever its share,
                // and from then on only a stronger one does. In C major with C# at 1% and F# at
                // 3%, the choice goes from C to C# to F#.
                size_t most = 0;
                for (size_t pc = 0; pc < 12; ++pc)
                    if (!synth::InScale(int(pc), theme.key) && (synth::InScale(int(most), theme.key) || chroma[pc] > chroma[most])) most = pc;
                static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
                char text[32];
                std::snprintf(text, sizeof text, "%s %.0f%%", names[most], 100 * chroma[most]);
                f.offKey = text;
            }
        }
        // From here on the figures describe the first verse alone.
        f.above20k = ShareAbove(first, 20000);
        f.truePeakOverDb = Db(TruePeak(first)) - Db(first.Peak());
        f.loudness = Loudness(first);
        f.correlation = Correlation(first);
        f.monoLossDb = MonoLossDb(first);
        // For a loop, crest is the peak over the loudness, while the mixes further down use the
        // peak over the RMS, so the two are not to be compared directly.
        f.crestDb = Db(first.Peak()) - f.loudness;
        figures.loops.push_back(std::move(f));
    }

    // Every loop in every cycle as heard, and whole runs of the cycles for loudness.
    std::vector<std::vector<Stereo>> heard(theme.loops.size());
    // Filled once as heard[loop][cycle] and then read by the rest of the function. Each entry
    // includes the tail of the cycle before, so cycles can be put end to end without a gap in the
    // ringing.
    for (size_t l = 0; l < theme.loops.size(); ++l)
        for (size_t c = 0; c < cycles; ++c) heard[l].push_back(InCycle(theme.loops[l], c, cycles));
    // Plays the chosen loops together through all cycles, one after the other, so loudness is
    // averaged over the whole round and not just the first verse.
    auto run = [&](const std::vector<size_t>& chosen) {
        Stereo all;
        for (size_t c = 0; c < cycles; ++c) {
            std::vector<const Stereo*> parts;
            for (const size_t k : chosen) parts.push_back(&heard[k][c]);
            Append(all, Sum(parts));
        }
        return all;
    };

    // A full stage: two drums, a bass, chords, two melodies and a voice, as a player would fill it.
    const std::pair<const char*, int> wanted[] = {{"drums", 2}, {"bass", 1}, {"chords", 1}, {"melody", 2}, {"voice", 1}};
    std::vector<size_t> stage;
    // Takes the first loops of each role in the order of the index. A theme short of a role gets a
    // smaller stage.
    for (const auto& [role, count] : wanted) {
        int taken = 0;
        for (size_t i = 0; i < theme.loops.size() && taken < count; ++i) {
            if (theme.loops[i].role != role) continue;
            stage.push_back(i);
            figures.fullStage += (figures.fullStage.empty() ? "" : " + ") + theme.loops[i].name;
            ++taken;
        }
    }
    if (!stage.empty()) {
        // The same audio is measured before and after the bus, so the two figures differ by what
        // the bus does.
        const Stereo plain = run(stage);
        figures.fullStagePlain = Loudness(plain);
        figures.fullStageLoudness = Loudness(ThroughBus(plain));
    }

    std::mt19937 random(seed);
    std::vector<double> beatMoves;
    const size_t pick = std::min<size_t>(5, theme.loops.size());
    for (size_t m = 0; m < mixes && pick > 0; ++m) {
        std::vector<size_t> all(theme.loops.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = i;
        // A shuffle stopped after the first pick places, which is enough as the rest is thrown
        // away. With 12 loops, place 0 swaps with one of 0 to 11 and place 1 with one of 1 to 11,
        // so no loop is drawn twice.
        for (size_t i = 0; i < pick; ++i) std::swap(all[i], all[i + random() % (all.size() - i)]);
        all.resize(pick);
        const Stereo plain = run(all);
        // The first mix sets the low outright, so the field's starting value cannot pass for a
        // measurement. This relies on mixes being counted up at the very end of the pass, after
        // both lows.
        figures.mixPlainLow = figures.mixes ? std::min(figures.mixPlainLow, Loudness(plain)) : Loudness(plain);
        figures.mixPlainHigh = std::max(figures.mixPlainHigh, Loudness(plain));
        const Stereo mix = ThroughBus(plain);
        const double lufs = Loudness(mix);
        figures.mixTruePeakHigh = std::max(figures.mixTruePeakHigh, Db(TruePeak(mix)));
        // One beat in samples: 60 * 48000 / 120 = 24000 at 120 bpm.
        const auto moved = GainMoves(plain, mix, 60.0 * 48000 / theme.bpm);
        beatMoves.insert(beatMoves.end(), moved.begin(), moved.end());
        figures.mixLoudnessLow = figures.mixes ? std::min(figures.mixLoudnessLow, lufs) : lufs;
        figures.mixLoudnessHigh = std::max(figures.mixLoudnessHigh, lufs);
        figures.mixCrestLow = std::min(figures.mixCrestLow, Db(mix.Peak()) - Db(Rms(mix)));
        ++figures.mixes;
    }

    if (!beatMoves.empty()) {
        std::sort(beatMoves.begin(), beatMoves.end());
        figures.mixGainMoveHigh = beatMoves.back();
        // The move that about 95 beats in 100 do not exceed, over the beats of all mixes together:
        // of 200 sorted values, the one at index 190.
        figures.mixGainMove = beatMoves[std::min(beatMoves.size() - 1, beatMoves.size() * 95 / 100)];
    }

    // The first loop of each part, as the catalogue lists them: the theme's own band.
    {
        // At most one loop per part, in this fixed order of parts; a part the theme lacks is
        // passed over.
        std::vector<size_t> band;
        for (const char* part : {"drums", "bass", "chords", "melody", "voice", "fx"})
            for (size_t l = 0; l < theme.loops.size(); ++l)
                if (theme.loops[l].role == part) {
                    band.push_back(l);
                    figures.firstOfEachMix += (figures.firstOfEachMix.empty() ? "" : " + ") + theme.loops[l].name;
                    break;
                }
        if (!band.empty()) figures.firstOfEach = TiltOf(ThirdOctaves(run(band)));
    }
    // One loop of each part of a band, every way round.
    {
        // Bands are worked out once per loop, from its first cycle, so each combination below adds
        // up a few bands instead of mixing and analysing audio again.
        std::vector<std::vector<Band>> bands;
        for (size_t l = 0; l < theme.loops.size(); ++l) bands.push_back(ThirdOctaves(heard[l][0]));
        const char* parts[] = {"drums", "bass", "chords", "melody", "voice"};
        std::vector<std::vector<size_t>> of(std::size(parts));
        for (size_t p = 0; p < std::size(parts); ++p)
            for (size_t l = 0; l < theme.loops.size(); ++l)
                if (theme.loops[l].role == parts[p]) of[p].push_back(l);
        std::vector<size_t> pick(std::size(parts), 0);
        // A single part without loops means no complete band, so the search is skipped and the
        // related figures keep their starting values.
        const bool any = std::all_of(of.begin(), of.end(), [](const auto& v) { return !v.empty(); });
        // Counts through the combinations like an odometer, with pick[p] as the wheel of part p.
        // Parts with 2, 1, 3, 1 and 1 loops give 2 * 3 = 6 mixes.
        while (any) {
            std::vector<const std::vector<Band>*> chosen;
            std::string names;
            for (size_t p = 0; p < pick.size(); ++p) {
                chosen.push_back(&bands[of[p][pick[p]]]);
                names += (names.empty() ? "" : " + ") + theme.loops[of[p][pick[p]]].name;
            }
            const Tilt t = TiltOf(PowerSum(chosen));
            ++figures.categoryMixes;
            figures.slopeLow = std::min(figures.slopeLow, t.slope);
            figures.slopeHigh = std::max(figures.slopeHigh, t.slope);
            // Compared by size alone but stored with its sign, so the report can tell a band that
            // sticks out from one that is missing.
            if (std::abs(t.worstDb) > std::abs(figures.bandWorstDb)) {
                figures.bandWorstDb = t.worstDb;
                figures.bandWorstMix = names;
            }
            figures.at63LowDb = std::min(figures.at63LowDb, t.at63Db);
            figures.below60Low = std::min(figures.below60Low, t.below60);
            figures.below60High = std::max(figures.below60High, t.below60);
            // Moves the first wheel on by one; a wheel that reaches its number of loops goes back
            // to 0 and carries into the next. When the last one carries too, every combination has
            // been seen.
            size_t p = 0;
            while (p < pick.size() && ++pick[p] == of[p].size()) pick[p++] = 0;
            if (p == pick.size()) break;
        }
    }
    // Every two basses together, in every cycle, eighth note by eighth note.
    for (size_t a = 0; a < theme.loops.size(); ++a)
        for (size_t b = a + 1; b < theme.loops.size(); ++b) {
            if (theme.loops[a].role != "bass" || theme.loops[b].role != "bass") continue;
            // The dip starts at 0 and can only fall, so a pair that never loses level reads 0 dB.
            BassPair pair{theme.loops[a].name + " + " + theme.loops[b].name, 0};
            // The window is half a beat in samples: 30 * 48000 / 120 = 12000 at 120 bpm.
            for (size_t c = 0; c < cycles; ++c)
                pair.worstDipDb = std::min(pair.worstDipDb, WorstPairDipDb(heard[a][c], heard[b][c], size_t(30.0 * 48000 / theme.bpm)));
            figures.bassPairs.push_back(pair);
        }

    const MixPeak worst = WorstMix(heard, 7);
    figures.worstPeakDb = Db(worst.peak);
    figures.worstLoops = worst.loops;
    figures.worstCycle = worst.cycle;
    if (!worst.loops.empty()) {
        // WorstMix gives the loops and the cycle but not the audio, so the stack is summed again
        // here. The true peaks below belong to this one mix, chosen by its sample peak; they come
        // from no search of their own.
        std::vector<const Stereo*> parts;
        for (const size_t k : worst.loops) {
            parts.push_back(&heard[k][worst.cycle]);
            figures.worst += (figures.worst.empty() ? "" : " + ") + theme.loops[k].name;
        }
        const Stereo loudest = Sum(parts);
        figures.worstTruePeakDb = Db(TruePeak(loudest));
        figures.worstBusTruePeakDb = Db(TruePeak(ThroughBus(loudest)));
    }
    return figures;
}

// Keeps one match per instrument for each pair of themes: the two loops whose spectra are most
// alike. Loops within one theme are not compared with each other.
std::vector<ColourMatch> CompareColours(const std::vector<RenderedTheme>& themes) {
    struct Loop {
        std::string instrument, where;
        std::vector<Band> bands;
    };
    // Each loop's bands are prepared beforehand, from its first verse under its own tail, since
    // the pairing below uses them many times over.
    std::vector<std::vector<Loop>> all(themes.size());
    for (size_t t = 0; t < themes.size(); ++t)
        for (const RenderedLoop& l : themes[t].loops)
            all[t].push_back({l.instrument, themes[t].name + "/" + l.name, ThirdOctaves(HeardAfter(l.verses.front(), l.tails.front()))});
    std::vector<ColourMatch> matches;
    for (size_t a = 0; a < themes.size(); ++a)
        for (size_t b = a + 1; b < themes.size(); ++b)
            for (const Loop& x : all[a])
                for (const Loop& y : all[b]) {
                    if (x.instrument != y.instrument) continue;
                    const double r = SpectralCorrelation(x.bands, y.bands);
                    // Finds the entry for this instrument and pair of themes by the start of its
                    // names. The slash keeps a theme called \"sun\" from matching \"sunset/...\",
                    // and theme names have to differ for pairs to stay apart.
                    auto it = std::find_if(matches.begin(), matches.end(), [&](const ColourMatch& m) {
                        return m.instrument == x.instrument && m.a.starts_with(themes[a].name + "/") && m.b.starts_with(themes[b].name + "/");
                    });
                    // The first pair opens the entry; later ones take it over only with a higher
                    // correlation.
                    if (it == matches.end()) matches.push_back({x.instrument, x.where, y.where, r});
                    else if (r > it->correlation) *it = {x.instrument, x.where, y.where, r};
                }
    return matches;
}

// Returns 1 when the folder cannot be read, with the reason already logged, and 0 otherwise
// whatever the figures say.
int PrintMeasures(const std::string& folder) {
    const auto themes = ReadRendered(folder);
    if (!themes) return 1;
    for (size_t t = 0; t < themes->size(); ++t) {
        // The seed comes from the theme's place in the index, so repeated runs print the same
        // mixes, while reordering the themes changes them.
        const ThemeFigures f = MeasureTheme((*themes)[t], 25, unsigned(t + 1));
        std::printf("%s (%s)\n", f.name.c_str(), (*themes)[t].key.text.c_str());
        std::printf("  %-10s %-7s %8s %8s %8s %7s %7s %7s %8s %7s %7s %7s %5s %5s %5s\n", "loop", "role", "DC dBFS", "in key", "off key", "step",
                    "self", "verse", "8k burst", ">20kHz", "TP-SP", "LUFS", "L/R", "mono", "crest");
        for (const LoopFigures& l : f.loops) {
            // The dash stays for loops whose share in key was not measured, which a negative value
            // marks.
            char scale[16] = "-";
            if (l.inScale >= 0) std::snprintf(scale, sizeof scale, "%.1f%%", 100 * l.inScale);
            std::printf("  %-10s %-7s %8.1f %8s %8s %7.4f %7.4f %7.4f %+7.1f %6.2f%% %+7.2f %7.1f %5.2f %5.1f %5.1f\n", l.name.c_str(), l.role.c_str(),
                        l.offsetDb, scale, l.offKey.c_str(), l.ownStep, l.selfJoin, l.verseJoin, l.verseBurstDb, 100 * l.above20k, l.truePeakOverDb,
                        l.loudness, l.correlation, l.monoLossDb, l.crestDb);
        }
        std::printf("  full stage (%s): %.1f LUFS plain, %.1f LUFS after the master bus\n", f.fullStage.c_str(), f.fullStagePlain,
                    f.fullStageLoudness);
        std::printf("  %zu random five-loop mixes: %.1f .. %.1f LUFS plain; after the master bus %.1f .. %.1f LUFS, crest at least %.1f dB\n",
                    f.mixes, f.mixPlainLow, f.mixPlainHigh, f.mixLoudnessLow, f.mixLoudnessHigh, f.mixCrestLow);
        std::printf("  loudest seven (%s): %.2f dBFS, %.2f dBTP plain; %.2f dBTP after the master bus\n", f.worst.c_str(),
                    f.worstPeakDb, f.worstTruePeakDb, f.worstBusTruePeakDb);
        std::printf("  five-loop mixes after the bus: true peak at most %.2f dBTP, the gain moving %.2f dB within a beat "
                    "(19 beats in 20; at most %.2f)\n", f.mixTruePeakHigh, f.mixGainMove, f.mixGainMoveHigh);
        std::printf("  one of each part (%s): slope %.2f dB/oct, worst band %+.1f dB, 63 Hz %+.1f dB, %.0f%% below 60 Hz\n",
                    f.firstOfEachMix.c_str(), f.firstOfEach.slope, f.firstOfEach.worstDb, f.firstOfEach.at63Db, 100 * f.firstOfEach.below60);
        std::printf("  %zu one-per-part mixes: slope %.2f .. %.2f dB/oct, worst band %+.1f dB (%s), 63 Hz at least %+.1f dB, "
                    "%.0f .. %.0f%% below 60 Hz\n", f.categoryMixes, f.slopeLow, f.slopeHigh, f.bandWorstDb, f.bandWorstMix.c_str(),
                    f.at63LowDb, 100 * f.below60Low, 100 * f.below60High);
        for (const BassPair& p : f.bassPairs) std::printf("  basses %s: worst eighth %+.1f dB\n", p.names.c_str(), p.worstDipDb);
    }
    // Comes after the themes' own tables because it needs all of them at once.
    for (const ColourMatch& m : CompareColours(*themes))
        std::printf("  colour of %s: %s ~ %s %.3f\n", m.instrument.c_str(), m.a.c_str(), m.b.c_str(), m.correlation);
    return 0;
}

}  // namespace synth
