// Helpers for the synthesiser tests: recipes written as text, parsed or failed.
// (Folders, files and the quiet log: tests/kit.)
#pragma once
#include <sstream>
#include <string>

#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"
#include "tools/synth/Recipe.h"

namespace synthtest {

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
    kit::QuietLog quiet;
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
