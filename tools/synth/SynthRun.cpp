/*
 * Turns a set of recipe files into WAV files and an index.json that lists them. RunSynth drives
 * the steps in order: find the recipe files, read them all, render every loop and sound in memory,
 * turn down themes whose stacks get too loud, write the audio, and write the index last. Between
 * rendering and writing, the samples sit in a Rendered whose outer index matches the list of
 * themes, so neither may be reordered alone. The heavy steps share work through ParallelFor, where
 * each job fills a slot of its own. The same name helpers serve the writer, the index and the
 * clearing of old files, which is how a file on disk is matched to its entry.
 */
#include "tools/synth/SynthRun.h"

#include <nlohmann/json.hpp>  // index.json

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "engine/core/Log.h"
#include "tools/synth/LoopRenderer.h"
#include "tools/synth/Measure.h"
#include "tools/synth/MixCheck.h"
#include "tools/synth/Recipe.h"
#include "tools/synth/WavFile.h"

namespace synth {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Sits directly in the output folder. It is both this run's result and the next run's record of
// which files it may clear away.
constexpr const char* kIndex = "index.json";
constexpr double kCeiling = 0.891;  // -1 dBFS: the loudest any mix of a theme may get
// 0.891 × 0.995 is about 0.8865. LeaveHeadroom uses it twice: as the level above which a theme is
// turned down, and as the level it is brought to.
constexpr double kTarget = kCeiling * 0.995;  // a little under it, for stacks whose true peak the loudest one's misses
constexpr double kMixdownPeak = -9;  // dBFS (true peak): the home music, under the interface sounds

// The path is relative to the output folder and always uses forward slashes, because the same
// string goes into the index and is compared with the old index. Verses count from 0 in the code
// and from 1 in names: verse 0 of loop "bass" in theme "pop" gives "pop/bass_v1.wav".
std::string VerseFile(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse) {
    return theme.name + "/" + loop.name + "_v" + std::to_string(verse + 1) + ".wav";
}

// A sound has a single file, so its name carries no verse number: sound "click" of recipe "ui"
// gives "ui/click.wav".
std::string SoundFile(const ThemeRecipe& recipe, const OneShotRecipe& sound) { return recipe.name + "/" + sound.name + ".wav"; }
std::string MixdownFile(const ThemeRecipe& recipe) { return recipe.name + "/" + recipe.name + ".wav"; }

// Takes a linear level where 1.0 is full scale and gives text with one decimal, so 0.5 becomes
// "-6.0 dBFS".
std::string Db(double linear) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", ToDb(linear));
    return text;
}

// Expands the inputs into recipe files, keeping the order in which they were given. A bad input
// does not stop the loop, so one run logs every wrong path before nullopt is returned. An empty
// folder is only a warning; if nothing else is found the result is an empty list, which RunSynth
// refuses.
std::optional<std::vector<std::string>> RecipeFiles(const std::vector<std::string>& inputs) {
    std::vector<std::string> files;
    bool ok = true;
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (fs::is_directory(input, ec)) {
            std::vector<std::string> found;
            for (const auto& entry : fs::directory_iterator(input, ec)) {
                // Only the folder itself is searched, not the folders inside it.
                if (entry.path().extension() == ".json") found.push_back(entry.path().string());
            }
            if (ec) {
                engine::Log::Error(input + ": cannot list the folder: " + ec.message());
                ok = false;
            }
            std::sort(found.begin(), found.end());  // the same order on every machine
            if (found.empty()) engine::Log::Warning(input + ": no recipes (*.json) in this folder");
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(input, ec)) {
            // A file named directly is taken whatever its extension; whether it is a recipe is
            // left to LoadRecipe.
            files.push_back(input);
        } else {
            engine::Log::Error(input + ": no such recipe file or folder");
            ok = false;
        }
    }
    if (!ok) return std::nullopt;
    return files;
}

// Writes text to path through a temporary file, so a reader never sees half of it.
bool WriteText(const fs::path& path, const std::string& text) {
    // The temporary file lies beside the target, so the rename stays within one folder and does
    // not have to move data between drives.
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the last buffered bytes, so it must come before the test: a full disk
        // may show up only here.
        out.close();
        if (!out) {
            engine::Log::Error(path.string() + ": cannot write");
            std::error_code ec;
            fs::remove(part, ec);
            return false;
        }
    }
    std::error_code ec;
    // The rename replaces an existing target, so the old text stays in place up to this step and
    // survives a failed write.
    fs::rename(part, path, ec);
    if (ec) {
        engine::Log::Error(path.string() + ": cannot put the file in place: " + ec.message());
        fs::remove(part, ec);
        return false;
    }
    return true;
}

// The files the last run's index listed, to clear away the ones this run no longer makes.
std::set<std::string> PreviousFiles(const fs::path& index) {
    // A missing or unreadable index gives an empty set, which means nothing is cleared away; that
    // is also the case on a first run.
    std::set<std::string> files;
    std::ifstream in(index, std::ios::binary);
    if (!in) return files;
    // With exceptions turned off, broken JSON yields a discarded value instead of a throw, and the
    // is_object test below then rejects it.
    const Json old = Json::parse(in, nullptr, false);
    if (!old.is_object()) return files;
    auto add = [&files](const Json& f) {
        if (!f.is_string()) return;
        const fs::path p(f.get<std::string>());
        // Only our own kind of name: theme/loop_vN.wav or recipe/sound.wav, never outside the folder.
        const bool ours = p.is_relative() && p.extension() == ".wav" &&
                          std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
        // The generic form uses forward slashes on every platform, as VerseFile and SoundFile do,
        // so the strings can be compared directly in WriteIndex.
        if (ours) files.insert(p.generic_string());
    };
    // Every entry of old[list] that is an object with an array `inner`.
    auto each = [](const Json& parent, const char* list, const char* inner, const std::function<void(const Json&)>& visit) {
        if (!parent.contains(list) || !parent[list].is_array()) return;
        for (const Json& entry : parent[list]) {
            // The contains test has to come first: reading a missing key of a const object with []
            // is undefined in this JSON library.
            if (entry.is_object() && entry.contains(inner) && entry[inner].is_array()) visit(entry);
        }
    };
    each(old, "themes", "loops", [&](const Json& theme) {
        each(theme, "loops", "files", [&](const Json& loop) {
            for (const Json& f : loop["files"]) add(f);
        });
    });
    each(old, "oneShots", "sounds", [&](const Json& recipe) {
        for (const Json& sound : recipe["sounds"]) {
            if (sound.is_object() && sound.contains("file")) add(sound["file"]);
        }
    });
    if (old.contains("mixdowns") && old["mixdowns"].is_array())
        for (const Json& m : old["mixdowns"])
            if (m.is_object() && m.contains("file")) add(m["file"]);
    return files;
}

// Sorts each recipe into exactly one of three lists: mixdowns, one-shots or themes. The ordered
// JSON type keeps keys in the order they are added here, so the same recipes give the same text.
Json IndexOf(const std::vector<ThemeRecipe>& themes) {
    Json index;
    index["sampleRate"] = kSampleRate;
    index["format"] = "WAV, stereo, 16-bit PCM";
    Json list = Json::array(), oneShots = Json::array(), mixdowns = Json::array();
    for (const ThemeRecipe& t : themes) {
        if (t.mixdown) {
            // The frames cover the whole track, one loop length per cycle. At 120 BPM with 2 bars
            // of 4 beats a cycle lasts 4 seconds, or 192000 frames at 48000 Hz; with 3 verses the
            // entry says 576000.
            mixdowns.push_back({{"name", t.name}, {"recipe", t.file}, {"key", t.key.text}, {"bpm", t.bpm},
                                {"frames", t.LengthSamples() * int64_t(t.VerseCount())}, {"file", MixdownFile(t)}});
            continue;
        }
        if (t.oneShot) {
            Json sounds = Json::array();
            for (const OneShotRecipe& s : t.sounds)
                sounds.push_back({{"name", s.name}, {"seconds", s.seconds}, {"frames", s.Frames()}, {"file", SoundFile(t, s)}});
            oneShots.push_back({{"name", t.name}, {"recipe", t.file}, {"sounds", std::move(sounds)}});
            continue;
        }
        Json theme;
        theme["name"] = t.name;
        theme["recipe"] = t.file;
        theme["bpm"] = t.bpm;
        theme["key"] = t.key.text;
        theme["bars"] = t.bars;
        theme["beatsPerBar"] = t.beatsPerBar;
        theme["frames"] = t.LengthSamples();
        theme["verses"] = t.VerseCount();
        Json loops = Json::array();
        for (const LoopRecipe& l : t.loops) {
            Json files = Json::array();
            // Files are listed in verse order, so position k in this array is verse k of the loop.
            for (size_t v = 0; v < l.verses.size(); ++v) files.push_back(VerseFile(t, l, v));
            loops.push_back({{"name", l.name},
                             {"instrument", KindName(l.kind)},
                             {"role", RoleName(RoleOf(l.kind))},
                             {"files", std::move(files)}});
        }
        theme["loops"] = std::move(loops);
        list.push_back(std::move(theme));
    }
    // The three lists are stored even when empty, because WriteIndex walks each of them without
    // asking whether it exists.
    index["themes"] = std::move(list);
    index["oneShots"] = std::move(oneShots);
    index["mixdowns"] = std::move(mixdowns);
    return index;
}

// The loops of a theme as the game would hear them together: two drums, a bass, chords, two melodies, a voice.
std::vector<size_t> TypicalMix(const ThemeRecipe& theme, size_t size) {
    // The order of this table is also the order of importance, since a mix that is too large is
    // cut from the end.
    const std::pair<Role, int> wanted[] = {{Role::Drums, 2}, {Role::Bass, 1}, {Role::Chords, 1}, {Role::Melody, 2}, {Role::Voice, 1}};
    std::vector<size_t> chosen;
    for (const auto& [role, count] : wanted) {
        int taken = 0;
        // Loops are taken in recipe order, so the first ones of a role stand for it. A role the
        // theme lacks simply adds nothing.
        for (size_t i = 0; i < theme.loops.size() && taken < count; ++i) {
            if (RoleOf(theme.loops[i].kind) == role) {
                chosen.push_back(i);
                ++taken;
            }
        }
    }
    // With all roles present the list holds 7 loops. A size of 4 keeps the two drums, the bass and
    // the chords, and drops the melodies and the voice.
    if (chosen.size() > size) chosen.resize(size);
    return chosen;
}

// Logs the levels of audio that LeaveHeadroom has already scaled. Each verse is measured alone, as
// it sounds when repeating itself, and then a typical mix is measured for each cycle.
void Report(const ThemeRecipe& theme, const std::vector<std::vector<Stereo>>& loops, const MixPeak& worst, size_t mixSize) {
    if (theme.oneShot) {
        for (size_t s = 0; s < loops.size(); ++s) {
            // MixLevel works on stacks of loops, so the sound is wrapped as a stack of one: a
            // single loop with a single verse, loop 0 picked, in cycle 0.
            const Level level = MixLevel({{loops[s][0]}}, {0}, 0);
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.3f s", theme.sounds[s].seconds);
            engine::Log::Info(SoundFile(theme, theme.sounds[s]) + ": " + seconds + ", peak " + Db(level.peak) + ", RMS " + Db(level.rms));
        }
        return;
    }
    for (size_t l = 0; l < loops.size(); ++l) {
        for (size_t v = 0; v < loops[l].size(); ++v) {
            const Level level = MixLevel({{loops[l][v]}}, {0}, 0);
            engine::Log::Info(VerseFile(theme, theme.loops[l], v) + ": peak " + Db(level.peak) + ", RMS " + Db(level.rms));
        }
    }
    const auto typical = TypicalMix(theme, mixSize);
    std::string names;
    for (const size_t k : typical) names += (names.empty() ? "" : " + ") + theme.loops[k].name;
    for (size_t c = 0; c < theme.VerseCount(); ++c) {
        const Level level = MixLevel(loops, typical, c);
        engine::Log::Info(theme.name + ": cycle " + std::to_string(c + 1) + " mix of " + names + ": peak " + Db(level.peak) +
                          ", RMS " + Db(level.rms));
    }
    std::string worstNames;
    for (const size_t k : worst.loops) worstNames += (worstNames.empty() ? "" : " + ") + theme.loops[k].name;
    engine::Log::Info(theme.name + ": the loudest " + std::to_string(mixSize) + " loops together peak at " + Db(worst.peak) + " (" +
                      worstNames + ", cycle " + std::to_string(worst.cycle + 1) + ")");
}

// Runs work(i) for every i below count on up to `threads` threads.
void ParallelFor(size_t count, size_t threads, const std::function<void(size_t)>& work) {
    // A shared counter hands out the indices: next++ gives each one to exactly one thread, and a
    // thread that finishes early just takes the next. The work must therefore not depend on the
    // order of the indices or write where another index writes.
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread runs the loop too. With 4 threads and 10
    // jobs, 3 are started; with one job or none, no thread is started at all.
    for (size_t t = 1; t < std::min(threads, count); ++t) pool.emplace_back(run);
    run();
    // Once all threads are joined, the caller can read what they wrote without locks.
    for (std::thread& t : pool) t.join();
}

using ThemeAudio = std::vector<std::vector<Stereo>>;  // [loop][verse]; a one-shot recipe's: [sound][0]
// Both members are indexed [theme][loop][verse] and go together: a gain put on one must be put on
// the other, or a verse's ringing end would no longer match its body.
struct Rendered {
    std::vector<ThemeAudio> audio;  // each verse as it sounds repeating itself
    std::vector<ThemeAudio> tails;  // what each verse rings on past its end; none for one-shots
};

// Every recipe, or nullopt when any of them is refused (each refusal is logged).
std::optional<std::vector<ThemeRecipe>> ReadThemes(const std::vector<std::string>& files) {
    // Reading goes on after a refusal, so the author sees the problems of all recipes in one run,
    // but a single bad one still makes the whole result nullopt.
    std::vector<ThemeRecipe> themes;
    std::set<std::string> names;
    bool ok = true;
    for (const std::string& f : files) {
        auto theme = LoadRecipe(f);
        if (!theme) {
            ok = false;
        } else if (!names.insert(theme->name).second) {
            engine::Log::Error(f + ": a theme named '" + theme->name + "' was already read from another folder");
            ok = false;
        } else {
            themes.push_back(std::move(*theme));
        }
    }
    if (!ok) return std::nullopt;
    return themes;
}

// Makes one job per loop or sound, not per verse, and renders the jobs in parallel.
Rendered RenderAll(const std::vector<ThemeRecipe>& themes, size_t threads) {
    struct Job {
        size_t theme, loop;  // a loop, or a one-shot recipe's sound
    };
    std::vector<Job> jobs;
    Rendered r;
    // All slots down to the loop are sized before any thread starts. Threads then fill different
    // elements, and no vector that they share has to grow.
    r.audio.resize(themes.size());
    r.tails.resize(themes.size());
    for (size_t t = 0; t < themes.size(); ++t) {
        const size_t count = themes[t].oneShot ? themes[t].sounds.size() : themes[t].loops.size();
        r.audio[t].resize(count);
        r.tails[t].resize(count);
        for (size_t l = 0; l < count; ++l) jobs.push_back({t, l});
    }
    // Long loops first, so no thread is left with a big one at the end.
    auto work = [&](const Job& j) {
        // The cost is estimated as frames times verses, or times layers for a sound. A loop of 4
        // verses with 192000 frames counts 768000 and goes well before a 0.1 second sound of 2
        // layers, which counts 9600.
        const ThemeRecipe& t = themes[j.theme];
        return t.oneShot ? t.sounds[j.loop].Frames() * int64_t(t.sounds[j.loop].layers.size())
                         : t.LengthSamples() * int64_t(t.loops[j.loop].verses.size());
    };
    std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) { return work(a) > work(b); });
    ParallelFor(jobs.size(), threads, [&](size_t j) {
        const ThemeRecipe& theme = themes[jobs[j].theme];
        auto& slot = r.audio[jobs[j].theme][jobs[j].loop];
        // A sound becomes a list with one entry, so later code can read it as [sound][0]. Its tail
        // slot stays empty, since only RenderLoop is given one to fill.
        if (theme.oneShot) slot = {RenderOneShot(theme, theme.sounds[jobs[j].loop])};
        else slot = RenderLoop(theme, theme.loops[jobs[j].loop], &r.tails[jobs[j].theme][jobs[j].loop]);
    });
    return r;
}

// Each loop as heard in each cycle of the theme's verses: the cycle's verse under the tail of the
// cycle before (the last cycle comes before the first).
ThemeAudio HeardCycles(const ThemeRecipe& theme, const ThemeAudio& audio, const ThemeAudio& tails) {
    // At least one cycle, so the remainder below never divides by zero when a theme has no verses.
    const size_t cycles = std::max<size_t>(theme.VerseCount(), 1);
    ThemeAudio heard(audio.size());
    for (size_t l = 0; l < audio.size(); ++l) {
        // A loop with fewer verses than the theme falls back to its first verse in the cycles it
        // does not cover: 2 verses over 4 cycles play as verse 0, 1, 0, 0.
        auto verseOf = [&](size_t c) { return c < audio[l].size() ? c : 0; };
        for (size_t c = 0; c < cycles; ++c) {
            // Adding cycles before subtracting 1 keeps the unsigned value from wrapping below
            // zero. With 4 cycles, cycle 0 takes its tail from (0 + 3) % 4 = 3, the last one.
            const size_t v = verseOf(c), before = verseOf((c + cycles - 1) % cycles);
            heard[l].push_back(Heard(audio[l][v], tails[l][v], tails[l][before]));
        }
    }
    return heard;
}

// The game sums loops plainly: if some mixSize loops of a theme could pass the ceiling together,
// the whole theme is turned down as one, keeping its balance. Returns each theme's loudest mix after.
std::vector<MixPeak> LeaveHeadroom(const std::vector<ThemeRecipe>& themes, Rendered& r, size_t mixSize, size_t threads) {
    std::vector<MixPeak> worst(themes.size());
    // One-shots are not stacked: each already peaks at its own level, below the ceiling.
    std::vector<double> level(themes.size(), 0.0);
    ParallelFor(themes.size(), threads, [&](size_t t) {
        // A mixdown is skipped because Mixdown sets its level by itself. Skipped recipes keep
        // level 0 and so pass the test further down untouched.
        if (themes[t].oneShot || themes[t].mixdown) return;
        const ThemeAudio heard = HeardCycles(themes[t], r.audio[t], r.tails[t]);
        worst[t] = WorstMix(heard, mixSize);
        // Between the samples the sum may rise higher still: the loudest stack's true peak counts too.
        Stereo sum(heard.empty() ? 0 : heard.front().front().Frames());
        for (const size_t k : worst[t].loops) {
            const Stereo& s = heard[k][worst[t].cycle];
            for (size_t i = 0; i < std::min(s.Frames(), sum.Frames()); ++i) {
                sum.left[i] += s.left[i];
                sum.right[i] += s.right[i];
            }
        }
        // The louder of the two measures decides. If the samples peak at 1.10 and the curve
        // between them at 1.20, the level is 1.20.
        level[t] = std::max(worst[t].peak, TruePeak(sum));
    });
    for (size_t t = 0; t < themes.size(); ++t) {
        if (level[t] <= kTarget) continue;
        // One gain serves the whole theme. A level of 1.20 gives 0.8865 / 1.20, about 0.739, which
        // is logged as 2.6 dB.
        const float gain = float(kTarget / level[t]);
        auto scale = [gain](Stereo& s) {
            for (size_t i = 0; i < s.Frames(); ++i) {
                s.left[i] *= gain;
                s.right[i] *= gain;
            }
        };
        // The tails are scaled with the audio because WriteAll uses both for the same file.
        for (ThemeAudio* audio : {&r.audio[t], &r.tails[t]})
            for (auto& loop : *audio)
                for (Stereo& verse : loop) scale(verse);
        char by[32];
        std::snprintf(by, sizeof by, "%.1f dB", -ToDb(gain));
        engine::Log::Info(themes[t].name + ": turned down by " + by + " so that any " + std::to_string(mixSize) +
                          " loops together stay at or below " + Db(kCeiling));
        // Keeps the returned peak in step with the scaled samples, so the report needs no new
        // search for the loudest stack.
        worst[t].peak *= gain;
    }
    return worst;
}

// Every loop of a mixdown recipe together, cycle after cycle, each cycle under the tails of the one
// before (the first under the last's), so the track repeats without a seam; its peak at kMixdownPeak.
Stereo Mixdown(const ThemeRecipe& theme, const ThemeAudio& audio, const ThemeAudio& tails) {
    // HeardCycles already lays the previous cycle's tail under each cycle, so the sum below only
    // has to place the cycles side by side.
    const ThemeAudio heard = HeardCycles(theme, audio, tails);
    const size_t cycles = std::max<size_t>(theme.VerseCount(), 1), n = size_t(theme.LengthSamples());
    Stereo track{cycles * n};
    for (const auto& loop : heard)
        for (size_t c = 0; c < cycles && c < loop.size(); ++c)
            for (size_t i = 0; i < std::min(n, loop[c].Frames()); ++i) {
                // Cycle c starts at frame c × n: with n = 192000 the second cycle begins at frame
                // 192000. The limit on i keeps a cycle from running into the next one.
                track.left[c * n + i] += loop[c].left[i];
                track.right[c * n + i] += loop[c].right[i];
            }
    const double peak = std::max<double>(track.Peak(), TruePeak(track));
    // A silent track has no peak to divide by and is returned as it is.
    if (peak > 0) {
        // -9 dB is a factor of about 0.355, so a track peaking at 1.42 is multiplied by about
        // 0.25. The gain goes both ways: a quiet track is raised to the same peak.
        const float gain = float(std::pow(10.0, kMixdownPeak / 20) / peak);
        for (size_t i = 0; i < track.Frames(); ++i) {
            track.left[i] *= gain;
            track.right[i] *= gain;
        }
    }
    return track;
}

// Makes all folders first, so the threads only have to write files. Mixdowns are summed and
// written here on the calling thread, while loops and sounds are queued for the parallel part.
bool WriteAll(const std::vector<ThemeRecipe>& themes, const Rendered& r, const fs::path& out, size_t threads) {
    const auto& audio = r.audio;
    for (const ThemeRecipe& t : themes) {
        std::error_code ec;
        fs::create_directories(out / t.name, ec);
        if (ec) {
            engine::Log::Error((out / t.name).string() + ": cannot make the folder: " + ec.message());
            return false;
        }
    }
    std::vector<std::pair<size_t, size_t>> loops;
    for (size_t t = 0; t < themes.size(); ++t) {
        if (themes[t].mixdown) {
            if (!WriteWav((out / MixdownFile(themes[t])).string(), Mixdown(themes[t], r.audio[t], r.tails[t]))) return false;
            continue;
        }
        for (size_t l = 0; l < audio[t].size(); ++l) loops.emplace_back(t, l);
    }
    // Threads only ever change this to false, so the order of their writes does not matter. After
    // a failure the remaining files are still tried, and the result tells the caller that at least
    // one is missing.
    std::atomic<bool> written{true};
    ParallelFor(loops.size(), threads, [&](size_t j) {
        const auto [t, l] = loops[j];
        for (size_t v = 0; v < audio[t][l].size(); ++v) {
            if (themes[t].oneShot) {
                if (!WriteWav((out / SoundFile(themes[t], themes[t].sounds[l])).string(), audio[t][l][v])) written = false;
                continue;
            }
            // The loop without its own tail at the start, and the tail after it: the game rings it under what comes next.
            const Stereo& tail = r.tails[t][l][v];
            if (!WriteWav((out / VerseFile(themes[t], themes[t].loops[l], v)).string(), LoopBody(audio[t][l][v], tail), tail))
                written = false;
        }
    });
    return written;
}

// Writes the index last, after clearing away what the previous index listed and this run no longer makes.
bool WriteIndex(const std::vector<ThemeRecipe>& themes, const fs::path& out) {
    // The set of files made is taken from the index itself, so a file counts as current exactly
    // when the new index lists it.
    const Json index = IndexOf(themes);
    std::set<std::string> made;
    for (const Json& t : index["themes"]) {
        for (const Json& l : t["loops"]) {
            for (const Json& f : l["files"]) made.insert(f.get<std::string>());
        }
    }
    for (const Json& r : index["oneShots"]) {
        for (const Json& s : r["sounds"]) made.insert(s["file"].get<std::string>());
    }
    for (const Json& m : index["mixdowns"]) made.insert(m["file"].get<std::string>());
    for (const std::string& old : PreviousFiles(out / kIndex)) {
        std::error_code ec;
        // If a loop goes from three verses to two, its old "_v3.wav" is removed here, while names
        // still in use are kept. A failed removal is ignored and does not fail the run.
        if (!made.count(old)) fs::remove(out / old, ec);
    }
    return WriteText(out / kIndex, index.dump(2) + "\n");
}

}  // namespace

// Returns 0 on success and 1 on any failure. Nothing is written to disk until all recipes have
// been read and rendered, so a refused recipe leaves the output folder untouched.
int RunSynth(const RunOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    const auto files = RecipeFiles(options.inputs);
    if (!files) return 1;
    if (files->empty()) {
        engine::Log::Error("quiv-synth: no recipes given");
        return 1;
    }
    const auto themes = ReadThemes(*files);
    if (!themes) {
        engine::Log::Error("quiv-synth: a recipe was refused, so nothing was written");
        return 1;
    }
    // Tested before the output folder, so a check needs no folder to be given.
    if (options.checkOnly) {
        engine::Log::Info("quiv-synth: " + std::to_string(themes->size()) + " recipes are fine");
        return 0;
    }
    if (options.outDir.empty()) {
        engine::Log::Error("quiv-synth: no output folder given");
        return 1;
    }
    const fs::path out(options.outDir);
    // A job count of 0 means one thread per hardware thread. The library may answer 0 when it
    // cannot tell, hence the lower limit of 1.
    const size_t threads = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());

    auto rendered = RenderAll(*themes, threads);
    // Scales the rendered audio in place, so it has to run after RenderAll and before WriteAll.
    const auto worst = LeaveHeadroom(*themes, rendered, options.mixSize, threads);
    // A reference, not a copy: the report below sees the samples as they are after scaling.
    const auto& audio = rendered.audio;
    // On failure the index step is skipped, so the old index still lists the earlier run's files
    // and the next run can clear them.
    if (!WriteAll(*themes, rendered, out, threads)) {
        engine::Log::Error("quiv-synth: some loops could not be written; " + (out / kIndex).string() + " is left as it was");
        return 1;
    }
    if (!WriteIndex(*themes, out)) return 1;

    size_t loops = 0, verses = 0, sounds = 0;
    for (const ThemeRecipe& t : *themes) {
        loops += t.loops.size();
        for (const LoopRecipe& l : t.loops) verses += l.verses.size();
        sounds += t.sounds.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char timing[64];
    std::snprintf(timing, sizeof timing, "%.2f s", seconds);
    engine::Log::Info("quiv-synth: " + std::to_string(verses) + " files of " + std::to_string(loops) + " loops and " +
                      std::to_string(sounds) + " one-shot sounds from " + std::to_string(themes->size()) + " recipes, " + timing +
                      " on " + std::to_string(threads) + " threads");
    // Runs after the files and the index are written, so it only adds log lines and has no effect
    // on the result.
    if (options.report) {
        for (size_t t = 0; t < themes->size(); ++t) Report((*themes)[t], audio[t], worst[t], options.mixSize);
    }
    return 0;
}

}  // namespace synth
