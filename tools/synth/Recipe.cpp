/*
 * Turns the JSON text of a music recipe into a ThemeRecipe, or logs what is wrong with it and
 * returns nothing. LoadRecipe reads the file and hands its text to ParseRecipe, which runs a fresh
 * Reader over it. The Reader takes the header first (tempo, key, grid), since the length and
 * pitches of what follows are worked out from it, and then either the loops or the one-shot
 * sounds. Both meet in the same helpers: an instrument with its settings, then a step pattern for
 * percussion or a note list for the rest, laid out over a Span. Problems gather in a shared list
 * on the way, and a single error there refuses the whole recipe at the end. The last functions
 * turn beats and seconds into sample positions.
 */
#include "tools/synth/Recipe.h"

#include <nlohmann/json.hpp>  // recipe files

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/JsonRecord.h"  // JsonDepthProblem
#include "engine/core/Log.h"

namespace synth {
namespace {

using Json = nlohmann::json;

constexpr size_t kMaxVerses = 8;
// Checked against the header alone: 16 bars of 4 beats at 120 bpm last 32 s and pass, while the
// same bars at 60 bpm last 64 s and are refused.
constexpr double kMaxLoopSeconds = 60;  // a longer "loop" is a song, and would not fit in memory many times over
constexpr double kMaxSoundSeconds = 10;  // a one-shot is an effect or a jingle
constexpr size_t kMaxLayers = 8;

std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

// Cuts at 37 characters so that the three dots bring a long value to exactly 40. A text value
// keeps its JSON quotes, so "4" and 4 look different in a message.
std::string Describe(const Json& v) {
    std::string text = v.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Goes through a stream because std::to_string would write 0.5 as 0.500000.
std::string Range(double min, double max) {
    std::ostringstream s;
    s << min << " to " << max;
    return s.str();
}

// An empty name, an upper-case letter, a dot or a slash all fail, so a name that passes can stand
// as a single folder or file name. The casts are needed because the character tests are undefined
// for a negative char, which a byte of non-ASCII text can be.
bool ValidName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// What a verse fills: a loop's whole length, its patterns and phrases repeated, or a one-shot's length, played once.
struct Span {
    // In beats and not rounded to the grid, so a sound may end between two steps.
    double beats = 0;
    int64_t steps = 0;  // the steps that start before the end
    // Decides how ReadNotes and Pattern treat short material: copied until the span is full, or
    // taken as written.
    bool repeats = true;
};

Span LoopSpan(const ThemeRecipe& theme) { return {double(theme.Beats()), theme.Steps(), true}; }

// Rounds up because a step that starts before the end counts even when it is cut short: 0.55 s at
// 120 bpm is 1.1 beats, 4.4 steps at 4 per beat, so 5 steps. The 1e-9 keeps a product that lands a
// hair above a whole number, such as 8.0000000000001, from adding a step that starts at the end
// itself.
Span SoundSpan(const ThemeRecipe& theme, double seconds) {
    const double beats = seconds * theme.bpm / 60;
    return {beats, int64_t(std::ceil(beats * theme.stepsPerBeat - 1e-9)), false};
}

// Reads one recipe, collecting every problem before it gives up, so an author fixes them in one go.
class Reader {
public:
    // A Reader serves one recipe: its errors and warnings are never cleared, so a second Read
    // would inherit the first one's failures.
    explicit Reader(std::string file) : file(std::move(file)) {}

    std::optional<ThemeRecipe> Read(std::string_view text) {
        Json root;
        if (auto deep = engine::JsonDepthProblem(text)) {  // messages quote values, and quoting a deep one would exhaust the stack
            Error("", *deep);
            return Finish(std::nullopt);
        }
        try {
            root = Json::parse(text);
        } catch (const Json::exception& e) {  // a syntax error, or a number no double holds (out_of_range)
            Error("", std::string("not valid JSON: ") + e.what());
            return Finish(std::nullopt);
        }
        if (!root.is_object()) {
            Error("", "the recipe must be a JSON object");
            return Finish(std::nullopt);
        }
        ThemeRecipe theme;
        theme.file = file;
        // The name comes from the file, not from the JSON: "dawn.json" gives "dawn". Only the last
        // extension goes, so "dawn.v2.json" leaves a dot in the name and is refused.
        theme.name = std::filesystem::path(file).stem().string();
        if (!ValidName(theme.name))
            Error("", "the file name must be lower-case letters, digits, '_' or '-' (it names the theme's folder)");
        // Read before the other header fields because it decides which of them are allowed, which
        // are required, and whether "sounds" or "loops" is looked for.
        if (const auto it = root.find("oneShot"); it != root.end()) {
            if (it->is_boolean()) theme.oneShot = it->get<bool>();
            else Error("", "'oneShot' must be true or false, not " + Describe(*it));
        }
        if (const auto it = root.find("mixdown"); it != root.end()) {
            // Any "mixdown" in a one-shot recipe is an error, even false.
            if (it->is_boolean() && !theme.oneShot) theme.mixdown = it->get<bool>();
            else Error("", "'mixdown' must be true or false, in a recipe of loops, not " + Describe(*it));
        }
        if (theme.oneShot) Unknown(root, "", {"oneShot", "bpm", "key", "beatsPerBar", "stepsPerBeat", "sounds"});
        else Unknown(root, "", {"oneShot", "mixdown", "bpm", "key", "bars", "beatsPerBar", "stepsPerBeat", "swing", "seed", "loudness", "loops"});

        theme.bpm = Number(root, "bpm", "", 40, 240, std::nullopt).value_or(theme.bpm);
        if (!theme.oneShot) theme.bars = int(Number(root, "bars", "", 1, 16, std::nullopt, true).value_or(theme.bars));
        theme.beatsPerBar = int(Number(root, "beatsPerBar", "", 1, 12, 4, true).value_or(4));
        theme.stepsPerBeat = int(Number(root, "stepsPerBeat", "", 1, 8, 4, true).value_or(4));
        if (!theme.oneShot) {
            theme.swing = Number(root, "swing", "", 0, 0.5, 0).value_or(0);
            theme.seed = uint64_t(Number(root, "seed", "", 0, 1e9, 1, true).value_or(1));
            // Asked for with contains first, because Number without a fallback would report the
            // absent key as an error. Left out, the recipe keeps the unset or default value of its
            // field.
            if (root.contains("loudness")) theme.loudness = Number(root, "loudness", "", -40, -10, std::nullopt);
            if (theme.Beats() * 60.0 / theme.bpm > kMaxLoopSeconds)
                Error("", "the loop would last longer than " + std::to_string(int(kMaxLoopSeconds)) + " s (bars x beatsPerBar x 60 / bpm)");
            // With an odd count the last step has no partner inside the loop. In a loop of 3 steps
            // with swing 0.5, BeatToSample would put the end at step 3.5, past the length that
            // LengthSamples gives.
            if (theme.swing > 0 && theme.Steps() % 2 != 0)
                Error("", "swing pairs the steps, so the loop needs an even number of steps");
        }
        if (const Json* key = Field(root, "key", "")) {
            // Tests the type before get, which throws on anything but a text. A wrong type and an
            // unknown key therefore end in the same message.
            const auto parsed = key->is_string() ? ParseKey(key->get<std::string>()) : std::nullopt;
            if (parsed) theme.key = *parsed;
            else Error("", "'key' must be a tonic and a scale, like \"A minor\" (scales: " + ScaleNames() + "), not " + Describe(*key));
        }
        if (!errors.empty()) return Finish(std::nullopt);  // loops and sounds are read against the header

        const char* list = theme.oneShot ? "sounds" : "loops";
        if (const Json* entries = Field(root, list, "")) {
            if (!entries->is_array() || entries->empty()) Error("", Quote(list) + " must be a non-empty array");
            else if (theme.oneShot) ReadSounds(*entries, theme);
            else ReadLoops(*entries, theme);
        }
        return Finish(std::move(theme));
    }

private:
    // Each way out of Read passes through here, so the messages are logged once, warnings first.
    // Warnings leave the theme alone; one error drops it, which is why the readers may go on
    // adding half-read loops and notes after they report a problem.
    std::optional<ThemeRecipe> Finish(std::optional<ThemeRecipe> theme) {
        for (const std::string& w : warnings) engine::Log::Warning(w);
        for (const std::string& e : errors) engine::Log::Error(e);
        if (!errors.empty()) return std::nullopt;
        return theme;
    }

    void Error(const std::string& where, const std::string& what) {
        errors.push_back(file + ": " + (where.empty() ? "" : where + ": ") + what);
    }
    void Warning(const std::string& where, const std::string& what) {
        warnings.push_back(file + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    // "comment" is free text anywhere; anything else unknown is most likely a typo.
    void Unknown(const Json& object, const std::string& where, std::initializer_list<std::string_view> known) {
        // Only a warning, so a recipe with an extra key still loads and the key has no effect.
        for (const auto& [name, value] : object.items()) {
            if (name == "comment") continue;
            if (std::find(known.begin(), known.end(), name) == known.end()) Warning(where, "unknown key " + Quote(name) + " (ignored)");
        }
    }

    // Records the missing field itself, so a caller only has to stop on null. The pointer leads
    // into the parsed JSON and holds as long as Read's root does.
    const Json* Field(const Json& object, std::string_view name, const std::string& where) {
        const auto it = object.find(name);
        if (it != object.end()) return &*it;
        Error(where, "missing " + Quote(name));
        return nullptr;
    }

    // A number within [min, max]; the fallback when absent (an error when there is none).
    std::optional<double> Number(const Json& object, std::string_view name, const std::string& where, double min, double max,
                                 std::optional<double> fallback, bool integer = false) {
        const auto it = object.find(name);
        // The fallback is returned without a range check; only a value that is present goes
        // through CheckNumber.
        if (it == object.end()) {
            if (!fallback) Error(where, "missing " + Quote(name));
            return fallback;
        }
        return CheckNumber(*it, Quote(name), where, min, max, integer);
    }

    std::optional<double> CheckNumber(const Json& v, const std::string& what, const std::string& where, double min, double max,
                                      bool integer) {
        // is_number must come first, since get<double> throws on a text. Both limits are included,
        // and "whole" is judged by value: 4.0 passes as an integer, 4.5 does not.
        const bool ok = v.is_number() && v.get<double>() >= min && v.get<double>() <= max &&
                        (!integer || v.get<double>() == std::floor(v.get<double>()));
        if (ok) return v.get<double>();
        Error(where, what + " must be " + (integer ? "a whole number" : "a number") + " from " + Range(min, max) + ", not " + Describe(v));
        return std::nullopt;
    }

    // The entry's name into `name`; `where` becomes "<what> 'name'" once it is known.
    void ReadName(const Json& entry, const std::string& what, std::set<std::string>& names, std::string& where, std::string& name) {
        // A bad name leaves `where` as it was, so later messages still say "loop 3". A good one
        // replaces it before the duplicate check, so that error already shows the name.
        const Json* field = Field(entry, "name", where);
        if (!field) return;
        if (!field->is_string() || !ValidName(field->get<std::string>())) {
            Error(where, "'name' must be lower-case letters, digits, '_' or '-' (it names the " + what + "'s files), not " +
                             Describe(*field));
            return;
        }
        name = field->get<std::string>();
        where = what + " " + Quote(name);
        // The set belongs to one list of loops or sounds. A second entry of the same name would
        // claim the same files, so it is refused rather than renamed.
        if (!names.insert(name).second) Error(where, "the name is used by an earlier " + what);
    }

    // The entry's instrument and settings; false when there is no instrument to play.
    bool ReadInstrument(const Json& entry, const std::string& where, LoopRecipe& recipe, std::map<std::string, Params>& laneParams) {
        const Json* instrument = Field(entry, "instrument", where);
        if (!instrument) return false;
        const auto kind = instrument->is_string() ? ParseKind(instrument->get<std::string>()) : std::nullopt;
        if (!kind) {
            Error(where, "unknown instrument " + Describe(*instrument) + " (known: " + KindNames() + ")");
            return false;
        }
        recipe.kind = *kind;
        // Defaults go in before the settings, so a setting that is absent, unknown or refused
        // leaves its default in place.
        recipe.params = Params::Defaults(*kind);
        if (const auto it = entry.find("settings"); it != entry.end()) ReadSettings(*it, *kind, where, recipe.params, laneParams);
        return true;
    }

    void ReadLoops(const Json& loops, ThemeRecipe& theme) {
        std::set<std::string> names;
        for (size_t i = 0; i < loops.size(); ++i) {
            const Json& loop = loops[i];
            std::string where = "loop " + std::to_string(i + 1);
            if (!loop.is_object()) {
                Error(where, "must be an object");
                // Goes on to the next loop instead of returning, so a broken entry does not hide
                // the problems of those after it.
                continue;
            }
            LoopRecipe recipe;
            ReadName(loop, "loop", names, where, recipe.name);
            Unknown(loop, where, {"name", "instrument", "settings", "verses"});
            std::map<std::string, Params> laneParams;
            if (!ReadInstrument(loop, where, recipe, laneParams)) continue;

            const Json* verses = Field(loop, "verses", where);
            if (!verses) continue;
            if (!verses->is_array() || verses->empty() || verses->size() > kMaxVerses) {
                Error(where, "'verses' must be an array of 1 to " + std::to_string(kMaxVerses) + " verses");
                continue;
            }
            const Span span = LoopSpan(theme);
            for (size_t v = 0; v < verses->size(); ++v) {
                const std::string at = where + " verse " + std::to_string(v + 1);
                // The kind picks the reader, so a percussion verse must hold "steps" and the
                // others "notes". A verse that fails still takes its place in the list.
                recipe.verses.push_back(IsPercussion(recipe.kind) ? ReadSteps((*verses)[v], recipe, laneParams, theme, span, at)
                                                                  : ReadNotes((*verses)[v], recipe, theme, span, at));
            }
            theme.loops.push_back(std::move(recipe));
        }
    }

    // A sound's layers carry their verse in themselves: {"instrument", "settings", "steps" or "notes"}.
    void ReadSounds(const Json& sounds, ThemeRecipe& theme) {
        std::set<std::string> names;
        for (size_t i = 0; i < sounds.size(); ++i) {
            const Json& sound = sounds[i];
            std::string where = "sound " + std::to_string(i + 1);
            if (!sound.is_object()) {
                Error(where, "must be an object");
                continue;
            }
            OneShotRecipe recipe;
            ReadName(sound, "sound", names, where, recipe.name);
            Unknown(sound, where, {"name", "seconds", "peak", "layers"});
            // Seconds, peak and layers are all looked up before the loop gives up on the sound, so
            // an author who left out two of them hears of both.
            const auto seconds = Number(sound, "seconds", where, 0.01, kMaxSoundSeconds, std::nullopt);
            recipe.peak = Number(sound, "peak", where, -40, -1, -3).value_or(recipe.peak);
            const Json* layers = Field(sound, "layers", where);
            if (!seconds || !layers) continue;
            recipe.seconds = *seconds;
            if (!layers->is_array() || layers->empty() || layers->size() > kMaxLayers) {
                Error(where, "'layers' must be an array of 1 to " + std::to_string(kMaxLayers) + " layers");
                continue;
            }
            // Worked out for each sound, because each has its own length, whereas the loops of a
            // theme share one span.
            const Span span = SoundSpan(theme, recipe.seconds);
            for (size_t l = 0; l < layers->size(); ++l) {
                const Json& entry = (*layers)[l];
                const std::string at = where + " layer " + std::to_string(l + 1);
                if (!entry.is_object()) {
                    Error(at, "must be an object");
                    continue;
                }
                LoopRecipe layer;
                layer.name = recipe.name + "-" + std::to_string(l + 1);  // seeds its voices
                std::map<std::string, Params> laneParams;
                if (!ReadInstrument(entry, at, layer, laneParams)) continue;
                // Has to wait for ReadInstrument, since the kind decides whether "steps" or
                // "notes" is the allowed key. The layer is then passed on as its own verse with
                // checkKeys off; otherwise "instrument" and "settings" would be warned about as
                // unknown.
                Unknown(entry, at, {"instrument", "settings", IsPercussion(layer.kind) ? "steps" : "notes"});
                layer.verses.push_back(IsPercussion(layer.kind) ? ReadSteps(entry, layer, laneParams, theme, span, at, false)
                                                                : ReadNotes(entry, layer, theme, span, at, false));
                recipe.layers.push_back(std::move(layer));
            }
            theme.sounds.push_back(std::move(recipe));
        }
    }

    void ReadSettings(const Json& settings, Kind kind, const std::string& where, Params& params,
                      std::map<std::string, Params>& laneParams) {
        if (!settings.is_object()) {
            Error(where, "'settings' must be an object");
            return;
        }
        for (const auto& [name, value] : settings.items()) {
            if (name == "comment") continue;
            // In a kit a name is tried as a lane first and as a setting of the kit itself second,
            // so {"kick": {...}} and kit-wide settings can stand side by side.
            if (kind == Kind::Kit) {
                if (const auto lane = LaneKind(name)) {
                    // Starts from the same defaults that ReadSteps gives a lane without settings,
                    // so an empty object changes nothing.
                    Params p = Params::Defaults(*lane, false);
                    if (!value.is_object()) Error(where, "settings of lane " + Quote(name) + " must be an object");
                    else {
                        for (const auto& [laneName, laneValue] : value.items())
                            Setting(*lane, laneName, laneValue, false, where + " lane " + Quote(name), p);
                    }
                    // Filed under the full lane name, digits included, so "perc" and "perc2" keep
                    // separate settings although they are the same drum.
                    laneParams[name] = p;
                    continue;
                }
            }
            Setting(kind, name, value, true, where, params);
        }
    }

    void Setting(Kind kind, const std::string& name, const Json& value, bool loopWide, const std::string& where, Params& params) {
        if (name == "comment") return;
        // loopWide is false for a kit lane and true otherwise, so the lookup for a lane can differ
        // from that for the same drum as a loop of its own.
        const ParamSpec* spec = FindParam(kind, name, loopWide);
        if (!spec) {
            Warning(where, "unknown setting " + Quote(name) + " for " + std::string(KindName(kind)) + " (ignored)");
            return;
        }
        const std::string what = "setting " + Quote(name);
        // A setting with a word list takes one of those words; one without takes a number within
        // its limits. A value of the wrong type fails either way and leaves params untouched.
        if (!spec->words.empty()) {
            const bool ok = value.is_string() &&
                            std::find(spec->words.begin(), spec->words.end(), value.get<std::string>()) != spec->words.end();
            if (ok) {
                params.SetWord(name, value.get<std::string>());
            } else {
                std::string words;
                for (const auto w : spec->words) words += (words.empty() ? "" : ", ") + std::string(w);
                Error(where, what + " must be one of " + words + ", not " + Describe(value));
            }
            return;
        }
        if (const auto number = CheckNumber(value, what, where, spec->min, spec->max, spec->integer)) params.SetNumber(name, *number);
    }

    // A kit lane is named after its drum, with digits after it for a second lane of the same drum ("perc2").
    static std::optional<Kind> LaneKind(std::string_view name) {
        while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
        // After the digits are gone "perc2" is looked up as "perc". The name must also be allowed
        // as a kit lane; being a known instrument is not enough.
        const auto kind = ParseKind(name);
        if (kind && IsKitLane(*kind)) return kind;
        return std::nullopt;
    }

    // checkKeys: the verse is an object of its own (a sound's layer checks its keys itself).
    Verse ReadSteps(const Json& verse, const LoopRecipe& loop, const std::map<std::string, Params>& laneParams,
                    const ThemeRecipe& theme, const Span& span, const std::string& where, bool checkKeys = true) {
        Verse out;
        if (!verse.is_object()) {
            Error(where, "must be an object");
            return out;
        }
        // Remembered for the silence check below: a pattern that was refused comes back without
        // hits, and would otherwise be reported a second time as having none.
        const size_t errorsBefore = errors.size();
        if (checkKeys) Unknown(verse, where, {"steps"});
        const Json* steps = Field(verse, "steps", where);
        if (!steps) return out;
        // A single drum has one pattern and plays it with the loop's own settings; a kit has one
        // pattern for each lane.
        if (loop.kind != Kind::Kit) {
            if (!steps->is_string()) Error(where, "'steps' of a " + std::string(KindName(loop.kind)) + " must be a pattern text");
            else out.lanes.push_back(Pattern(steps->get<std::string>(), loop.kind, loop.params, theme, span, where));
        } else if (!steps->is_object() || steps->empty()) {
            Error(where, "'steps' of a kit must be an object of lanes, like {\"kick\": \"x...\"}");
        } else {
            // The JSON library keeps object keys sorted, so lanes come out in alphabetical order,
            // "hat" before "kick", whatever their order in the recipe.
            for (const auto& [name, pattern] : steps->items()) {
                const std::string at = where + " lane " + Quote(name);
                const auto kind = LaneKind(name);
                if (!kind) {
                    Error(at, "unknown drum (kit lanes: " + KitLaneNames() + ", optionally with digits, like perc2)");
                } else if (!pattern.is_string()) {
                    Error(at, "the pattern must be a text");
                } else {
                    const auto p = laneParams.find(name);
                    out.lanes.push_back(Pattern(pattern.get<std::string>(), *kind,
                                                p != laneParams.end() ? p->second : Params::Defaults(*kind, false), theme, span, at));
                }
            }
        }
        // One empty lane among sounding ones is fine; only a verse in which no lane has a hit is
        // an error.
        const bool silent = std::all_of(out.lanes.begin(), out.lanes.end(), [](const Lane& l) { return l.hits.empty(); });
        if (silent && !out.lanes.empty() && errors.size() == errorsBefore) Error(where, "has no hits");
        return out;
    }

    // Reads the text one character to a step, collects the hits in `cells`, and then fits them to
    // the span. On an error it returns the lane without hits.
    Lane Pattern(const std::string& text, Kind kind, const Params& params, const ThemeRecipe& theme, const Span& span,
                 const std::string& where) {
        Lane lane{kind, params, {}};
        std::vector<Hit> cells;
        int64_t step = 0;
        for (const char c : text) {
            if (c == ' ' || c == '|') continue;  // for the eye only
            // Holds for a plain x: 0.8, closed. The other marks change the velocity, the open flag
            // or both.
            Hit hit{step, 0.8f, false};
            switch (c) {
                // This continue belongs to the loop over the text, so a rest moves the step on
                // without leaving a hit.
                case '.': case '-': ++step; continue;
                case 'x': break;
                case 'X': hit.velocity = 1.0f; break;
                case 'g': hit.velocity = 0.45f; break;
                case 'o': case 'O':
                    if (kind != Kind::Hat) {
                        Error(where, "'o' (open) is for hats only");
                        return lane;
                    }
                    hit.open = true;
                    hit.velocity = c == 'O' ? 1.0f : 0.8f;
                    break;
                default:
                    Error(where, "unknown step " + Quote(std::string(1, c)) + " (use . x X g, and o O for open hats)");
                    return lane;
            }
            cells.push_back(hit);
            ++step;
        }
        const int64_t total = span.steps;
        if (!span.repeats) {
            // Played once: rests may run on past the end, a hit may not.
            if (!cells.empty() && cells.back().step >= total) {
                Error(where, "step " + std::to_string(cells.back().step + 1) + " is a hit after the sound's end (it lasts " +
                                 std::to_string(total) + " steps, " + std::to_string(theme.stepsPerBeat) + " per beat)");
                return lane;
            }
            lane.hits = std::move(cells);
            return lane;
        }
        // The test for 0 must stay ahead of the remainder, which would divide by zero for an empty
        // text. In a loop of 32 steps a pattern of 16 fits twice; one of 12 leaves 8 over and is
        // refused.
        if (step == 0 || step > total || total % step != 0) {
            Error(where, "the pattern has " + std::to_string(step) + " steps; it must divide the loop's " + std::to_string(total) +
                             " steps (" + std::to_string(theme.stepsPerBeat) + " per beat)");
            return lane;
        }
        for (int64_t start = 0; start < total; start += step) {
            // Works on a copy of each hit, so `cells` stays as written for the next round: a hit
            // at step 4 of a 16-step pattern lands on 4, 20, 36 and so on.
            for (Hit h : cells) {
                h.step += start;
                lane.hits.push_back(h);
            }
        }
        return lane;
    }

    Verse ReadNotes(const Json& verse, const LoopRecipe& loop, const ThemeRecipe& theme, const Span& span, const std::string& where,
                    bool checkKeys = true) {
        Verse out;
        if (!verse.is_object()) {
            Error(where, "must be an object");
            return out;
        }
        if (checkKeys) Unknown(verse, where, {"notes", "every"});
        const double beats = span.beats;
        // "every" is the length of the phrase in beats and defaults to the whole loop. A one-shot
        // always uses its full length, so its phrase is played exactly once.
        const auto every = span.repeats ? Number(verse, "every", where, 0.25, beats, beats) : std::optional<double>(beats);
        if (!every) return out;
        const double repeats = beats / *every;
        // Compared with a tolerance because the division may not come out whole in floating point.
        // In 16 beats an "every" of 4 gives 4 repeats; 6 gives 2.67 and is refused.
        if (std::abs(repeats - std::round(repeats)) > 1e-9) {
            Error(where, "'every' must divide the loop's " + std::to_string(theme.Beats()) + " beats");
            return out;
        }
        const Json* notes = Field(verse, "notes", where);
        if (!notes) return out;
        if (!notes->is_array() || notes->empty()) {
            Error(where, "'notes' must be a non-empty array of [beat, length, pitch] or [beat, length, pitch, velocity]");
            return out;
        }
        // The octave is passed to ParseChord, where it places degrees of the key. The
        // transposition is added afterwards, to note names and degrees alike: C4 with a transpose
        // of 12 becomes 72.
        const int octave = int(loop.params.Number("octave"));
        const int transpose = int(loop.params.Number("transpose"));
        std::vector<Note> phrase;
        for (size_t i = 0; i < notes->size(); ++i) {
            const Json& n = (*notes)[i];
            const std::string at = where + " note " + std::to_string(i + 1);
            if (!n.is_array() || n.size() < 3 || n.size() > 4) {
                Error(at, "must be [beat, length, pitch] or [beat, length, pitch, velocity], not " + Describe(n));
                continue;
            }
            Note note;
            // CheckNumber includes its upper limit, so the limit is the largest double below
            // "every". A note on beat 4 of a 4-beat phrase would fall on beat 0 of the next
            // repeat.
            const auto beat = CheckNumber(n[0], "the beat", at, 0, std::nextafter(*every, 0.0), false);
            // Limited by the whole span, not by the phrase, so a note may ring on over the next
            // repeats and past the end of the loop.
            const auto length = CheckNumber(n[1], "the length", at, 1.0 / 64, beats, false);
            const auto velocity = n.size() == 4 ? CheckNumber(n[3], "the velocity", at, 0.05, 1, false) : std::optional<double>(0.8);
            std::optional<std::vector<int>> pitches;
            // The assignment inside the condition runs only for a text, and the continue below
            // guards the later use of `pitches`, which is unset on failure.
            if (!n[2].is_string() || !(pitches = ParseChord(n[2].get<std::string>(), theme.key, octave))) {
                Error(at, "bad pitch " + Describe(n[2]) +
                              " (a note name like C4, F#3, Bb2, or a degree of the key like 1, b3, 5' or 4,; several make a chord)");
                continue;
            }
            // Tested only after all the parts were checked, so one note can report a bad beat,
            // length and velocity together.
            if (!beat || !length || !velocity) continue;
            for (int& p : *pitches) {
                p += transpose;
                if (p < 0 || p > 127) Error(at, "the pitch is outside the MIDI range after 'transpose'");
            }
            note.beat = *beat;
            note.length = *length;
            note.pitches = std::move(*pitches);
            note.velocity = float(*velocity);
            phrase.push_back(std::move(note));
        }
        // Rounded, not cut: a quotient of 2.9999999999 passes the tolerance above and must give 3
        // repeats, not 2.
        for (int r = 0; r < int(std::lround(repeats)); ++r) {
            for (Note n : phrase) {
                // `n` is a copy, so the phrase keeps its own beats. With "every" at 4 in a 16-beat
                // loop, a note on 1.5 sounds on 1.5, 5.5, 9.5 and 13.5.
                n.beat += r * *every;
                out.notes.push_back(std::move(n));
            }
        }
        // Notes may be written in any order but leave here sorted by beat. Stable, so notes on the
        // same beat keep the order of the recipe.
        std::stable_sort(out.notes.begin(), out.notes.end(), [](const Note& a, const Note& b) { return a.beat < b.beat; });
        return out;
    }

    std::string file;
    // Only `errors` decides the outcome: as soon as it holds an entry, Finish returns nothing.
    std::vector<std::string> errors, warnings;
};

}  // namespace

int64_t OneShotRecipe::Frames() const { return std::llround(seconds * kSampleRate); }

// Rounds once, after multiplying out the whole length, so fractions of a sample do not add up from
// beat to beat.
int64_t ThemeRecipe::LengthSamples() const { return std::llround(Beats() * SamplesPerBeat()); }

// Positions must come through here to be swung. With swing 0.5, step 1 moves to 1.5 while step 2
// stays at 2; between them, step 0.5 moves to 0.75 and step 1.5 to 1.75.
int64_t ThemeRecipe::BeatToSample(double beat) const {
    double step = beat * stepsPerBeat;
    if (swing > 0) {
        // Within each pair of steps the first grows and the second shrinks, so pairs keep their places.
        const double pair = 2 * std::floor(step / 2);
        const double f = step - pair;
        // The two halves meet at f = 1, where both give 1 + swing, so there is no jump, and with
        // swing at most 0.5 a later beat never lands before an earlier one.
        step = pair + (f < 1 ? f * (1 + swing) : (1 + swing) + (f - 1) * (1 - swing));
    }
    return std::llround(step / stepsPerBeat * SamplesPerBeat());
}

// The count of the loop with the most verses, as loops may differ; 0 for a theme without loops.
size_t ThemeRecipe::VerseCount() const {
    size_t count = 0;
    for (const LoopRecipe& l : loops) count = std::max(count, l.verses.size());
    return count;
}

std::optional<ThemeRecipe> LoadRecipe(const std::string& path) {
    // Binary, so the parser sees the bytes of the file as they are on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error(path + ": cannot open the recipe");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a failure while reading, as opposed to opening. An empty file is not one: it goes on
    // as empty text, which is refused as JSON.
    if (in.bad()) {
        engine::Log::Error(path + ": cannot read the recipe");
        return std::nullopt;
    }
    // Passes the file name without its folders, which is what messages begin with and what the
    // theme is named after.
    return ParseRecipe(text.str(), std::filesystem::path(path).filename().string());
}

std::optional<ThemeRecipe> ParseRecipe(std::string_view text, const std::string& file) { return Reader(file).Read(text); }

}  // namespace synth
