/*
 * Turns catalogue JSON into themes, beats, performers and combos, and turns that data back into
 * JSON. Both readers go through ParseAll, which parses theme by theme, then settles beat IDs, then
 * checks combos against those IDs. The game's read also checks files and leaves out what fails,
 * while the editing read checks the shape of the text and returns nothing if there was any
 * problem. Problems are gathered in a Sink rather than thrown, so one read can report many. The
 * writers share helpers, so the file and the `catalogue` answer spell common members alike.
 */
#include "game/content/CatalogueLoader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/JsonText.h"
#include "engine/core/Resources.h"
#include "engine/ui/SkeletonPlayer.h"
#include "game/content/BeatCategory.h"

namespace game {
namespace {
using Json = nlohmann::ordered_json;
using engine::LogLevel;

constexpr int kMinPerformers = 5;
constexpr int kMaxPerformers = 7;

// Game demands required members, looks at files and drops failed entries. Editing accepts missing
// members and touches no files, since the text is to be written back as it was.
enum class Mode { Editing, Game };

const char* TypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true/false";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::discarded: return "nothing";
        // Integer, unsigned and floating values are separate types in the JSON library, and all
        // land here.
        default: return "a number";
    }
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Where problems go, each prefixed with the file's name.
struct Sink {
    std::string source;
    // A reference to the caller's list: that list must outlive the sink. It also lets Add be const
    // while it appends.
    std::vector<CatalogueProblem>& problems;
    bool loopsFillABeat = false;  // ReadCatalogue's rule for packs
    void Add(LogLevel level, const std::string& where, const std::string& what) const {
        problems.push_back({level, source + ": " + (where.empty() ? "" : where + ": ") + what});
    }
};

// Reads the members of one entry (theme, beat, performer), noting every problem
// against it. A failed entry is left out of the game's catalogue; in editing any
// problem at all stops the edit, so unknown members count as failures there too.
class Entry {
public:
    // Keeps references to the JSON value and the sink, so both must outlive the entry. The caller
    // lists the members it knows; a member read later but missing from that list would be reported
    // as unknown as well.
    Entry(const Json& j, std::string label, const char* kind, const Sink& sink, Mode mode,
          std::initializer_list<const char*> known)
        : j(j), label(std::move(label)), kind(kind), sink(sink), mode(mode) {
        if (!j.is_object()) {
            Fail(std::string("expected an object, found ") + TypeName(j));
            return;
        }
        // In the game an unknown member costs a warning and the entry stays. In editing it fails,
        // because the writers emit known members alone and the unknown one would vanish from the
        // file.
        for (const auto& [key, value] : j.items()) {
            bool isKnown = false;
            for (const char* k : known) isKnown = isKnown || key == k;
            if (isKnown) continue;
            if (mode == Mode::Editing) Fail("unknown member " + Quote(key) + "; a rewrite would lose it");
            else Warn("unknown member " + Quote(key) + " ignored");
        }
    }

    bool Bad() const { return bad; }
    const std::string& Label() const { return label; }
    bool Editing() const { return mode == Mode::Editing; }

    void Fail(const std::string& what) {
        // The flag stays set once raised, and reading goes on after it, so later members of the
        // same entry still get their own messages.
        bad = true;
        sink.Add(LogLevel::Error, label, mode == Mode::Game ? what + " (" + kind + " left out)" : what);
    }
    void Warn(const std::string& what) const { sink.Add(LogLevel::Warning, label, what); }

    // The member, or null when absent (a failure for a required one in the game's read).
    const Json* Member(const char* key, bool required) {
        // The constructor has already reported an entry that is not an object. Returning null
        // quietly here keeps that one mistake from being followed by a "missing" message for each
        // required member.
        if (!j.is_object()) return nullptr;
        auto it = j.find(key);
        if (it == j.end()) {
            if (required && mode == Mode::Game) Fail(std::string(key) + " is missing");
            return nullptr;
        }
        return &*it;
    }
    // An absent member and a wrong-typed one both give the fallback; what tells them apart is the
    // failure noted on the entry. Callers therefore check Bad() before trusting the value.
    std::string Text(const char* key, bool required, std::string fallback = {}) {
        const Json* m = Member(key, required);
        if (!m) return fallback;
        if (!m->is_string()) {
            Fail(std::string(key) + ": expected a text, found " + TypeName(*m));
            return fallback;
        }
        return m->get<std::string>();
    }
    float Number(const char* key, bool required, float fallback = 0) {
        const Json* m = Member(key, required);
        if (!m) return fallback;
        if (!m->is_number()) {
            Fail(std::string(key) + ": expected a number, found " + TypeName(*m));
            return fallback;
        }
        const double value = m->get<double>();
        // Tested on the double, before narrowing, because converting a value outside float's range
        // is undefined. 1e39 is refused, as the largest float is about 3.4e38.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
            Fail(std::string(key) + ": " + m->dump() + " is out of range");
            return fallback;
        }
        return float(value);
    }
    // A whole number from 0 to INT_MAX; -1 when absent or refused.
    int Id(const char* key) {
        const Json* m = Member(key, false);
        if (!m) return -1;
        // An unsigned value above the int64 maximum comes out of get<int64_t> negative, so the
        // test for below 0 refuses it too. 3.0 is stored as a floating value and is refused even
        // though it is whole.
        if (!m->is_number_integer() || m->get<int64_t>() < 0 || m->get<int64_t>() > std::numeric_limits<int>::max()) {
            Fail(std::string(key) + ": expected a whole number from 0, found " + (m->is_number() ? m->dump() : TypeName(*m)));
            return -1;
        }
        return int(m->get<int64_t>());
    }
    bool Flag(const char* key, bool fallback) {
        const Json* m = Member(key, false);
        if (!m) return fallback;
        if (!m->is_boolean()) {
            Fail(std::string(key) + ": expected true or false, found " + TypeName(*m));
            return fallback;
        }
        return m->get<bool>();
    }
    // A null return means absent or not a list, while an empty list comes back as a valid pointer.
    // Callers rely on this to give emptiness its own message.
    const Json* List(const char* key, bool required) {
        const Json* m = Member(key, required);
        if (!m) return nullptr;
        if (!m->is_array()) {
            Fail(std::string(key) + ": expected a list, found " + TypeName(*m));
            return nullptr;
        }
        return m;
    }

private:
    const Json& j;
    std::string label;
    const char* kind;
    const Sink& sink;
    Mode mode;
    bool bad = false;
};

// The reason a content path is refused, or null; the same rules as the engine's
// Resources, checked here so the message can name the entry.
const char* PathProblem(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return "contains a NUL character";
    // front() needs a non-empty path; CheckFile turns empty ones away before calling.
    if (path.front() == '/') return "is absolute";
    // Compares whole path components, so "icons/../x.svg" is refused and "icons/a..b.svg" is not.
    // Any ".." is refused, even one that would still end inside the folder.
    for (const auto& part : std::filesystem::path(path))
        if (part == "..") return "climbs out of the content folder";
    return nullptr;
}

// Checks one path member of an entry: set, clean, and the file there (content or generated folder).
bool CheckFile(Entry& e, const std::string& what, const std::string& path) {
    // Stops at the first problem of a path and fails the entry itself. The returned bool tells the
    // caller whether there is a file worth decoding.
    if (path.empty()) {
        e.Fail(what + " is empty");
        return false;
    }
    if (const char* problem = PathProblem(path)) {
        e.Fail(what + " path " + Quote(path) + " " + problem);
        return false;
    }
    const std::optional<std::string> full = engine::Resources::Path(path);
    // With an error_code the file test reports trouble as false instead of throwing, so a path the
    // system cannot examine ends up as "not found".
    std::error_code ec;
    if (!full || !std::filesystem::is_regular_file(*full, ec)) {
        e.Fail(what + " file " + path + " not found");
        return false;
    }
    return true;
}

// Labels need the name before the Entry exists. A missing or wrong-typed name is passed over
// quietly here; the Entry reads the same member again and judges it.
std::string PeekName(const Json& j) {
    if (!j.is_object()) return {};
    auto it = j.find("name");
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A failed beat is kept beside the good ones, because its place in the list still counts for IDs
// and its label is needed when a combo names it.
struct ParsedBeat {
    BeatItemData beat;
    bool bad = false;
    bool ownId = false;  // the file gives its id
    std::string label;
};
struct ParsedCombo {
    ComboData combo;
    bool bad = false;
    std::string label;
};
// The parse result before anything is left out. humanLabels runs parallel to humans.Humans, so one
// index serves both.
struct ParsedTheme {
    std::vector<ParsedCombo> listCombos;
    ThemeBeat beats;
    ThemeHuman humans;
    std::vector<ParsedBeat> listBeats;
    std::vector<std::string> humanLabels;
    bool bad = false;
    // Set by a list that holds something, so that "has no usable beats" is not added to "has no
    // beats" for an empty one.
    bool hadBeats = false;
    std::string label;
};

// What a full read has decoded so far, by path: beats that share a skeleton
// load it once, and a file that fails is tried (and reported by its decoder) once.
struct Decoded {
    std::map<std::string, std::shared_ptr<const engine::SkeletonData>> skeletons;
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> clips;
    std::map<std::string, std::optional<engine::AudioClip::Info>> probes;

    std::shared_ptr<const engine::SkeletonData> Skeleton(const std::string& path) {
        // try_emplace puts in an empty value first and reports whether it was new. After a failed
        // load that empty value stays, so the next request for the path returns null without
        // loading again. Clip and Probe work the same way.
        auto [it, isNew] = skeletons.try_emplace(path);
        if (isNew) it->second = engine::LoadSkeleton(path);
        return it->second;
    }
    std::shared_ptr<const engine::AudioClip> Clip(const std::string& path) {
        auto [it, isNew] = clips.try_emplace(path);
        if (isNew) it->second = engine::LoadClip(path);
        return it->second;
    }
    std::optional<engine::AudioClip::Info> Probe(const std::string& path) {
        auto [it, isNew] = probes.try_emplace(path);
        if (isNew) it->second = engine::ProbeClip(path);
        return it->second;
    }
};

// A loop lasts at least a beat of its theme (at its bpm, a hair less for rounding; the bpm is
// the theme's label, not a rule for its loops), and a quarter second when it gives no tempo.
int64_t ShortestLoopFrames(double tempo) {
    constexpr double kRate = engine::AudioClip::kRate;
    // Written as a negated comparison so that NaN takes this branch along with 0 and negative
    // tempos.
    if (!(tempo > 0)) return int64_t(kRate / 4);
    // At 120 bpm a beat lasts 60 / 120 = 0.5 s, and the 0.99 lowers the limit to 0.495 s worth of
    // frames, rounded down.
    return int64_t(std::floor(60 / tempo * kRate * 0.99));
}

std::string Seconds(int64_t frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", double(frames) / engine::AudioClip::kRate);
    return text;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

ParsedBeat ParseBeat(const Json& j, const std::string& themeLabel, size_t index, const Sink& sink, Mode mode,
                     CatalogueCheck check, Decoded& decoded, double tempo) {
    // Works in three stages: the members' shape, then the files on disk, then their contents. The
    // last two belong to the game's read, and the contents are skipped for PathsOnly.
    ParsedBeat out;
    const std::string name = PeekName(j);
    out.label = themeLabel + " beat " + std::to_string(index) + (name.empty() ? "" : " (" + Quote(name) + ")");
    Entry e(j, out.label, "beat", sink, mode,
            {"id", "name", "iconOn", "iconOff", "humanIdle", "humanInActive", "animActive", "verses", "isVideo", "IsVideo"});
    BeatItemData& b = out.beat;
    // Id gives -1 both for a missing id and for a refused one, but the refused one has also failed
    // the beat. CheckIds later fills in the place for either in the game's read.
    b.ID = e.Id("id");
    out.ownId = b.ID >= 0;
    b.Name = e.Text("name", false);
    b.IconOn = e.Text("iconOn", true);
    b.IconOff = e.Text("iconOff", true);
    b.imgHumanIdle = e.Text("humanIdle", true);
    b.imgHumanInActive = e.Text("humanInActive", true);
    b.animActivePath = e.Text("animActive", true);
    if (const Json* verses = e.List("verses", true)) {
        for (size_t v = 0; v < verses->size(); ++v) {
            const Json& verse = (*verses)[v];
            // A null verse is stored as an empty path so that the verses after it keep their
            // numbers. ["a.ogg", null, "c.ogg"] still has c.ogg as verse 3.
            if (verse.is_string()) b.VersePaths.push_back(verse.get<std::string>());
            else if (verse.is_null()) b.VersePaths.emplace_back();
            else e.Fail("verse " + std::to_string(v + 1) + ": expected a text or null, found " + TypeName(verse));
        }
        // Paths, clips and lengths are three lists with one index, so they need the same size
        // before the loops below write by position. Until filled, a clip is null and a length is
        // 0.
        b.Verses.resize(b.VersePaths.size());
        b.VerseFrames.resize(b.VersePaths.size());
    }
    // "IsVideo" is how the `catalogue` answer used to spell it; an entry copied from one still reads.
    const bool oldSpelling = e.Member("IsVideo", false) != nullptr;
    if (oldSpelling && e.Member("isVideo", false)) e.Warn("both isVideo and its old spelling IsVideo given; isVideo is used");
    // The old spelling is read when it stands alone. The writers put out isVideo, so an entry read
    // from the old form is written back in the new one.
    b.IsVideo = e.Flag(oldSpelling && !e.Member("isVideo", false) ? "IsVideo" : "isVideo", false);

    // Files are looked at once the shape has passed; otherwise a missing icon would be reported a
    // second time as an empty path. Within this block every path check runs even after one has
    // failed, so an author sees all the absent files together.
    if (mode == Mode::Game && !e.Bad()) {
        CheckFile(e, "iconOn", b.IconOn);
        CheckFile(e, "iconOff", b.IconOff);
        CheckFile(e, "humanIdle", b.imgHumanIdle);
        CheckFile(e, "humanInActive", b.imgHumanInActive);
        const bool animThere = CheckFile(e, "animActive", b.animActivePath);
        if (b.VersePaths.empty() || b.VersePaths.front().empty()) e.Fail("has no first verse");
        // Remembers which verses have a file, so that the second loop does not try to decode one
        // already reported as missing.
        std::vector<bool> verseThere(b.VersePaths.size(), false);
        for (size_t v = 0; v < b.VersePaths.size(); ++v) {
            if (b.VersePaths[v].empty()) continue;  // an empty later verse falls back to verse 1 when played
            verseThere[v] = CheckFile(e, "verse " + std::to_string(v + 1), b.VersePaths[v]);
        }
        if (check != CatalogueCheck::PathsOnly) {
            if (animThere) {
                // Loaded for Lengths as well as Full, because CheckAnimations looks inside the
                // skeleton in both.
                b.animActive = decoded.Skeleton(b.animActivePath);
                if (!b.animActive) e.Fail("animActive file " + b.animActivePath + " is not a usable skeleton");
            }
            for (size_t v = 0; v < b.VersePaths.size(); ++v) {
                if (!verseThere[v]) continue;
                const std::string what = "verse " + std::to_string(v + 1) + " file " + b.VersePaths[v];
                // The header is checked in both reads, so the game and `check` leave out the same loops.
                const auto info = decoded.Probe(b.VersePaths[v]);
                if (!info) {
                    e.Fail(what + " is not a usable sound file");
                    continue;
                }
                // Lengths takes the frame count from the header and leaves the clip null. Full
                // decodes the clip and counts its frames; if that fails the length stays 0, which
                // also keeps the test below quiet.
                if (check == CatalogueCheck::Lengths) {
                    b.VerseFrames[v] = info->frames;
                } else {
                    b.Verses[v] = decoded.Clip(b.VersePaths[v]);
                    if (b.Verses[v]) b.VerseFrames[v] = b.Verses[v]->Frames();
                    else e.Fail(what + " cannot be decoded");
                }
                // The stage's clock runs once per its shortest loop: one cut short would race it.
                if (const int64_t least = ShortestLoopFrames(tempo); sink.loopsFillABeat && b.VerseFrames[v] > 0 && b.VerseFrames[v] < least)
                    e.Fail(what + " lasts " + Seconds(b.VerseFrames[v]) + ", shorter than " +
                           (tempo > 0 ? "a beat of the theme (" + Seconds(least) + " at " + Number(tempo) + " bpm)" : Seconds(least)));
            }
        }
    }
    out.bad = e.Bad();
    return out;
}

bool IsColour(std::string_view text) {
    // Drops one leading '#', so "#ff8000" and "FF8000" both pass, while "#fff" fails with three
    // digits left. The stored text is not changed by this.
    if (text.starts_with('#')) text.remove_prefix(1);
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit((unsigned char)c); });
}

// A combo's own members; whether its beats are the theme's is checked once the IDs are known (CheckCombos).
ParsedCombo ParseCombo(const Json& j, const std::string& themeLabel, size_t index, const Sink& sink, Mode mode,
                       CatalogueCheck check, Decoded& decoded) {
    // Like ParseBeat, reads the shape in both modes and judges the contents for the game alone.
    // The beats named here are plain numbers until CheckCombos looks them up.
    ParsedCombo out;
    const std::string name = PeekName(j);
    out.label = themeLabel + " combo " + std::to_string(index) + (name.empty() ? "" : " (" + Quote(name) + ")");
    Entry e(j, out.label, "combo", sink, mode, {"name", "hint", "beats", "categories", "bonus", "lights"});
    ComboData& c = out.combo;
    c.Name = e.Text("name", true);
    c.Hint = e.Text("hint", false);
    if (const Json* beats = e.List("beats", false)) {
        for (const Json& b : *beats) {
            if (b.is_number_integer() && b.get<int64_t>() >= 0 && b.get<int64_t>() <= std::numeric_limits<int>::max())
                c.Beats.push_back(int(b.get<int64_t>()));
            else e.Fail("beats: expected beat IDs (whole numbers from 0), found " + (b.is_number() ? b.dump() : std::string(TypeName(b))));
        }
    }
    if (const Json* categories = e.List("categories", false)) {
        for (const Json& k : *categories) {
            if (!k.is_string()) {
                e.Fail(std::string("categories: expected category names, found ") + TypeName(k));
                continue;
            }
            c.Categories.push_back(k.get<std::string>());
            const auto category = CategoryNamed(c.Categories.back());
            // CategoryNamed also knows "other", so that word has to be refused separately: a combo
            // cannot ask for it. The editing read keeps any text.
            if (mode == Mode::Game && (!category || *category == BeatCategory::Other))
                e.Fail("categories: " + Quote(c.Categories.back()) +
                       " is not a category (drums, bass, chords, melody, voice, effects)");
        }
    }
    c.BonusPath = e.Text("bonus", false);
    c.Lights = e.Text("lights", false, "ffffff");
    if (mode == Mode::Game && !e.Bad()) {
        if (c.Name.empty()) e.Fail("name is empty");
        // Asks whether the member was given, not whether its list holds anything. That way a combo
        // with "beats": [] is told its list is empty rather than that it names nothing.
        const bool beats = e.Member("beats", false), categories = e.Member("categories", false);
        if (beats == categories)
            e.Fail(beats ? "names both beats and categories; a combo is one or the other"
                         : "names neither beats nor categories");
        else if (c.Beats.empty() && c.Categories.empty()) e.Fail(beats ? "beats is empty" : "categories is empty");
        // Compares each ID with those before it, so the first use is accepted and each repeat is
        // reported: for 3, 5, 3 the message comes at the third. Categories below are handled
        // alike.
        for (size_t i = 0; i < c.Beats.size(); ++i)
            if (std::count(c.Beats.begin(), c.Beats.begin() + long(i), c.Beats[i]))
                e.Fail("beats: beat " + std::to_string(c.Beats[i]) + " is named twice");
        for (size_t i = 0; i < c.Categories.size(); ++i)
            if (std::count(c.Categories.begin(), c.Categories.begin() + long(i), c.Categories[i]))
                e.Fail("categories: " + Quote(c.Categories[i]) + " is named twice");
        if (!IsColour(c.Lights)) e.Fail("lights: " + Quote(c.Lights) + " is not a colour \"RRGGBB\"");
        // The order of these conditions carries meaning. CheckFile runs for any bonus path,
        // whatever the check level, and Full then decodes the clip. The other branch relies on
        // CheckFile having run already: Bad() tells it the file is absent, and for Lengths it
        // probes the header. PathsOnly stops at the file's existence.
        if (!c.BonusPath.empty() && CheckFile(e, "bonus", c.BonusPath) && check == CatalogueCheck::Full) {
            c.Bonus = decoded.Clip(c.BonusPath);
            if (!c.Bonus) e.Fail("bonus file " + c.BonusPath + " cannot be decoded");
        } else if (!c.BonusPath.empty() && !e.Bad() && check == CatalogueCheck::Lengths && !decoded.Probe(c.BonusPath))
            e.Fail("bonus file " + c.BonusPath + " is not a usable sound file");
    }
    out.bad = e.Bad();
    return out;
}

HumanSpot ParseHuman(const Json& j, const std::string& label, const Sink& sink, Mode mode, bool& bad) {
    // The kind given is "theme", because a failed performer takes the whole theme out, and the
    // message has to say so.
    Entry e(j, label, "theme", sink, mode, {"name", "x", "y", "skin"});
    HumanSpot h;
    h.Name = e.Text("name", true);
    h.X = e.Number("x", true);
    h.Y = e.Number("y", true);
    h.Skin = e.Text("skin", false, "default");
    if (mode == Mode::Game && h.Skin.empty()) e.Fail("skin is empty");
    // Adds to the caller's flag instead of replacing it, so a good performer after a bad one does
    // not clear the failure.
    bad = bad || e.Bad();
    return h;
}

ParsedTheme ParseTheme(const Json& j, size_t index, const Sink& sink, Mode mode, CatalogueCheck check,
                       Decoded& decoded) {
    ParsedTheme out;
    const std::string name = PeekName(j);
    out.label = name.empty() ? "theme " + std::to_string(index) : "theme " + Quote(name);
    Entry e(j, out.label, "theme", sink, mode,
            {"name", "title", "bpm", "background", "loudspeaker", "performers", "beats", "combos"});
    ThemeBeat& t = out.beats;
    t.Name = e.Text("name", true);
    t.Title = e.Text("title", false);
    // Read ahead of the beats, since each ParseBeat call below takes the tempo for its length
    // check. An absent bpm leaves 0, which means no tempo.
    t.Tempo = e.Number("bpm", false);
    const Json* bpm = e.Member("bpm", false);
    // Looks at the raw member because Tempo is 0 for an absent bpm too. Leaving bpm out is fine;
    // writing 0 is an error.
    if (mode == Mode::Game && bpm && bpm->is_number() && t.Tempo <= 0) e.Fail("bpm must be above 0");
    t.Background = e.Text("background", true);
    t.LoudImage = e.Text("loudspeaker", true);

    if (const Json* performers = e.List("performers", true)) {
        bool badHuman = false;
        for (size_t p = 0; p < performers->size(); ++p) {
            const std::string humanName = PeekName((*performers)[p]);
            out.humanLabels.push_back(out.label + " performer " + std::to_string(p) +
                                      (humanName.empty() ? "" : " (" + Quote(humanName) + ")"));
            out.humans.Humans.push_back(ParseHuman((*performers)[p], out.humanLabels.back(), sink, mode, badHuman));
        }
        // Goes straight to out.bad, since the performers' own entries have already reported what
        // was wrong.
        if (badHuman) out.bad = true;
        const int count = int(performers->size());
        // Counts the entries in the list, including failed ones, so a bad performer among five
        // does not also produce a message about four.
        if (mode == Mode::Game && (count < kMinPerformers || count > kMaxPerformers))
            e.Fail("has " + std::to_string(count) + " performers; a theme needs " + std::to_string(kMinPerformers) +
                   " to " + std::to_string(kMaxPerformers));
    }
    if (const Json* beats = e.List("beats", true)) {
        out.hadBeats = !beats->empty();
        // A failed beat does not fail the theme; it stays in the list with its flag set. The theme
        // fails further down when no beat passed.
        for (size_t b = 0; b < beats->size(); ++b) out.listBeats.push_back(ParseBeat((*beats)[b], out.label, b, sink, mode, check, decoded, t.Tempo));
        if (mode == Mode::Game && beats->empty()) e.Fail("has no beats");
    }
    if (const Json* combos = e.List("combos", false))
        for (size_t c = 0; c < combos->size(); ++c)
            out.listCombos.push_back(ParseCombo((*combos)[c], out.label, c, sink, mode, check, decoded));
    if (mode == Mode::Game) {
        // A missing or wrong-typed member is reported once, not again as empty.
        auto isText = [&](const char* key) { const Json* m = e.Member(key, false); return m && m->is_string(); };
        if (isText("name") && t.Name.empty()) e.Fail("name is empty");
        if (isText("background")) CheckFile(e, "background", t.Background);
        if (isText("loudspeaker")) CheckFile(e, "loudspeaker", t.LoudImage);
        bool anyBeat = false;
        for (const ParsedBeat& b : out.listBeats) anyBeat = anyBeat || !b.bad;
        if (out.hadBeats && !anyBeat) e.Fail("has no usable beats");
        // Done for the game alone: in editing, a title filled in here would be written into a file
        // that had none.
        if (t.Title.empty()) t.Title = t.Name;
    }
    out.bad = out.bad || e.Bad();
    return out;
}

// Beat IDs: a beat without an id of its own takes its place in the file (all
// beats of the themes before it, whatever became of them, plus its place in its
// theme), which is what it was known by before beats had ids. An ID given twice
// is refused on the later beat: a saved lock on it would name two beats. The
// editing read keeps a missing id missing (the file is written back as it was).
void CheckIds(std::vector<ParsedTheme>& themes, const Sink& sink, Mode mode) {
    // Whether any beat in the whole file gives an id decides about the warning below. A file with
    // none at all is read quietly by place, and a mixed one is warned about.
    bool anyOwn = false;
    for (const ParsedTheme& t : themes)
        for (const ParsedBeat& b : t.listBeats) anyOwn = anyOwn || b.ownId;
    // Points at the labels inside themes, which is sound as long as no theme or beat is added or
    // removed during this function.
    std::map<int, const std::string*> used;
    int position = 0;
    for (ParsedTheme& t : themes) {
        for (ParsedBeat& b : t.listBeats) {
            // Advances for each beat before anything can skip it. With three beats in the first
            // theme, the second beat of the next theme has place 4, even if the first theme was
            // refused.
            const int place = position++;
            if (!b.ownId) {
                if (mode == Mode::Editing) continue;
                b.beat.ID = place;
                if (anyOwn)
                    sink.Add(LogLevel::Warning, b.label,
                             "has no id; its place gives it " + std::to_string(place) +
                                 " (give every beat an id, so that adding beats moves none)");
            }
            // Failed beats claim their ID too. Places and given ids share one map: if an earlier
            // beat gives id 2, a beat without an id at place 2 collides with it and is refused.
            const auto [it, isNew] = used.try_emplace(b.beat.ID, &b.label);
            if (isNew) continue;
            const std::string what = "id " + std::to_string(b.beat.ID) + " is already used by " + *it->second;
            sink.Add(LogLevel::Error, b.label, mode == Mode::Game ? what + " (beat left out)" : what);
            b.bad = true;
        }
    }
}

// A combo names beats of its own theme, each one there (a beat left out would keep it from ever
// holding), and a name no earlier combo of the theme has: the saved game knows it by that name.
void CheckCombos(std::vector<ParsedTheme>& themes, const Sink& sink, Mode mode) {
    // Must run after CheckIds, which fills in missing IDs and may mark more beats as bad.
    if (mode != Mode::Game) return;
    for (ParsedTheme& t : themes) {
        std::map<int, const ParsedBeat*> beats;
        // emplace keeps the first beat for an ID, so a later duplicate, refused by CheckIds, does
        // not hide the one that was accepted.
        for (const ParsedBeat& b : t.listBeats) beats.emplace(b.beat.ID, &b);
        std::set<std::string> names;
        for (ParsedCombo& c : t.listCombos) {
            if (c.bad) continue;
            auto fail = [&](const std::string& what) {
                sink.Add(LogLevel::Error, c.label, what + " (combo left out)");
                c.bad = true;
            };
            for (int id : c.combo.Beats) {
                const auto it = beats.find(id);
                if (it == beats.end()) fail("beats: " + std::to_string(id) + " is not a beat of " + t.label);
                else if (it->second->bad) fail("beats: " + it->second->label + " was left out");
                if (c.bad) break;
            }
            // The name is entered once the combo has passed everything else. A refused combo
            // therefore does not take its name away from a later, good one.
            if (!c.bad && !names.insert(c.combo.Name).second) fail("the name is used by an earlier combo of the theme");
        }
    }
}

// The parsed themes of a text, or nullopt when it is not a catalogue at all.
std::optional<std::vector<ParsedTheme>> ParseAll(std::string_view text, const Sink& sink, Mode mode,
                                                 CatalogueCheck check, const std::function<void(float)>& progress = {}) {
    // An empty result means the text has no list of themes to work with, and the reason is already
    // in the sink. Problems inside themes still give a result, with the failed parts marked.
    std::string problem;
    std::optional<Json> parsed = engine::ParseJsonText(text, problem);  // a syntax error, a number no double holds
    if (!parsed) {
        sink.Add(LogLevel::Error, "", problem);
        return std::nullopt;
    }
    const Json& root = *parsed;
    if (!root.is_object()) {
        sink.Add(LogLevel::Error, "", std::string("expected an object with a \"themes\" list, found ") + TypeName(root));
        return std::nullopt;
    }
    auto themes = root.find("themes");
    if (themes == root.end() || !themes->is_array()) {
        sink.Add(LogLevel::Error, "", "has no \"themes\" list");
        return std::nullopt;
    }
    // Entry is not used for the root, so its unknown members are treated here by the same rule: an
    // error in editing, a warning in the game.
    for (const auto& [key, value] : root.items()) {
        if (key == "themes") continue;
        if (mode == Mode::Editing) sink.Add(LogLevel::Error, "", "unknown member " + Quote(key) + "; a rewrite would lose it");
        else sink.Add(LogLevel::Warning, "", "unknown member " + Quote(key) + " ignored");
    }
    std::vector<ParsedTheme> out;
    // Lives for one read and is handed to each theme, so files shared between themes are decoded
    // once.
    Decoded decoded;
    for (size_t t = 0; t < themes->size(); ++t) {
        out.push_back(ParseTheme((*themes)[t], t, sink, mode, check, decoded));
        // Progress rises by whole themes: with four of them it reports 0.25, 0.5, 0.75 and 1. The
        // ID and combo checks come after the last report.
        if (progress) progress(float(t + 1) / float(themes->size()));
    }
    // IDs come first because combos refer to beats by ID.
    CheckIds(out, sink, mode);
    CheckCombos(out, sink, mode);
    return out;
}

// Checks that need the whole decoded catalogue: every skeleton has the animation
// of every verse the clock can reach, and wears every skin its performers ask for.
void CheckAnimations(const std::vector<ParsedTheme>& themes, const Sink& sink) {
    // The highest verse count among the beats that stay, over the whole catalogue. If one beat has
    // four verses, the skeleton of a beat with two is still expected to hold Sound_1 to Sound_4.
    int maxVerses = 0;
    for (const ParsedTheme& t : themes)
        for (const ParsedBeat& b : t.listBeats)
            if (!t.bad && !b.bad) maxVerses = std::max(maxVerses, b.beat.VerseCount());
    // Animations are checked once per skeleton file, however many beats share it, and the warning
    // names the first such beat. Everything this function finds is a warning, so nothing is left
    // out because of it.
    std::set<std::string> reported;
    std::set<std::pair<std::string, std::string>> skinsReported;
    for (const ParsedTheme& t : themes) {
        if (t.bad) continue;
        for (const ParsedBeat& b : t.listBeats) {
            if (b.bad || !b.beat.animActive) continue;
            const auto& data = *b.beat.animActive;
            if (reported.insert(b.beat.animActivePath).second) {
                for (int v = 1; v <= maxVerses; ++v) {
                    const std::string anim = "Sound_" + std::to_string(v);
                    if (!data.FindAnimation(anim))
                        sink.Add(LogLevel::Warning, b.label,
                                 b.beat.animActivePath + " has no animation " + Quote(anim) + " (verse " +
                                     std::to_string(v) + " is reached by the clock)");
                }
            }
            // Stands outside the once-per-file test above, because another theme may ask the same
            // skeleton for other skins. Repeats are held back by theme, skin and file together, so
            // a skin missing from two files is named for both.
            for (size_t p = 0; p < t.humans.Humans.size(); ++p) {
                const std::string& skin = t.humans.Humans[p].Skin;
                if (data.FindSkin(skin)) continue;
                if (skinsReported.insert({t.label + "/" + skin, b.beat.animActivePath}).second)
                    sink.Add(LogLevel::Warning, t.humanLabels[p],
                             "skin " + Quote(skin) + " is not in " + b.beat.animActivePath + " (used by " + b.label + ")");
            }
        }
    }
}

// Numbers as authors write them: whole numbers without a fraction, others with
// the float's shortest text (0.1f as 0.1, not 0.10000000149011612).
Json NumberJson(float f) {
    // The limit keeps the cast to int64_t in range and turns infinity away, since infinity equals
    // its own floor. 120.0f is written as 120.
    if (std::floor(f) == f && std::fabs(f) < 1e9f) return Json(int64_t(f));
    char buffer[32];
    // to_chars gives the shortest digits that read back as the same float, and strtod turns those
    // digits into the nearest double. 0.1f becomes "0.1" and then the double 0.1, which the JSON
    // library prints as 0.1.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
    return Json(std::strtod(std::string(buffer, end).c_str(), nullptr));
}

// Null stands for no path. ParseBeat reads a null verse back as an empty path, so gaps between
// verses survive a round trip.
Json PathJson(const std::string& path) { return path.empty() ? Json(nullptr) : Json(path); }

// The library's default is to throw on text that is not valid UTF-8; with replace, the bad bytes
// become the replacement character and the dump goes on.
std::string Dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// One line for a list or object of plain values that fits; otherwise one member a line.
void DumpReadable(const Json& j, int indent, std::string& out) {
    // Expects the output to stand already at the place where the value begins. Indentation and a
    // key before it are the work of the calling level.
    if (!j.is_structured()) {
        out += Dumped(j);
        return;
    }
    if (j.empty()) {
        out += j.is_array() ? "[]" : "{}";
        return;
    }
    const char open = j.is_array() ? '[' : '{', close = j.is_array() ? ']' : '}';
    bool flat = true;
    // A list or object inside rules out the one-line form even if it would be short, so a theme or
    // a beat with its verses is spread over several lines.
    for (const auto& item : j) flat = flat && !item.is_structured();
    if (flat) {
        std::string line(1, open);
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            if (!first) line += ", ";
            first = false;
            if (j.is_object()) line += Dumped(Json(key)) + ": ";
            line += Dumped(value);
        }
        line += close;
        // Measures the indent and the value itself; a key already written on the same line is not
        // counted.
        if (indent + line.size() <= 110) {
            out += line;
            return;
        }
    }
    out += open;
    bool first = true;
    for (const auto& [key, value] : j.items()) {
        out += first ? "\n" : ",\n";
        first = false;
        // Children sit two spaces deeper, and the closing bracket returns to this level's own
        // indent.
        out.append(size_t(indent + 2), ' ');
        if (j.is_object()) out += Dumped(Json(key)) + ": ";
        DumpReadable(value, indent + 2, out);
    }
    out += '\n';
    out.append(size_t(indent), ' ');
    out += close;
}

}  // namespace

CatalogueReport ReadCatalogue(std::string_view text, const std::string& source, CatalogueCheck check,
                              const std::function<void(float)>& progress, bool loopsFillABeat) {
    CatalogueReport report;
    // The sink writes into report.Problems, so the report must exist first, and the checks after
    // parsing still add to the same list.
    const Sink sink{source, report.Problems, loopsFillABeat};
    auto themes = ParseAll(text, sink, Mode::Game, check, progress);
    if (!themes) return report;
    // Needs all themes parsed, as the verse count it uses spans the catalogue, and must come
    // before the skeletons are released below.
    if (check != CatalogueCheck::PathsOnly) CheckAnimations(*themes, sink);
    // Checked, the skeletons go: each theme's are decoded again when its stage opens
    // (BeatController::SetUp), so a theme costs its paths until then, however many there are.
    if (check == CatalogueCheck::Lengths)
        for (ParsedTheme& t : *themes)
            for (ParsedBeat& b : t.listBeats) b.beat.animActive.reset();
    std::map<std::string, int> names;
    for (ParsedTheme& t : *themes) {
        if (t.bad) continue;
        // Testing for exactly 2 gives one warning per name: a third theme of that name adds none.
        // Themes left out are skipped above and do not count.
        if (++names[t.beats.Name] == 2) sink.Add(LogLevel::Warning, t.label, "the name is used by an earlier theme too");
        for (ParsedBeat& b : t.listBeats) {
            if (!b.bad) {
                t.beats.Beats.push_back(std::move(b.beat));
                continue;
            }
            // Its place stays taken: every later beat keeps the ID a saved game knows it by.
            BeatItemData hole;
            // The placeholder carries name, ID and the LeftOut mark and no paths. Of three beats
            // with the middle one refused, the theme still holds three entries, so the third stays
            // at index 2.
            hole.Name = b.beat.Name;
            hole.ID = b.beat.ID;
            hole.LeftOut = true;
            t.beats.Beats.push_back(std::move(hole));
        }
        for (ParsedCombo& c : t.listCombos)
            if (!c.bad) t.beats.Combos.push_back(std::move(c.combo));
        // Both lists are extended in the same step, and that keeps a theme and its performers at
        // one index. A theme left out is skipped in both, so later themes move up.
        report.Catalogue.listThemeBeats.push_back(std::move(t.beats));
        report.Catalogue.listThemeHumans.push_back(std::move(t.humans));
    }
    return report;
}

BeatCatalogueData LoadCatalogue(const std::string& relativePath, CatalogueCheck check,
                                const std::function<void(float)>& progress) {
    // An unreadable file is logged and gives an empty catalogue, so callers have to cope with
    // having no themes.
    const std::optional<std::string> text = engine::Resources::ReadText(relativePath);
    if (!text) {
        engine::Log::Error(relativePath + ": cannot read the catalogue; the stage has no themes");
        return {};
    }
    CatalogueReport report = ReadCatalogue(*text, relativePath, check, progress);
    for (const CatalogueProblem& p : report.Problems) engine::Log::Write(p.Level, p.Text);
    size_t beats = 0;
    // Placeholders for refused beats are in the lists but are kept out of the logged count.
    for (const ThemeBeat& t : report.Catalogue.listThemeBeats)
        for (const BeatItemData& b : t.Beats) beats += b.LeftOut ? 0 : 1;
    engine::Log::Info(relativePath + ": " + std::to_string(report.Catalogue.listThemeBeats.size()) + " themes, " +
                      std::to_string(beats) + " beats");
    // The explicit move is needed: returning a member of a local object would otherwise copy the
    // catalogue.
    return std::move(report.Catalogue);
}

std::optional<BeatCatalogueData> ParseCatalogueForEditing(std::string_view text, const std::string& source,
                                                          std::vector<std::string>& problems) {
    // Problems are collected apart from the caller's list, which may already hold messages, so the
    // test below sees those of this read alone.
    std::vector<CatalogueProblem> found;
    const Sink sink{source, found};
    auto themes = ParseAll(text, sink, Mode::Editing, CatalogueCheck::PathsOnly);
    for (const CatalogueProblem& p : found) problems.push_back(p.Text);
    // A warning is enough to refuse, not just an error. Editing goes ahead when the text was
    // understood in full, so that writing it back loses nothing.
    if (!themes || !found.empty()) return std::nullopt;
    BeatCatalogueData out;
    for (ParsedTheme& t : *themes) {
        // There are no placeholders here: any failure has returned already, so each parsed beat is
        // good. A beat without an id keeps -1.
        for (ParsedBeat& b : t.listBeats) t.beats.Beats.push_back(std::move(b.beat));
        for (ParsedCombo& c : t.listCombos) t.beats.Combos.push_back(std::move(c.combo));
        out.listThemeBeats.push_back(std::move(t.beats));
        out.listThemeHumans.push_back(std::move(t.humans));
    }
    return out;
}

namespace {

// What the file and the `catalogue` answer say alike: a theme's head (the answer
// gives every member, the file leaves out an empty title and a tempo of 0), its
// performers, and a beat's looks.
void PutThemeHead(Json& theme, const ThemeBeat& t, bool everyMember) {
    // The JSON type keeps members in the order they are added, so the order of these lines is the
    // order in the output.
    theme["name"] = t.Name;
    if (everyMember || !t.Title.empty()) theme["title"] = t.Title;
    // In the file a tempo of 0 has to be left out, since the game's read refuses a bpm that is
    // written as 0.
    if (everyMember || t.Tempo != 0) theme["bpm"] = NumberJson(t.Tempo);
    theme["background"] = t.Background;
    theme["loudspeaker"] = t.LoudImage;
}

// A combo as the file and the `catalogue` answer give it: its beats or its categories, whichever it names.
Json ComboJson(const ComboData& c, bool everyMember) {
    Json combo = Json::object();
    combo["name"] = c.Name;
    if (everyMember || !c.Hint.empty()) combo["hint"] = c.Hint;
    // Categories win if there are any. A combo with neither is written with an empty beats list.
    if (!c.Categories.empty()) combo["categories"] = c.Categories;
    else combo["beats"] = c.Beats;
    if (everyMember || !c.BonusPath.empty()) combo["bonus"] = PathJson(c.BonusPath);
    // "ffffff" is what ParseCombo fills in when lights is absent, so leaving it out reads back as
    // the same value. The two places must agree.
    if (everyMember || c.Lights != "ffffff") combo["lights"] = c.Lights;
    return combo;
}

Json PerformersJson(const ThemeHuman& h) {
    // Skin is written even when it is "default", so a performer read without one gets it spelled
    // out.
    Json performers = Json::array();
    for (const HumanSpot& spot : h.Humans)
        performers.push_back({{"name", spot.Name}, {"x", NumberJson(spot.X)}, {"y", NumberJson(spot.Y)}, {"skin", spot.Skin}});
    return performers;
}

void PutBeatLooks(Json& beat, const BeatItemData& b) {
    beat["iconOn"] = b.IconOn;
    beat["iconOff"] = b.IconOff;
    beat["humanIdle"] = b.imgHumanIdle;
    beat["humanInActive"] = b.imgHumanInActive;
    beat["animActive"] = b.animActivePath;
}

}  // namespace

Json CatalogueFileJson(const BeatCatalogueData& catalogue) {
    Json themes = Json::array();
    // The two lists may differ in length; going by the longer one keeps a theme that has just one
    // half, with an empty object standing in for the other.
    const size_t count = std::max(catalogue.listThemeBeats.size(), catalogue.listThemeHumans.size());
    for (size_t i = 0; i < count; ++i) {
        // Static, so that the references below can bind to them instead of copying a theme or
        // pointing at a temporary.
        static const ThemeBeat noBeats;
        static const ThemeHuman noHumans;
        const ThemeBeat& t = i < catalogue.listThemeBeats.size() ? catalogue.listThemeBeats[i] : noBeats;
        const ThemeHuman& h = i < catalogue.listThemeHumans.size() ? catalogue.listThemeHumans[i] : noHumans;
        Json theme = Json::object();
        PutThemeHead(theme, t, false);
        theme["performers"] = PerformersJson(h);
        Json beats = Json::array();
        for (const BeatItemData& b : t.Beats) {
            Json beat = Json::object();
            // A negative ID means the file gave none, and it is left out again rather than written
            // as a number that Id would refuse.
            if (b.ID >= 0) beat["id"] = b.ID;
            if (!b.Name.empty()) beat["name"] = b.Name;
            PutBeatLooks(beat, b);
            Json verses = Json::array();
            for (const std::string& path : b.VersePaths) verses.push_back(PathJson(path));
            beat["verses"] = std::move(verses);
            beat["isVideo"] = b.IsVideo;
            beats.push_back(std::move(beat));
        }
        theme["beats"] = std::move(beats);
        // The member is left out when there are no combos, which the reader accepts because it is
        // optional.
        if (!t.Combos.empty()) {
            Json combos = Json::array();
            for (const ComboData& c : t.Combos) combos.push_back(ComboJson(c, false));
            theme["combos"] = std::move(combos);
        }
        themes.push_back(std::move(theme));
    }
    Json root = Json::object();
    root["themes"] = std::move(themes);
    return root;
}

std::string CatalogueFileText(const BeatCatalogueData& catalogue) {
    std::string out;
    // The text ends in one newline, added here because DumpReadable ends right after the closing
    // bracket.
    DumpReadable(CatalogueFileJson(catalogue), 0, out);
    out += '\n';
    return out;
}

Json CatalogueToJson(const BeatCatalogueData& catalogue) {
    Json themes = Json::array();
    // Goes by the beats list alone, unlike CatalogueFileJson; performers are matched by index, and
    // a theme without them gets an empty list.
    for (size_t i = 0; i < catalogue.listThemeBeats.size(); ++i) {
        const ThemeBeat& t = catalogue.listThemeBeats[i];
        Json theme = Json::object();
        theme["index"] = i;
        PutThemeHead(theme, t, true);
        // A theme with no beats has no first beat to ask for an ID, so the number of beats before
        // it is given instead.
        theme["firstBeatId"] = t.Beats.empty() ? BeatsBefore(catalogue, int(i)) : BeatId(catalogue, int(i), 0);
        int index = 0;
        theme["performers"] = PerformersJson(i < catalogue.listThemeHumans.size() ? catalogue.listThemeHumans[i] : ThemeHuman{});
        Json beats = Json::array();
        for (const BeatItemData& b : t.Beats) {
            Json verses = Json::array();
            // Asks the beat through Verse and VerseLength rather than reading its lists. A length
            // of 0 or less is unknown and is given as null, not as an empty sound.
            for (int v = 0; v < b.VerseCount(); ++v) {
                const ClipRef clip = b.Verse(v);
                const int64_t frames = b.VerseLength(v);
                verses.push_back({{"file", PathJson(clip.Path)}, {"samples", frames > 0 ? Json(frames) : Json(nullptr)}});
            }
            // The index moves on for refused beats as well, so each BeatId call asks about the
            // beat's real position in the theme.
            Json beat = {{"ID", BeatId(catalogue, int(i), index++)}, {"name", b.Name}, {"isVideo", b.IsVideo}};
            // Present when the beat was refused and absent otherwise, so a reader of the answer
            // should take a missing leftOut as false.
            if (b.LeftOut) beat["leftOut"] = true;
            PutBeatLooks(beat, b);
            beat["verses"] = std::move(verses);
            beats.push_back(std::move(beat));
        }
        theme["beats"] = std::move(beats);
        Json combos = Json::array();
        for (const ComboData& c : t.Combos) combos.push_back(ComboJson(c, true));
        theme["combos"] = std::move(combos);
        themes.push_back(std::move(theme));
    }
    // The inner pair, a text followed by a value, makes the library build an object with one
    // member rather than a list.
    return Json{{"themes", std::move(themes)}};
}

}  // namespace game
