/*
 * Turns a recorded stage session into the JSON text of a mix, reads such text back under strict
 * checks, and finds the beats it names in the current catalogue. On the way out, MakeMixFile gives
 * the used beats places in a list, and MixFileText writes that list beside the actions that point
 * into it. On the way in, ReadMixFile loads the text and ParseMixFile hands it to ParseChecked,
 * where one Reader goes through the head, the beats, the actions and the sounds. The Reader keeps
 * only the first problem, and later checks lean on values read before them, so the sections must
 * be read in that order. FindMixBeat then turns a listed beat into a catalogue ID, by ID or by
 * name depending on the mix's version.
 */
#include "game/takes/MixFile.h"

#include <nlohmann/json.hpp>  // the mix file's JSON

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMaxFileBytes = 64u << 20;    // a day of busy play is far below this
// Signed 64 bits keep the products below in range: a day of output is 86400 * 48000 =
// 4,147,200,000 samples, more than 32 bits hold.
constexpr int64_t kRate = 48000;
constexpr int64_t kMaxSamples = kRate * 3600 * 24 * 7;  // a week of output
// A wide bound on any clock time as it is read; CheckAfterSetUp and CheckSpan then hold the times
// against the take itself.
constexpr double kMaxSeconds = 3600.0 * 24 * 365;

// What a real take fits in. A render plays the run from its start to the take's end, and every
// action costs audio commands, so these bound what a file of a few bytes can ask of it.
constexpr double kMaxTakeSeconds = 4 * 3600;   // the recorder's WAV stops at about three hours
constexpr double kMaxRunSeconds = 24 * 3600;   // a take ends within a day of the game's start
// In samples this is 30 * 48000 = 1,440,000, the slack CheckAfterSetUp allows past the take's end.
constexpr double kLateSeconds = 30;            // a moment after the take's last sample (the clock leads the audio)
constexpr size_t kMaxEntries = 100000;         // actions, and effect sounds: seven a second for four hours
constexpr size_t kMaxPerSecond = 20;           // over the set-up to the take's end, beyond kPerFrame
constexpr size_t kPerFrame = 64;               // in one frame: a player's hand and Auto never come near

// A value as a message quotes it: a file may hold a text of megabytes, or control characters.
std::string Quoted(const std::string& value) {
    // Cuts the text after 80 bytes and marks the cut with dots, so a long value cannot flood the
    // message.
    std::string out = "\"";
    for (size_t i = 0; i < value.size() && i < 80; ++i) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, count as below 0x20 and turn into a question mark.
        const unsigned char c = static_cast<unsigned char>(value[i]);
        out += c < 0x20 || c == 0x7f ? '?' : char(c);
    }
    return out + (value.size() > 80 ? "...\"" : "\"");
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

// Takes seconds, not hours: 5400 gives "1.5 h".
std::string Hours(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f h", s / 3600);
    return text;
}

Json MomentJson(const StageMoment& m) {
    // The JSON library makes an object of a braced list when each item is a pair that starts with
    // a string. The ordered type keeps the members in the order given here.
    Json j{{"frame", m.frame}, {"time", m.time}, {"unscaled", m.unscaled}, {"previous", m.previous},
           {"sample", m.sample}, {"tick", m.tick}};
    // The two optional members are written only when they differ from what Reader::Moment assumes
    // without them: false for inTick, -1 for applied. Change a default on both sides or neither.
    if (m.inTick) j["inTick"] = true;
    if (m.applied >= 0) j["applied"] = m.applied;
    return j;
}

// At the top level the place is empty, so the key stands alone: "version", but "clock.rate" one
// level down.
std::string Join(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }

// Reads members of one JSON object, the first problem kept with where it is.
class Reader {
public:
    // Holds a reference to the caller's string, which must outlive the Reader and start empty:
    // text already in it counts as a failure, and no later problem would be noted.
    explicit Reader(std::string& error) : error(error) {}
    bool Ok() const { return error.empty(); }
    // Later problems are dropped, since they often follow from the first one. Callers may
    // therefore read on after a failure and check Ok() once at the end.
    void Fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
    }
    // Returns a pointer into the document, valid as long as that is, or null. A missing member is
    // a problem only when required, but a parent that is not an object is one in either case.
    const Json* Member(const Json& o, const std::string& where, const char* key, bool required = true) {
        if (!o.is_object()) {
            Fail(where.empty() ? "the file" : where, "wants an object");
            return nullptr;
        }
        auto it = o.find(key);
        if (it == o.end()) {
            if (required) Fail(Join(where, key), "is missing");
            return nullptr;
        }
        return &*it;
    }
    // The range includes both ends. The fallback comes back for a missing optional member and also
    // after a failure, so the result means something only while Ok() holds.
    int64_t Int(const Json& o, const std::string& where, const char* key, int64_t lo, int64_t hi, int64_t fallback = 0,
                bool required = true) {
        const Json* v = Member(o, where, key, required);
        if (!v) return fallback;
        // A number written with a fraction is refused even when it is whole, as in 3.0, because
        // the parser stores it as floating point.
        if (!v->is_number_integer() && !v->is_number_unsigned()) {
            Fail(Join(where, key), "wants a whole number");
            return fallback;
        }
        // An unsigned value above INT64_MAX would turn negative if read as int64_t. It is pinned
        // to INT64_MAX instead, so it fails the upper bound, and the message shows the pinned
        // number.
        const int64_t n = v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : v->get<int64_t>();
        if (n < lo || n > hi) {
            Fail(Join(where, key), "is " + std::to_string(n) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi));
            return fallback;
        }
        return n;
    }
    double Number(const Json& o, const std::string& where, const char* key, double lo, double hi, double fallback = 0,
                  bool required = true) {
        const Json* v = Member(o, where, key, required);
        if (!v) return fallback;
        if (!v->is_number()) {
            Fail(Join(where, key), "wants a number");
            return fallback;
        }
        const double d = v->get<double>();
        // The finite test is needed for NaN, which compares false with both bounds and would
        // otherwise pass as in range.
        if (!std::isfinite(d) || d < lo || d > hi) {
            Fail(Join(where, key), "is out of range");
            return fallback;
        }
        return d;
    }
    std::string Text(const Json& o, const std::string& where, const char* key, bool required = true) {
        const Json* v = Member(o, where, key, required);
        if (!v) return {};
        if (!v->is_string()) {
            Fail(Join(where, key), "wants a string");
            return {};
        }
        return v->get<std::string>();
    }
    bool Bool(const Json& o, const std::string& where, const char* key, bool fallback = false, bool required = true) {
        const Json* v = Member(o, where, key, required);
        if (!v) return fallback;
        if (!v->is_boolean()) {
            Fail(Join(where, key), "wants true or false");
            return fallback;
        }
        return v->get<bool>();
    }
    StageMoment Moment(const Json& o, const std::string& where) {
        StageMoment m;
        m.frame = Int(o, where, "frame", 0, INT64_MAX / 2);
        m.time = Number(o, where, "time", 0, kMaxSeconds);
        m.unscaled = Number(o, where, "unscaled", 0, kMaxSeconds);
        // The lower bound is -1 rather than 0, so a moment may carry a negative time for the frame
        // before it.
        m.previous = Number(o, where, "previous", -1, kMaxSeconds);
        m.sample = Int(o, where, "sample", 0, kMaxSamples);
        m.tick = int(Int(o, where, "tick", 0, INT32_MAX));
        m.inTick = Bool(o, where, "inTick", false, false);
        // Left out, applied becomes -1, but a -1 written in the file is refused. This matches
        // MomentJson, which leaves negative values out.
        m.applied = Int(o, where, "applied", 0, kMaxSamples, -1, false);
        // Compared only while all is well, since after a failure either side may be a fallback.
        // Equal times pass.
        if (Ok() && m.previous > m.unscaled) Fail(where + ".previous", "comes after the frame's own time");
        return m;
    }

private:
    std::string& error;
};

// A content path as a mix may name it: relative, inside the content folder, plain characters.
bool SafeContentPath(const std::string& p) {
    if (p.empty() || p.size() > 512 || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    size_t at = 0;
    // Walks the path part by part. "a/b.wav" gives "a", then "b.wav", and then at is 8, past the
    // size of 7, which ends the loop. The test is <= so that "a/" still yields its empty last part
    // and is refused, as the empty middle part of "a//b" is.
    while (at <= p.size()) {
        const size_t slash = std::min(p.find('/', at), p.size());
        const std::string part = p.substr(at, slash - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = slash + 1;
    }
    for (unsigned char c : p)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::optional<StageActionKind> KindNamed(const std::string& s) {
    // Compares with the same Name() that MixFileText writes, so both directions share one
    // spelling. A new action kind must be added to this list, or files that hold it will not load.
    for (StageActionKind k : {StageActionKind::Drop, StageActionKind::BeatOff, StageActionKind::Mute,
                              StageActionKind::Solo, StageActionKind::Reset})
        if (s == Name(k)) return k;
    return std::nullopt;
}

}  // namespace

// Fills in the theme, the catalogue's size, the set-up, the beats and the actions. The version,
// clock, recording and sounds keep the defaults of MixFile.
MixFile MakeMixFile(const StageSession& session, const std::vector<ThemeBeat>& themes) {
    MixFile mix;
    mix.themeIndex = session.themeIndex;
    // With an index outside the catalogue, the mix keeps the number and the theme's name and title
    // stay as they were.
    if (session.themeIndex >= 0 && size_t(session.themeIndex) < themes.size()) {
        const ThemeBeat& t = themes[size_t(session.themeIndex)];
        mix.themeName = t.Name;
        mix.themeTitle = t.Title;
    }
    mix.catalogueThemes = int(themes.size());
    for (const ThemeBeat& t : themes) mix.catalogueBeats += int(t.Beats.size());
    mix.setUp = session.setUp;
    std::map<int, int> indexOf;  // catalogue ID -> index in mix.beats
    for (const StageAction& a : session.actions) {
        // Works on a copy because beatId changes its meaning: in the session it is a catalogue ID,
        // in the mix a place in mix.beats.
        StageAction out = a;
        if (a.kind == StageActionKind::Drop) {
            auto it = indexOf.find(a.beatId);
            // Each beat is listed once, at its first drop. Drops of IDs 40, 7 and 40 give the
            // beats 40 and 7, and the actions point to 0, 1 and 0.
            if (it == indexOf.end()) {
                std::optional<MixBeat> beat;
                for (size_t t = 0; t < themes.size() && !beat; ++t)
                    for (size_t i = 0; i < themes[t].Beats.size() && !beat; ++i)
                        if (BeatId(themes, int(t), int(i)) == a.beatId) beat = MixBeat{themes[t].Name, themes[t].Beats[i].Name, a.beatId};
                // An ID the catalogue does not hold has no name to list, so its drop is left out
                // of the mix; the other actions keep their order.
                if (!beat) continue;
                it = indexOf.emplace(a.beatId, int(mix.beats.size())).first;
                mix.beats.push_back(*beat);
            }
            out.beatId = it->second;
        }
        mix.actions.push_back(out);
    }
    return mix;
}

std::string MixFileText(const MixFile& mix) {
    Json beats = Json::array();
    for (const MixBeat& b : mix.beats) beats.push_back({{"theme", b.theme}, {"name", b.name}, {"id", b.id}});
    Json actions = Json::array();
    for (const StageAction& a : mix.actions) {
        Json j{{"kind", Name(a.kind)}};
        // Each kind writes only the members it uses, and ReadAction asks for the same ones: a drop
        // its beat, a mute or solo its on flag, and all but a reset a performer.
        if (a.kind == StageActionKind::Drop) j["beat"] = a.beatId;
        if (a.kind != StageActionKind::Reset) j["performer"] = a.performer;
        if (a.kind == StageActionKind::Mute || a.kind == StageActionKind::Solo) j["on"] = a.on;
        j["at"] = MomentJson(a.at);
        actions.push_back(j);
    }
    Json sounds = Json::array();
    for (const MixSound& s : mix.sounds)
        sounds.push_back({{"clip", s.clip}, {"volume", s.volume}, {"pitch", s.pitch}, {"source", s.source}, {"at", MomentJson(s.at)}});
    Json recording{{"file", mix.recording.file}, {"format", mix.recording.format},
                   {"firstSample", mix.recording.firstSample}, {"frames", mix.recording.frames}};
    // Written only from version 2 on and when the tick is known, a negative clockTick meaning
    // none. ReadHead looks for it under the same version rule and accepts its absence.
    if (mix.version >= 2 && mix.recording.clockTick >= 0)
        recording["clock"] = {{"tick", mix.recording.clockTick}, {"verse", mix.recording.clockVerse}};
    if (!mix.recording.finished) recording["finished"] = false;
    const Json doc{
        {"format", "quivmix"},
        {"version", mix.version},
        {"theme", {{"index", mix.themeIndex}, {"name", mix.themeName}, {"title", mix.themeTitle}}},
        {"catalogue", {{"themes", mix.catalogueThemes}, {"beats", mix.catalogueBeats}}},
        {"clock", {{"virtual", mix.virtualClock}, {"frameRate", mix.frameRate}, {"rate", 48000}, {"latencyFrames", mix.latencyFrames}}},
        {"setUp", MomentJson(mix.setUp)},
        {"recording", recording},
        {"beats", beats},
        {"actions", actions},
        {"sounds", sounds},
    };
    // Indents by one space per level and ends with a line break. The dump throws on a string that
    // is not valid UTF-8, which is not caught here.
    return doc.dump(1) + "\n";
}

namespace {

// The file's sections, in its order. Every check of a member's type and range is the Reader's;
// what ties members together (order, references into the beats) is checked where they are read.

void ReadHead(Reader& r, const Json& doc, MixFile& mix) {
    if (r.Text(doc, "", "format") != "quivmix" && r.Ok()) r.Fail("format", "is not \"quivmix\"");
    // Read before the other sections, since the meaning of the recording's clock depends on it. A
    // version above kMixFileVersion is refused rather than read in part.
    mix.version = int(r.Int(doc, "", "version", 1, INT32_MAX));
    if (r.Ok() && mix.version > kMixFileVersion)
        r.Fail("version", std::to_string(mix.version) + " is newer than this Quiv reads (" + std::to_string(kMixFileVersion) + ")");
    if (const Json* t = r.Member(doc, "", "theme")) {
        mix.themeIndex = int(r.Int(*t, "theme", "index", 0, 1 << 20));
        mix.themeName = r.Text(*t, "theme", "name");
        mix.themeTitle = r.Text(*t, "theme", "title", false);
    }
    if (const Json* c = r.Member(doc, "", "catalogue")) {
        mix.catalogueThemes = int(r.Int(*c, "catalogue", "themes", 0, 1 << 20));
        mix.catalogueBeats = int(r.Int(*c, "catalogue", "beats", 0, 1 << 24));
    }
    if (const Json* c = r.Member(doc, "", "clock")) {
        mix.virtualClock = r.Bool(*c, "clock", "virtual");
        mix.frameRate = int(r.Int(*c, "clock", "frameRate", 1, 1000));
        if (r.Int(*c, "clock", "rate", 48000, 48000) != 48000 && r.Ok()) r.Fail("clock.rate", "is not 48000");
        mix.latencyFrames = int(r.Int(*c, "clock", "latencyFrames", 0, 48000));
    }
    if (const Json* s = r.Member(doc, "", "setUp")) mix.setUp = r.Moment(*s, "setUp");
    if (const Json* rec = r.Member(doc, "", "recording")) {
        mix.recording.file = r.Text(*rec, "recording", "file");
        mix.recording.format = r.Text(*rec, "recording", "format");
        if (r.Ok() && mix.recording.format != "wav" && mix.recording.format != "flac" && mix.recording.format != "ogg")
            r.Fail("recording.format", "is " + Quoted(mix.recording.format) + ", not wav, flac or ogg");
        mix.recording.firstSample = r.Int(*rec, "recording", "firstSample", 0, kMaxSamples);
        // The cap is 14400 * 48000 = 691,200,000 samples. Together with the cap on firstSample it
        // keeps the sum in the next check far from overflowing.
        mix.recording.frames = r.Int(*rec, "recording", "frames", 0, int64_t(kMaxTakeSeconds) * kRate);
        if (r.Ok() && mix.recording.firstSample + mix.recording.frames > int64_t(kMaxRunSeconds) * kRate)
            r.Fail("recording.firstSample", "the take ends " + Hours(double(mix.recording.firstSample + mix.recording.frames) / kRate) +
                                                " into the run; a take ends within " + Hours(kMaxRunSeconds));
        // The conditional skips the lookup for version 1, so a clock in such a file is ignored
        // instead of checked.
        if (const Json* c = mix.version >= 2 ? r.Member(*rec, "recording", "clock", false) : nullptr) {
            mix.recording.clockTick = r.Number(*c, "recording.clock", "tick", 0, kMaxSeconds);
            mix.recording.clockVerse = int(r.Int(*c, "recording.clock", "verse", 0, 1 << 16));
        }
    }
}

MixBeat ReadBeat(Reader& r, const Json& j, const std::string& where) {
    MixBeat b;
    b.theme = r.Text(j, where, "theme");
    b.name = r.Text(j, where, "name");
    b.id = int(r.Int(j, where, "id", 0, 1 << 24));
    return b;
}

// One past the last sample: a take that starts at 48000 and holds 96000 frames ends at 144000,
// which is 3 s into the run.
int64_t TakeEnd(const MixFile& mix) { return mix.recording.firstSample + mix.recording.frames; }

// A moment lies between the set-up and the take's end (a render plays the run up to it).
void CheckAfterSetUp(Reader& r, const MixFile& mix, const StageMoment& m, const std::string& where) {
    // Needs the set-up and the recording already in mix, so ReadHead must have run. Each test asks
    // Ok() first, because a moment that failed to read holds fallbacks that would mean nothing
    // here.
    if (r.Ok() && m.unscaled < mix.setUp.unscaled) r.Fail(where + ".at.unscaled", "comes before the stage's set-up");
    const int64_t end = TakeEnd(mix), late = int64_t(kLateSeconds) * kRate;
    if (r.Ok() && m.unscaled > double(end) / kRate + kLateSeconds)
        r.Fail(where + ".at.unscaled", "is " + Seconds(m.unscaled) + ", after the take's end (" + Seconds(double(end) / kRate) + ")");
    if (r.Ok() && m.sample > end + late)
        r.Fail(where + ".at.sample", "is " + std::to_string(m.sample) + ", after the take's last sample (" + std::to_string(end) + ")");
    // An absent applied is -1 and passes this test by itself.
    if (r.Ok() && m.applied > end + late)
        r.Fail(where + ".at.applied", "is " + std::to_string(m.applied) + ", after the take's last sample (" + std::to_string(end) + ")");
}

// The set-up comes before the take's end, and a list holds no more entries than a take of its
// length can: kMaxPerSecond from the set-up on, kMaxEntries in all.
void CheckSpan(Reader& r, const Json& doc, const MixFile& mix) {
    // Uses only the head's values and the lengths of the lists, so an oversized list is refused
    // before any of its entries is read.
    const double end = double(TakeEnd(mix)) / kRate;
    if (r.Ok() && mix.setUp.unscaled > end + kLateSeconds)
        r.Fail("setUp.unscaled", "is " + Seconds(mix.setUp.unscaled) + ", after the take's end (" + Seconds(end) + ")");
    // A take that ends at 60 s with the set-up at 10 s may hold 64 + (60 + 30 - 10) * 20 = 1664
    // entries in each list. The max keeps a negative span from being converted to an unsigned
    // size.
    const size_t most = std::min(kMaxEntries, kPerFrame + size_t(std::max(0.0, end + kLateSeconds - mix.setUp.unscaled) * kMaxPerSecond));
    for (const auto& [key, what] : {std::pair{"actions", "actions"}, std::pair{"sounds", "effect sounds"}}) {
        // Lists that are missing or of another type are passed over here; ReadList reports them
        // where that is a problem.
        const auto it = doc.is_object() ? doc.find(key) : doc.end();
        if (r.Ok() && it != doc.end() && it->is_array() && it->size() > most)
            r.Fail(key, std::to_string(it->size()) + " " + what + " in a take of " + Seconds(end - mix.setUp.unscaled) +
                            " from the set-up; it holds at most " + std::to_string(most) + " (" + std::to_string(kMaxPerSecond) +
                            " a second, " + std::to_string(kMaxEntries) + " in all)");
    }
}

// Entries of one frame, counted as they come (each list is in time order).
class FrameCount {
public:
    void Add(Reader& r, const StageMoment& m, const std::string& where) {
        // Counts a run of neighbours with the same frame and the same time, and starts again at 1
        // when either differs. The 64th entry of a run passes and the 65th fails.
        count = seen && frame == m.frame && unscaled == m.unscaled ? count + 1 : 1;
        seen = true;
        frame = m.frame;
        unscaled = m.unscaled;
        if (r.Ok() && count > kPerFrame)
            r.Fail(where, "is the " + std::to_string(count) + "th in frame " + std::to_string(m.frame) + "; a frame holds at most " +
                              std::to_string(kPerFrame));
    }

private:
    bool seen = false;
    int64_t frame = 0;
    double unscaled = 0;
    size_t count = 0;
};

StageAction ReadAction(Reader& r, const Json& j, const std::string& where, const MixFile& mix) {
    StageAction a;
    const std::string kind = r.Text(j, where, "kind");
    const auto k = KindNamed(kind);
    if (r.Ok() && !k) r.Fail(where + ".kind", Quoted(kind) + " is not drop, beatOff, mute, solo or reset");
    // Stops here because k is empty for an unknown kind, and reading its value below would be
    // undefined.
    if (!r.Ok()) return a;
    a.kind = *k;
    if (a.kind == StageActionKind::Drop) {
        // The beat is a place in mix.beats, so that list must be read in full before the actions.
        // With three beats, 0 to 2 are allowed.
        a.beatId = int(r.Int(j, where, "beat", 0, int64_t(mix.beats.size()) - 1));
        if (mix.beats.empty() && r.Ok()) r.Fail(where + ".beat", "names a beat, but the mix lists none");
    }
    if (a.kind != StageActionKind::Reset) a.performer = int(r.Int(j, where, "performer", 0, 1 << 16));
    if (a.kind == StageActionKind::Mute || a.kind == StageActionKind::Solo) a.on = r.Bool(j, where, "on");
    if (const Json* at = r.Member(j, where, "at")) a.at = r.Moment(*at, where + ".at");
    CheckAfterSetUp(r, mix, a.at, where);
    // Compares with the last accepted action. Equal times pass, so several actions of one frame
    // keep the order of the list.
    if (r.Ok() && !mix.actions.empty() && a.at.unscaled < mix.actions.back().at.unscaled)
        r.Fail(where + ".at.unscaled", "comes before the action listed above it");
    return a;
}

MixSound ReadSound(Reader& r, const Json& j, const std::string& where, const MixFile& mix) {
    MixSound s;
    s.clip = r.Text(j, where, "clip");
    if (r.Ok() && !SafeContentPath(s.clip))
        r.Fail(where + ".clip", Quoted(s.clip) + " is not a path inside the content folder");
    s.volume = float(r.Number(j, where, "volume", 0, 16));
    // The lower bound is above zero, so a pitch of 0 is refused along with negative ones.
    s.pitch = float(r.Number(j, where, "pitch", 1.0 / 512, 8));
    s.source = int(r.Int(j, where, "source", 0, 8));
    if (const Json* at = r.Member(j, where, "at")) s.at = r.Moment(*at, where + ".at");
    CheckAfterSetUp(r, mix, s.at, where);
    return s;
}

// Each entry of the list `key` through `read` (given the entry and its place, "key[i]"), while all is well.
template <class Read>
void ReadList(Reader& r, const Json& doc, const char* key, bool required, Read read) {
    const Json* list = r.Member(doc, "", key, required);
    if (!list) return;
    if (!list->is_array()) return r.Fail(key, "wants a list");
    // Stops after the first entry that fails, and its place, such as "actions[12]", leads the
    // message.
    for (size_t i = 0; i < list->size() && r.Ok(); ++i) read((*list)[i], std::string(key) + "[" + std::to_string(i) + "]");
}

}  // namespace

namespace {
// When the text is not valid JSON, mix is left as it was. After that point it is reset and filled
// step by step, so on false it may hold part of a file and must not be used.
bool ParseChecked(const std::string& text, const std::string& name, MixFile& mix, std::string& error) {
    error.clear();
    std::string problem;
    const std::optional<Json> parsed = engine::ParseJsonText(text, problem);
    if (!parsed) {
        error = name + ": " + problem;
        return false;
    }
    const Json& doc = *parsed;
    Reader r(problem);
    mix = MixFile{};
    ReadHead(r, doc, mix);
    // Has to follow the head, whose times it measures with, and comes before the lists so that
    // their sizes are checked first.
    CheckSpan(r, doc, mix);
    ReadList(r, doc, "beats", true, [&](const Json& j, const std::string& where) { mix.beats.push_back(ReadBeat(r, j, where)); });
    FrameCount actionsInFrame, soundsInFrame;
    ReadList(r, doc, "actions", true, [&](const Json& j, const std::string& where) {
        StageAction a = ReadAction(r, j, where, mix);
        actionsInFrame.Add(r, a.at, where);
        // Only a good action is kept, since the next one's time is compared with the last in this
        // list.
        if (r.Ok()) mix.actions.push_back(a);
    });
    ReadList(r, doc, "sounds", false, [&](const Json& j, const std::string& where) {
        MixSound s = ReadSound(r, j, where, mix);
        soundsInFrame.Add(r, s.at, where);
        mix.sounds.push_back(s);
    });
    if (!problem.empty()) {
        error = name + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace

bool ParseMixFile(const std::string& text, const std::string& name, MixFile& mix, std::string& error) {
    // Every member is checked before it is used; this is for what the library may still throw.
    try {
        // The handler for bad_alloc has to stay ahead of the general one: it derives from
        // std::exception, and the first handler that matches wins.
        return ParseChecked(text, name, mix, error);
    } catch (const std::bad_alloc&) {
        error = name + ": too large to read into memory";
    } catch (const std::exception& e) {
        error = name + ": cannot be read: " + e.what();
    }
    return false;
}

bool ReadMixFile(const std::string& path, MixFile& mix, std::string& error) {
    std::string problem;
    // Passes the cap of 64 MiB along with the path. The path also serves as the name that starts
    // each message, both here and in ParseMixFile.
    const auto text = engine::AtomicFile::Read(path, problem, kMaxFileBytes);
    if (!text) {
        error = path + ": " + problem;
        return false;
    }
    return ParseMixFile(*text, path, mix, error);
}

std::string MixBeatName(const MixBeat& beat, int version) {
    // Names a beat by what FindMixBeat searches for: the ID in version 1, with the names only as a
    // hint, and theme and name from version 2 on.
    if (version < 2) return "beat ID " + std::to_string(beat.id) + " (listed as \"" + beat.name + "\" of theme \"" + beat.theme + "\")";
    return "beat \"" + beat.name + "\" of theme \"" + beat.theme + "\"";
}

// Returns the beat's ID in the given catalogue, which may differ from the one in the mix. The
// reason in why is set only when nothing is found. Beats marked LeftOut never match, in any
// version.
std::optional<int> FindMixBeat(const BeatCatalogueData& catalogue, const MixBeat& beat, int version, std::string& why) {
    const auto& themes = catalogue.listThemeBeats;
    if (version < 2) {
        for (size_t t = 0; t < themes.size(); ++t)
            for (size_t i = 0; i < themes[t].Beats.size(); ++i)
                if (BeatId(themes, int(t), int(i)) == beat.id && !themes[t].Beats[i].LeftOut) return beat.id;
        why = "the catalogue has no beat of ID " + std::to_string(beat.id) + " any more";
        return std::nullopt;
    }
    for (size_t t = 0; t < themes.size(); ++t) {
        // The first theme of that name decides: the search ends there, found or not, and a later
        // theme with the same name is not looked at.
        if (themes[t].Name != beat.theme) continue;
        std::optional<int> found;
        for (size_t i = 0; i < themes[t].Beats.size(); ++i) {
            const BeatItemData& b = themes[t].Beats[i];
            if (b.Name != beat.name || b.LeftOut) continue;
            const int id = BeatId(themes, int(t), int(i));
            // Names may repeat within a theme, so the recorded ID breaks the tie. If the mix says
            // 12 and beats of that name now have IDs 9 and 12, the result is 12; if they have 9
            // and 14, it is 9, the first one met.
            if (id == beat.id) return id;
            if (!found) found = id;  // its ID moved: a catalogue whose beats are known by their places
        }
        if (found) return found;
        why = "the catalogue's theme \"" + beat.theme + "\" has no beat \"" + beat.name + "\" any more";
        return std::nullopt;
    }
    why = "the catalogue has no theme \"" + beat.theme + "\" any more";
    return std::nullopt;
}

}  // namespace game
