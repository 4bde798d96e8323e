// Automation: the line protocol that tests, tools and scripts drive the game with.
// One command per line; exactly one JSON object answers each command:
// {"ok":true,...} or {"ok":false,"error":"..."}. docs/automation.md lists them.
// Layers beyond the core (drawing, audio, the game) add their own commands.
//
//   app::Automation a(runtime);
//   std::cout << a.Execute("step 60") << "\n";   // {"ok":true,"frame":60,"time":1.0}
#pragma once
#include <functional>
#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/Runtime.h"

namespace app {

class Automation {
public:
    // A command gets its words after the name (and the rest of the line) and fills the answer;
    // it returns an error text, or empty on success.
    struct Args {
        std::vector<std::string> words;
        std::string rest;  // the line after the command name, as typed
    };
    using Handler = std::function<std::string(const Args&, nlohmann::ordered_json& answer)>;

    // `frame` runs one frame: the headless host steps the engine; a window host also
    // polls its events, draws and presents, so commands run in real time there.
    explicit Automation(Runtime& runtime, std::function<void()> frame = {});
    void Register(std::string name, Handler handler);
    // Runs one command line and gives its one-line JSON answer. Blank lines and lines
    // starting with '#' answer nothing (empty string).
    std::string Execute(std::string_view line);
    bool QuitRequested() const { return quit; }

private:
    // The core commands, registered a family at a time.
    void RegisterCore();
    void RegisterClock();
    void RegisterInput();
    void RegisterInspect();
    void RegisterPrefs();
    void RegisterAudio();
    void ClockFields(nlohmann::ordered_json& answer) const;  // "frame" and "time", as the clock stands
    void RegisterAds();  // AdsCommand.cpp
    void Tap(engine::Vec2 at);
    std::string Drag(engine::Vec2 from, engine::Vec2 to, double seconds);

    void Frame() { frame(); }
    void Frames(long long n);
    void Seconds(double s);

    Runtime& runtime;
    std::function<void()> frame;
    std::map<std::string, Handler, std::less<>> handlers;
    bool quit = false;
};

// Reads the protocol's lines with a bound: a line over kMaxLineBytes (a script
// with no line end, /dev/zero) answers once as too long, and its rest is read
// and dropped without being kept, so memory stays flat whatever the input.
class LineReader {
public:
    static constexpr size_t kMaxLineBytes = size_t(1) << 20;
    // False at the end of the input. True with a line; or with tooLong set and
    // `line` empty as soon as a line passes the bound.
    bool Next(std::istream& in, std::string& line, bool& tooLong);
    // The answer to a line that was too long; it does not echo the line.
    static std::string TooLongAnswer();

private:
    bool skipping = false;  // in the rest of a line already answered as too long
};

// Parses a number the way the protocol does: the whole word must be a finite number.
std::optional<double> ParseNumber(std::string_view word);

}  // namespace app
