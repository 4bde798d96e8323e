/*
 * Turns one line of text into one action on the running game and one JSON answer. Execute trims
 * the line, looks its first word up in the handler table and lets that handler fill the answer or
 * return an error text. The constructor fills the table a family at a time. Handlers that move the
 * game do so through Frame, so the host's own frame function decides what a frame includes, and
 * input is pushed before the frame that delivers it. LineReader cuts the input stream into bounded
 * lines for the hosts, and the Parse helpers check numbers before they are cast or used as loop
 * counts.
 */
#include "app/Automation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Inspect.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "game/layout/Game.h"
#include "game/content/CatalogueLoader.h"
#include "game/stage/ComboWatcher.h"

namespace app {
namespace {
using nlohmann::ordered_json;

// Splits at runs of whitespace and knows no quotes, so a path or text with spaces falls apart
// here. Handlers that take such values read Args::rest instead.
std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The result is a view into the caller's text and must not outlive it. Carriage returns count as
// space, so a line ending in "\r\n" gives the same command as one ending in "\n". The casts keep
// bytes above 127 from reaching isspace as negative values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Accepts whole numbers from 0 to 1e9 in the notation ParseNumber reads: "1e3" gives 1000, while
// "2.5" and "-1" give nothing. The upper bound is checked before the cast, so the value fits the
// integer.
std::optional<long long> ParseCount(std::string_view word) {
    auto n = ParseNumber(word);
    if (!n || *n < 0 || *n != std::floor(*n) || *n > 1e9) return std::nullopt;
    return (long long)*n;
}

ordered_json ObjectEntry(const engine::Engine& e, const engine::Object& o) {
    ordered_json j;
    j["path"] = o.Path();
    j["name"] = o.Name();
    j["tag"] = o.Tag();
    j["active"] = o.ActiveInHierarchy();
    // The rect is [x, y, w, h]. An object without a place on screen still gets the key, with null,
    // so each entry has the same shape.
    if (auto r = e.ScreenRectOf(o)) j["rect"] = {r->x, r->y, r->w, r->h};
    else j["rect"] = nullptr;
    ordered_json comps = ordered_json::array();
    for (auto& c : o.Components()) comps.push_back(std::string(c->TypeName()));
    j["components"] = comps;
    return j;
}
}  // namespace

std::optional<double> ParseNumber(std::string_view word) {
    if (word.empty() || word.size() > 64) return std::nullopt;
    std::string s(word);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The parse has to end at the last byte: "12abc" stops after two characters and is refused.
    // strtod also reads "inf" and "nan", and turns "1e999" into infinity; the finite test refuses
    // all three, so callers can compare ranges without a NaN slipping through.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {
// A screen position: a number a float holds with room to spare (1e300 would become infinity).
std::optional<double> ParsePixel(std::string_view word) {
    auto v = ParseNumber(word);
    if (v && std::fabs(*v) > 1e6) return std::nullopt;
    return v;
}
}  // namespace

// The default frame function and the registered handlers capture this object's address, so the
// Automation has to stay where it was built for as long as commands may run.
Automation::Automation(Runtime& r, std::function<void()> f) : runtime(r), frame(std::move(f)) {
    if (!frame) frame = [this] { runtime.Engine().Step(); };
    RegisterCore();
    RegisterAds();
}

// The quit request is checked before each frame, so a long step ends early once the game asks to
// quit. The command then still answers ok, and its "frame" field shows how far the run got.
void Automation::Frames(long long n) {
    for (long long i = 0; i < n && !runtime.Engine().QuitRequested(); ++i) Frame();
}

void Automation::Seconds(double s) {
    auto& clock = runtime.Engine().GetClock();
    if (clock.Virtual()) {
        // Rounds up to whole frames: at 60 frames a second, 0.51 s is 30.6 and runs 31. The small
        // subtraction absorbs floating-point noise, so a product of 30.0000000001 runs 30 frames
        // and not 31.
        Frames((long long)std::ceil(s * clock.TargetFrameRate() - 1e-9));
        return;
    }
    // Real time: run frames until the clock has moved on by s.
    const double until = clock.UnscaledTime() + s;
    while (clock.UnscaledTime() < until && !runtime.Engine().QuitRequested()) Frame();
}

// Works on the stream buffer directly, byte by byte, because std::getline would keep growing the
// string until a line end came. The stream's own functions are bypassed, so the end of input has
// to be recorded here with setstate.
bool LineReader::Next(std::istream& in, std::string& line, bool& tooLong) {
    tooLong = false;
    line.clear();
    std::streambuf* buf = in.rdbuf();
    // A last line without a line end is returned as true with eofbit set. The following call finds
    // the stream no longer good and reports the end here.
    if (!buf || !in.good()) return false;
    using Traits = std::streambuf::traits_type;
    // The rest of an overlong line is dropped at the start of the next call, not in the one that
    // found it. The caller can therefore answer at once, even if the line never ends.
    if (skipping) {
        for (int c = buf->sbumpc(); c != '\n'; c = buf->sbumpc())
            if (c == Traits::eof()) {
                in.setstate(std::ios::eofbit);
                return false;
            }
        skipping = false;
    }
    for (;;) {
        const int c = buf->sbumpc();
        if (c == Traits::eof()) {
            in.setstate(std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n') return true;
        // Tested only when another byte arrives that is not a line end, so a line of exactly
        // kMaxLineBytes is still accepted. Shrinking asks for the megabyte back, as clear alone
        // keeps the capacity.
        if (line.size() == kMaxLineBytes) {
            skipping = true;
            tooLong = true;
            line.clear();
            line.shrink_to_fit();
            return true;
        }
        line.push_back(char(c));
    }
}

std::string LineReader::TooLongAnswer() {
    return R"({"ok":false,"error":"line too long (over 1 MiB); ignored"})";
}

// A name registered twice keeps the later handler.
void Automation::Register(std::string name, Handler handler) { handlers[std::move(name)] = std::move(handler); }

std::string Automation::Execute(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') return {};
    const size_t space = line.find_first_of(" \t");
    const std::string name(line.substr(0, space));
    Args args;
    // The rest keeps its inner spacing as typed, while words loses it. Both are empty when the
    // command has no arguments, so handlers must check the word count before indexing.
    args.rest = space == std::string_view::npos ? std::string() : std::string(Trim(line.substr(space)));
    args.words = SplitWords(args.rest);
    ordered_json answer;
    answer["ok"] = true;
    auto it = handlers.find(name);
    std::string error;
    if (it == handlers.end()) error = "unknown command \"" + name + "\"";
    else error = it->second(args, answer);
    if (!error.empty()) {
        // Starts a new object, so fields a handler had already filled do not appear beside an
        // error.
        answer = ordered_json::object();
        answer["ok"] = false;
        answer["error"] = error;
    }
    // An indent of -1 keeps the JSON on one line, as the protocol needs. Keys, paths or log texts
    // may hold bytes that are not UTF-8; the replace handler writes the replacement character for
    // them, where the default would throw.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Press and release go into separate frames, so the game sees the pointer held for one whole
// frame. A tap therefore costs two frames.
void Automation::Tap(engine::Vec2 at) {
    auto& e = runtime.Engine();
    e.GetInput().PushPointer(engine::PointerAction::Down, at);
    Frame();
    e.GetInput().PushPointer(engine::PointerAction::Up, at);
    Frame();
}

// Presses, moves in equal steps with one frame each, then releases at the end point. With 0.3 s at
// 60 frames a second that is 18 moves, and 20 frames with the press and the release.
std::string Automation::Drag(engine::Vec2 from, engine::Vec2 to, double seconds) {
    auto& e = runtime.Engine();
    // At least one move is made, so a drag of 0 seconds still travels to its end point and the
    // division below never has a zero divisor.
    const long long frames = std::max(1LL, (long long)std::llround(seconds * e.GetClock().TargetFrameRate()));
    e.GetInput().PushPointer(engine::PointerAction::Down, from);
    Frame();
    for (long long i = 1; i <= frames; ++i) {
        const float t = float(i) / float(frames);
        e.GetInput().PushPointer(engine::PointerAction::Move, {engine::Lerp(from.x, to.x, t), engine::Lerp(from.y, to.y, t)});
        Frame();
    }
    e.GetInput().PushPointer(engine::PointerAction::Up, to);
    Frame();
    return {};
}

void Automation::ClockFields(ordered_json& a) const {
    a["frame"] = runtime.Engine().GetClock().FrameCount();
    a["time"] = runtime.Engine().GetClock().Time();
}

void Automation::RegisterCore() {
    RegisterClock();
    RegisterInput();
    RegisterInspect();
    RegisterPrefs();
    RegisterAudio();
}

// The clock: frames, seconds, and the end of the run.
void Automation::RegisterClock() {
    Register("step", [this](const Args& args, ordered_json& a) -> std::string {
        long long n = 1;
        if (!args.words.empty()) {
            auto c = ParseCount(args.words[0]);
            if (!c) return "step wants a whole number of frames, not \"" + args.words[0] + "\"";
            n = *c;
        }
        Frames(n);
        ClockFields(a);
        return {};
    });

    Register("wait", [this](const Args& args, ordered_json& a) -> std::string {
        auto s = args.words.empty() ? std::nullopt : ParseNumber(args.words[0]);
        if (!s || *s < 0 || *s > 1e6) return "wait wants a number of seconds, like \"wait 1.5\"";
        Seconds(*s);
        ClockFields(a);
        return {};
    });

    // Shuts the runtime down at once and sets the flag that ends the host's loop. The answer is
    // still written after that, and the headless hosts call Shutdown again once their loop is
    // over.
    Register("quit", [this](const Args&, ordered_json&) -> std::string {
        quit = true;
        runtime.Shutdown();
        return {};
    });
}

// Input as a player gives it: pointer samples, taps, drags, clicks on an object, keys.
void Automation::RegisterInput() {
    Register("pointer", [this](const Args& args, ordered_json& a) -> std::string {
        static const std::map<std::string, engine::PointerAction, std::less<>> actions{
            {"down", engine::PointerAction::Down}, {"move", engine::PointerAction::Move}, {"up", engine::PointerAction::Up}};
        if (args.words.size() != 3 || !actions.count(args.words[0])) return "pointer wants down|move|up X Y";
        auto x = ParsePixel(args.words[1]), y = ParsePixel(args.words[2]);
        if (!x || !y) return "pointer wants X and Y in screen pixels (at most 1e6 either way)";
        runtime.Engine().GetInput().PushPointer(actions.find(args.words[0])->second, {float(*x), float(*y)});
        Frame();  // delivered in the next frame
        ClockFields(a);
        return {};
    });

    Register("tap", [this](const Args& args, ordered_json& a) -> std::string {
        // A wrong number of words becomes an empty value here, so one error text covers both a
        // missing and a malformed coordinate.
        auto x = args.words.size() == 2 ? ParsePixel(args.words[0]) : std::nullopt;
        auto y = args.words.size() == 2 ? ParsePixel(args.words[1]) : std::nullopt;
        if (!x || !y) return "tap wants X Y in screen pixels (at most 1e6 either way)";
        Tap({float(*x), float(*y)});
        ClockFields(a);
        return {};
    });

    Register("drag", [this](const Args& args, ordered_json& a) -> std::string {
        if (args.words.size() != 4 && args.words.size() != 5) return "drag wants X1 Y1 X2 Y2 [SECONDS]";
        // The fifth slot holds the default duration of 0.3 s, which stays when only four words are
        // given. It is parsed as a plain number because the pixel bound does not apply to seconds;
        // its own range is checked after the loop.
        double v[5] = {0, 0, 0, 0, 0.3};
        for (size_t i = 0; i < args.words.size(); ++i) {
            auto n = i < 4 ? ParsePixel(args.words[i]) : ParseNumber(args.words[i]);
            if (!n) return "drag wants screen pixels (at most 1e6 either way) and seconds, not \"" + args.words[i] + "\"";
            v[i] = *n;
        }
        if (v[4] < 0 || v[4] > 600) return "drag wants a duration from 0 to 600 seconds";
        std::string error = Drag({float(v[0]), float(v[1])}, {float(v[2]), float(v[3])}, v[4]);
        ClockFields(a);
        return error;
    });

    Register("click", [this](const Args& args, ordered_json& a) -> std::string {
        if (args.rest.empty()) return "click wants the path of an object";
        auto& e = runtime.Engine();
        // The path is taken from the rest of the line, so object names may contain spaces. The
        // target is not used after the tap, whose two frames may change the object tree.
        engine::Object* target = e.FindByPath(args.rest);
        if (!target) return "no object at \"" + args.rest + "\"";
        auto rect = e.ScreenRectOf(*target);
        if (!rect) return "\"" + args.rest + "\" has no place on screen";
        Tap(rect->Center());
        a["at"] = {rect->Center().x, rect->Center().y};
        ClockFields(a);
        return {};
    });

    Register("key", [this](const Args& args, ordered_json& a) -> std::string {
        if (args.words.size() != 1) return "key wants one key name, like \"key escape\"";
        std::string name = args.words[0];
        // Key names are matched in lower case, so "key Escape" and "key escape" push the same key.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        runtime.Engine().GetInput().PushKey(name);
        Frame();
        ClockFields(a);
        return {};
    });
}

// What the run holds: the object tree, the fields of components, the log, the catalogue.
void Automation::RegisterInspect() {
    Register("tree", [this](const Args&, ordered_json& a) -> std::string {
        ordered_json list = ordered_json::array();
        auto& e = runtime.Engine();
        e.VisitAll([&](engine::Object& o) {
            // Objects already marked for destruction are left out, though the visit still passes
            // them.
            if (!o.IsPendingDestroy()) list.push_back(ObjectEntry(e, o));
            return true;
        });
        a["objects"] = list;
        return {};
    });

    Register("inspect", [this](const Args& args, ordered_json& a) -> std::string {
        if (args.words.size() != 1) return "inspect wants one component type name, like \"inspect BeatController\"";
        ordered_json list = ordered_json::array();
        runtime.Engine().VisitAll([&](engine::Object& o) {
            for (auto& c : o.Components()) {
                // The type name must match exactly. An object with several matching components
                // gives one entry for each, and a name that matches nothing gives an empty list
                // with ok true, not an error.
                if (c->TypeName() != args.words[0] || !c->IsAlive()) continue;
                engine::Fields fields;
                c->ListFields(fields);
                ordered_json entry;
                entry["path"] = o.Path();
                entry["active"] = c->IsActiveAndEnabled();
                entry["fields"] = std::move(fields.Json());
                list.push_back(std::move(entry));
            }
            return true;
        });
        a["components"] = list;
        return {};
    });

    Register("log", [](const Args& args, ordered_json& a) -> std::string {
        long long n = 20;
        if (!args.words.empty()) {
            auto c = ParseCount(args.words[0]);
            if (!c) return "log wants a whole number of lines";
            n = *c;
        }
        ordered_json lines = ordered_json::array();
        for (auto& l : engine::Log::Last(size_t(n))) lines.push_back({{"level", engine::Log::LevelName(l.level)}, {"text", l.text}});
        a["lines"] = lines;
        return {};
    });

    // The process's memory as the kernel counts it: resident now and at its peak.
    Register("memory", [](const Args&, ordered_json& a) -> std::string {
        std::ifstream status("/proc/self/status");
        if (!status) return "the process's memory is not readable here (no /proc/self/status)";
        for (std::string line; std::getline(status, line);) {
            std::istringstream words(line);
            std::string key;
            long long kib = 0;
            // Wants a key followed by a number, as in "VmRSS: 51200 kB", which gives 51200. Lines
            // with text in second place, such as the process name, fail the extraction and are
            // skipped.
            if (!(words >> key >> kib)) continue;
            if (key == "VmRSS:") a["residentKiB"] = kib;
            else if (key == "VmHWM:") a["peakKiB"] = kib;
        }
        return {};
    });

    Register("catalogue", [](const Args&, ordered_json& a) -> std::string {
        ordered_json j = game::CatalogueToJson(*game::CurrentCatalogue());
        // Takes the inner list when the catalogue comes wrapped in an object, else the whole
        // value, so the answer has "themes" at the same place either way.
        a["themes"] = j.is_object() && j.contains("themes") ? j["themes"] : j;
        // Whether the player has found each combo is the saved game's.
        for (auto& theme : a["themes"])
            for (auto& combo : theme["combos"])
                combo["found"] = game::ComboWatcher::IsFound(theme["name"].get<std::string>(), combo["name"].get<std::string>());
        return {};
    });
}

// The preference store: read, set and save.
void Automation::RegisterPrefs() {
    Register("prefs", [](const Args& args, ordered_json& a) -> std::string {
        auto& prefs = engine::Prefs();
        if (args.words.empty()) {
            a["prefs"] = prefs.ToJson();
            return {};
        }
        if (args.words[0] == "save") {
            // A failed save is an error only while changes remain unsaved; with nothing left to
            // write the command answers ok.
            if (!prefs.Save() && prefs.IsDirty()) return "the preference store could not be written (see the log)";
            return {};
        }
        // Three words are enough, so "prefs set KEY string" stores an empty text. For int and
        // float the empty value is refused by ParseNumber.
        if (args.words[0] != "set" || args.words.size() < 3) return "prefs wants nothing, \"save\", or \"set KEY int|float|string VALUE\"";
        const std::string& key = args.words[1];
        const std::string& type = args.words[2];
        // The value is the rest of the line after the type, so texts may hold spaces.
        const size_t at = args.rest.find(type, args.rest.find(key) + key.size());
        const std::string value(Trim(std::string_view(args.rest).substr(at + type.size())));
        // The store keeps UTF-8 only; refused here so the answer does not say ok for a value never stored.
        if (!engine::PrefStore::IsUtf8(key)) return "the key is not UTF-8 text; nothing stored";
        if (type == "int") {
            auto n = ParseNumber(value);
            if (!n || *n != std::floor(*n)) return "not a whole number: \"" + value + "\"";
            // Checked while still a double, because converting a value outside the range of int is
            // undefined.
            if (*n < double(std::numeric_limits<int>::min()) || *n > double(std::numeric_limits<int>::max()))
                return "out of the int range (-2147483648 to 2147483647): \"" + value + "\"";
            prefs.SetInt(key, int(*n));
        } else if (type == "float") {
            auto n = ParseNumber(value);
            if (!n) return "not a number: \"" + value + "\"";
            if (std::fabs(*n) > double(std::numeric_limits<float>::max()))
                return "too large for a float (at most about 3.4e38): \"" + value + "\"";
            prefs.SetFloat(key, float(*n));
        } else if (type == "string") {
            if (!engine::PrefStore::IsUtf8(value)) return "the text is not UTF-8; nothing stored";
            prefs.SetString(key, value);
        } else {
            return "prefs set wants the type int, float or string, not \"" + type + "\"";
        }
        return {};
    });
}

// The mix: its counters, and recording it to a file.
void Automation::RegisterAudio() {
    Register("audio", [this](const Args&, ordered_json& a) -> std::string {
        const engine::AudioStats st = runtime.Audio().Stats();
        a["device"] = engine::AudioSystem::DeviceName(runtime.Audio().Device());
        a["output"] = runtime.Audio().OutputName();
        a["bufferFrames"] = runtime.Audio().BufferFrames();
        // A negative offset is not reported, so a reader has to expect this field to be absent.
        if (st.deviceFrameOffset >= 0) a["deviceFrameOffset"] = st.deviceFrameOffset;
        a["rate"] = st.rate;
        a["latencyFrames"] = st.latencyFrames;
        a["framesRendered"] = st.framesRendered;
        a["voices"] = st.voices;
        a["lateStarts"] = st.lateStarts;
        a["heardDelayFrames"] = st.heardDelayFrames;
        return {};
    });

    Register("record", [this](const Args& args, ordered_json& a) -> std::string {
        auto& audio = runtime.Audio();
        if (args.words.size() == 1 && args.words[0] == "stop") {
            // The normal and the raw recording run independently, and both may be on at once. One
            // "stop" ends whichever are running.
            if (!audio.IsRecording() && !audio.IsRawRecording()) return "no recording is running";
            audio.StopRecording();
            audio.StopRawRecording();
            return {};
        }
        const bool raw = !args.words.empty() && args.words[0] == "raw";
        if (args.words.size() < 2 || (args.words[0] != "start" && !raw))
            return "record wants \"start FILE.wav\", \"raw FILE.wav\" or \"stop\"";
        const std::string word = raw ? "raw" : "start";
        // The path is everything after the first word, so file names may contain spaces: "start my
        // mix.wav" records to "my mix.wav".
        const std::string path(Trim(std::string_view(args.rest).substr(args.rest.find(word) + word.size())));
        // Only a recording of the same kind stands in the way; a raw one can start while a normal
        // one runs, and the reverse.
        if (raw ? audio.IsRawRecording() : audio.IsRecording())
            return std::string("a") + (raw ? " raw" : "") + " recording is already running; stop it first";
        if (!(raw ? audio.StartRawRecording(path) : audio.StartRecording(path))) return "cannot write " + path;
        a["firstFrame"] = raw ? audio.RawRecordingFirstFrame() : audio.RecordingFirstFrame();
        return {};
    });
}

}  // namespace app
