// Runs the real quiv binary with a script and reads its JSON answers.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace e2e {

struct QuivRun {
    int exitCode = -1;
    std::vector<nlohmann::json> answers;
    std::string raw;  // standard output
    std::string err;  // standard error
};

// Service settings for runs that test something other than ads: no app-open ad, interstitial, banner
// or MREC fills, so nothing covers the game; rewarded videos still fill. Written unless the data
// folder already has its own services.json.
inline void QuietServices(const std::filesystem::path& dataDir) {
    const auto file = dataDir / "services.json";
    if (std::filesystem::exists(file)) return;
    kit::WriteFile(file, R"({"mediation": {"formats": {"interstitial": {"fill": 0}, "banner": {"fill": 0},
                                                 "mrec": {"fill": 0}, "appOpen": {"fill": 0}}},
      "direct": {"formats": {"appOpen": {"fill": 0}, "interstitial": {"fill": 0}, "banner": {"fill": 0}}},
      "analytics": {}, "attribution": {}})");
}

// A data folder whose first day's bonus is already claimed, so a first launch shows the home screen bare.
inline void SkipDailyBonus(const std::filesystem::path& data) {
    std::filesystem::create_directories(data);
    kit::WriteFile(data / "prefs.json", R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0]}})");
}

// A data folder with a saved game of `coins` on level 1 and the first day's bonus claimed.
inline void SeedPrefs(const std::filesystem::path& data, int coins) {
    std::filesystem::create_directories(data);
    kit::WriteFile(data / "prefs.json",
                   R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0],"Data163920210421":["int",0],)"
                   R"("com.quiv.game.gamedata":["text","{\"Coin\":)" + std::to_string(coins) +
                       R"(,\"LevelIndex\":1,\"Levels\":[1],\"SkinIDs\":[0]}"]}})");
}

// Runs `quiv <options> --seed 1 --data-dir <dir>/data --script <dir>/script.txt`, answers parsed line by line.
// The data folder gets the quiet service settings unless it has its own.
// `options` are words without quoting, e.g. "--headless --start Sandbox"; `env`: NAME=VALUE for it.
inline QuivRun RunQuiv(const std::filesystem::path& dir, const std::string& script, std::string_view options,
                       const std::vector<std::string>& env = {}) {
    const auto file = dir / "script.txt";
    kit::WriteFile(file, script);
    QuietServices(dir / "data");
    std::vector<std::string> argv = kit::Command("quiv", options);
    for (const std::string& word : {std::string("--seed"), std::string("1"), std::string("--data-dir"),
                                    (dir / "data").string(), std::string("--script"), file.string()})
        argv.push_back(word);
    const kit::Ran ran = kit::Run(argv, {.env = env});
    QuivRun run{ran.exitCode, {}, ran.out, ran.err};
    std::istringstream lines(run.raw);
    for (std::string line; std::getline(lines, line);) run.answers.push_back(nlohmann::json::parse(line, nullptr, false));
    return run;
}

// The rect [x, y, w, h] of the object at `path` in a `tree` answer; empty when absent.
inline std::vector<float> RectOf(const nlohmann::json& tree, const std::string& path) {
    for (const auto& o : tree["objects"])
        if (o["path"] == path && o["rect"].is_array()) return o["rect"].get<std::vector<float>>();
    return {};
}

}  // namespace e2e
