// Command line of `quiv`: what a run is asked to do, checked before anything starts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Size {
    int w = 0, h = 0;
};

struct Date {
    int year = 0, month = 0, day = 0;
};

struct Options {
    bool headless = false;
    bool automation = false;                // a window that also takes the protocol on stdin
    bool fullscreen = false;
    bool forTesting = false;
    bool verbose = false;
    std::optional<std::string> script;      // automation commands from a file instead of stdin
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    std::optional<std::string> region;      // two letters
    std::optional<std::string> today;       // YYYY-MM-DD: the calendar's today for the run
    std::optional<uint64_t> seed;
    Size screen{1080, 1920};                // headless screen in pixels
    std::optional<std::string> record;      // master mix to a WAV file from the first frame
    std::string recordFormat = "flac";      // what the stage's Record control writes: wav, flac, ogg
    std::optional<std::string> play;        // a mix file to replay on the stage
    int audioBuffer = 512;                  // device buffer in frames: 256 in a window unless given, 512 headless
    std::optional<std::string> audio;       // "sdl" or "jack"; none: a window takes JACK when a server runs, else SDL
    Size window{540, 960};
    std::optional<std::string> font;
    std::optional<std::string> language;  // a language code instead of the stored choice and the desktop's
    std::optional<std::string> start;       // a screen set to open first (developers: "Sandbox")        // instead of the Debian Noto CJK font
};

struct ParseResult {
    std::optional<Options> options;  // none: exit with `exitCode` (help, version or an error already printed)
    int exitCode = 0;
};

// Parses argv; prints help, version or a clear error itself.
ParseResult ParseOptions(int argc, const char* const* argv);
// "2026-12-24" -> a calendar date; none when malformed or no such day.
std::optional<Date> ParseDate(const std::string& text);
// "1080x1920" -> size; none when malformed or not positive.
std::optional<Size> ParseSize(const std::string& text);

}  // namespace app
