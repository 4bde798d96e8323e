// Helpers for the synthesiser tests: a temporary folder, recipes written as
// text, and a quiet log that still keeps what was said.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "tools/synth/Recipe.h"

namespace synthtest {

struct TempDir {
    TempDir() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() / ("quiv-synth-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << text;
    }
    std::filesystem::path path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps the log off the terminal for as long as it lives.
struct QuietLog {
    QuietLog() { engine::Log::SetEcho(false); }
    ~QuietLog() { engine::Log::SetEcho(true); }
    engine::LogCapture capture;
};

// A theme header around the given loops (a JSON array's contents).
inline std::string Theme(const std::string& loops, double bpm = 120, int bars = 1, const std::string& extra = "") {
    std::ostringstream s;
    s << "{\"bpm\": " << bpm << ", \"key\": \"C major\", \"bars\": " << bars << extra << ", \"loops\": [" << loops << "]}";
    return s.str();
}

// A one-shot recipe header around the given sounds (a JSON array's contents).
inline std::string OneShots(const std::string& sounds, double bpm = 120) {
    std::ostringstream s;
    s << "{\"oneShot\": true, \"bpm\": " << bpm << ", \"key\": \"C major\", \"sounds\": [" << sounds << "]}";
    return s.str();
}

inline synth::ThemeRecipe MustParse(const std::string& text, const std::string& file = "test.json") {
    QuietLog quiet;
    auto theme = synth::ParseRecipe(text, file);
    if (!theme) {
        std::string lines;
        for (const auto& l : quiet.capture.Lines()) lines += l.text + "\n";
        ADD_FAILURE() << "recipe refused:\n" << lines;
        return {};
    }
    return *theme;
}

}  // namespace synthtest
