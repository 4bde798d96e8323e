/*
 * Puts numbers on how human each part of a theme sounds. MeasureFeel takes the placed hits and
 * notes from PlayLane and PlayNotes. For drums it also renders each hit through LaneVoices and
 * compares strikes of the same symbol; pitched loops are judged on velocities alone. PrintFeel
 * gathers recipe paths, loads each one and prints the rows as a table, with the exit status
 * telling whether every recipe loaded.
 */
#include "tools/synth/FeelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "tools/synth/Feel.h"
#include "tools/synth/LoopRenderer.h"

namespace synth {
namespace {

// Silence has no logarithm, so zero and below become a finite -200 that can still be subtracted;
// 0.5 gives about -6.02.
double Db(double x) { return x > 0 ? 20 * std::log10(x) : -200; }

// Groups hits by written velocity, before any feel: 0.8 is x, 0.5 is g, 1 is X. An open hit has no
// ghost form, so a soft one is still o.
char Symbol(const Hit& h) {
    if (h.open) return h.velocity >= 1 ? 'O' : 'o';
    return h.velocity >= 1 ? 'X' : h.velocity < 0.6f ? 'g' : 'x';
}

// A hit's level as heard: its RMS over its first 50 ms, where its strike is.
double StrikeLevel(const Stereo& s) {
    // A voice shorter than the window is averaged over its own length, and an empty one gives 0,
    // which Db turns into -200.
    const size_t n = std::min(s.Frames(), size_t(0.05 * kRate));
    double e = 0;
    for (size_t i = 0; i < n; ++i) e += 0.5 * (s.left[i] * s.left[i] + s.right[i] * s.right[i]);
    return n ? std::sqrt(e / double(n)) : 0;
}

// Correlation of two hits from their onsets, over the first 200 ms (mono).
double Similarity(const Stereo& a, const Stereo& b) {
    const size_t n = std::min({a.Frames(), b.Frames(), size_t(0.2 * kRate)});
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = a.left[i] + a.right[i], y = b.left[i] + b.right[i];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // Dividing by both energies takes loudness out, so the same sound at half the level still
    // scores 1. Two silent hits count as alike, and the division by zero is avoided.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1;
}

// The distinct bars of a drum verse: each bar as its hits' steps within the bar and symbols, lane by lane.
size_t DistinctBars(const ThemeRecipe& theme, const Verse& verse) {
    // With 4 beats of 4 steps a bar is 16 steps, so step 35 falls in bar 2 (counted from 0) at
    // step 3.
    const int64_t barSteps = int64_t(theme.beatsPerBar) * theme.stepsPerBeat;
    std::set<std::string> bars;
    for (int b = 0; b < theme.bars; ++b) {
        std::string bar;
        for (const Lane& lane : verse.lanes) {
            // The drum's name and the closing semicolon keep lanes apart even when empty, so the
            // same steps on another drum make a different bar.
            bar += std::string(KindName(lane.kind)) + ":";
            for (const Hit& h : lane.hits)
                if (h.step / barSteps == b) bar += std::to_string(h.step % barSteps) + Symbol(h) + ",";
            bar += ";";
        }
        bars.insert(bar);
    }
    return bars.size();
}

}  // namespace

// Pitched loops give one row pooled over their verses. Drum loops first collect figures per lane
// name across all verses, then turn them into rows.
std::vector<LaneFeel> MeasureFeel(const ThemeRecipe& theme) {
    std::vector<LaneFeel> rows;
    if (theme.oneShot) return rows;
    for (const LoopRecipe& loop : theme.loops) {
        const Role role = RoleOf(loop.kind);
        if (role == Role::Fx) continue;
        if (!IsPercussion(loop.kind)) {
            LaneFeel row{loop.name, "", role};
            std::set<long> seen;
            double low = 2, high = 0;
            for (size_t v = 0; v < loop.verses.size(); ++v)
                for (const Played& p : PlayNotes(theme, loop, v)) {
                    // Velocities are compared to the nearest thousandth, so 0.8 and 0.8004 count
                    // as one.
                    seen.insert(std::lround(p.velocity * 1000));
                    low = std::min(low, p.velocity);
                    high = std::max(high, p.velocity);
                    ++row.hits;
                }
            row.velocities = seen.size();
            // Without notes the starting values would give a meaningless -206 dB, hence the 0.
            row.velocitySpreadDb = row.hits ? Db(high) - Db(low) : 0;
            rows.push_back(row);
            continue;
        }
        // The least varied verse decides: verses with 3 and 2 distinct bars give 2.
        size_t bars = size_t(theme.bars);
        for (const Verse& verse : loop.verses) bars = std::min(bars, DistinctBars(theme, verse));
        // Lanes are named by their drum and its order among the verse's lanes of that drum.
        std::map<std::string, size_t> at;
        struct Acc {
            std::map<char, std::pair<double, double>> levels;  // per symbol: lowest and highest strike level, dB
            std::vector<double> offsets;
            double similar = 0;
            size_t pairs = 0;
        };
        std::map<std::string, Acc> acc;
        // The map sorts by name, so this keeps the order in which lanes first appear for the
        // printed rows.
        std::vector<std::string> order;
        for (size_t v = 0; v < loop.verses.size(); ++v) {
            std::map<std::string, int> count;
            for (size_t l = 0; l < loop.verses[v].lanes.size(); ++l) {
                const Lane& lane = loop.verses[v].lanes[l];
                std::string name(KindName(lane.kind));
                // A verse's second perc lane becomes perc2. Counting restarts with each verse, so
                // lanes of the same name pool their figures.
                if (const int k = count[name]++; k > 0) name += std::to_string(k + 1);
                // This test has to come before acc[name], which creates the entry.
                if (!acc.count(name)) order.push_back(name);
                Acc& a = acc[name];
                const std::vector<Played> played = PlayLane(theme, loop, v, l);
                // Hits, played events and voices are matched by index, so all three must keep the
                // same order and length.
                const std::vector<Stereo> voices = LaneVoices(theme, loop, v, l);
                // Starts empty for each lane of each verse, so hits are never paired across
                // verses, and its pointers stay within the life of voices.
                std::map<char, const Stereo*> last;
                for (size_t h = 0; h < played.size(); ++h) {
                    const char sym = Symbol(lane.hits[h]);
                    const double peak = Db(StrikeLevel(voices[h]));
                    // The first strike sets both ends, so a symbol heard once has a spread of 0.
                    auto [it, fresh] = a.levels.try_emplace(sym, peak, peak);
                    it->second.first = std::min(it->second.first, peak);
                    it->second.second = std::max(it->second.second, peak);
                    a.offsets.push_back(double(played[h].start - played[h].grid) * 1000 / kRate);
                    if (const auto before = last.find(sym); before != last.end()) {
                        a.similar += Similarity(*before->second, voices[h]);
                        ++a.pairs;
                    }
                    last[sym] = &voices[h];
                }
            }
        }
        for (const std::string& name : order) {
            const Acc& a = acc[name];
            LaneFeel row{loop.name, name, role};
            row.hits = a.offsets.size();
            // Spread is taken within a symbol, so the written gap between a ghost and an accent
            // does not pass for feel.
            for (const auto& [sym, range] : a.levels) row.levelSpreadDb = std::max(row.levelSpreadDb, range.second - range.first);
            double sum = 0, most = 0;
            for (const double o : a.offsets) {
                sum += o;
                // Size ignores direction: offsets of -6 and 4 ms give a mean of -1, a spread of 5
                // and a most of 6.
                most = std::max(most, std::abs(o));
            }
            row.onsetMeanMs = row.hits ? sum / double(row.hits) : 0;
            double var = 0;
            for (const double o : a.offsets) var += (o - row.onsetMeanMs) * (o - row.onsetMeanMs);
            row.onsetSpreadMs = row.hits ? std::sqrt(var / double(row.hits)) : 0;
            row.onsetMostMs = most;
            // A lane where no symbol repeats within a verse has no pairs and shows 0, which here
            // means unmeasured.
            row.similarity = a.pairs ? a.similar / double(a.pairs) : 0;
            row.distinctBars = bars;
            rows.push_back(row);
        }
    }
    return rows;
}

int PrintFeel(const std::vector<std::string>& inputs) {
    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (std::filesystem::is_directory(input, ec)) {
            for (const auto& e : std::filesystem::directory_iterator(input, ec))
                if (e.path().extension() == ".json") files.push_back(e.path().string());
        } else {
            // A path that is not a directory is kept whatever its extension, so a missing file
            // reaches LoadRecipe.
            files.push_back(input);
        }
    }
    std::sort(files.begin(), files.end());
    int status = 0;
    for (const std::string& f : files) {
        const auto theme = LoadRecipe(f);
        if (!theme) {
            // One refused recipe marks the whole run as failed, but the rest are still printed.
            status = 1;
            continue;
        }
        if (theme->oneShot || theme->mixdown) continue;
        std::printf("%s\n  %-10s %-7s %5s %9s %9s %9s %9s %6s %6s %8s %5s\n", theme->name.c_str(), "loop", "lane", "hits", "level dB",
                    "onset ms", "mean ms", "most ms", "alike", "vels", "vel dB", "bars");
        for (const LaneFeel& r : MeasureFeel(*theme)) {
            // A pitched row has no lane name, so its role is printed in that column, and dashes
            // fill the figures that do not apply.
            if (r.role == Role::Drums)
                std::printf("  %-10s %-7s %5zu %9.2f %9.2f %+9.2f %9.2f %6.3f %6s %8s %5zu\n", r.loop.c_str(), r.lane.c_str(), r.hits,
                            r.levelSpreadDb, r.onsetSpreadMs, r.onsetMeanMs, r.onsetMostMs, r.similarity, "-", "-", r.distinctBars);
            else
                std::printf("  %-10s %-7s %5zu %9s %9s %9s %9s %6s %6zu %8.2f %5s\n", r.loop.c_str(), std::string(RoleName(r.role)).c_str(),
                            r.hits, "-", "-", "-", "-", "-", r.velocities, r.velocitySpreadDb, "-");
        }
    }
    return status;
}

}  // namespace synth
