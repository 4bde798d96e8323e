// Runs the real quiv binary with a script and reads its JSON answers.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct QuivRun {
    int exitCode = -1;
    std::vector<nlohmann::json> answers;
    std::string raw;
};

// A temporary folder per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("quiv-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Runs `quiv <args> --script <script>` with `env` before it, answers parsed line by line.
inline QuivRun RunQuiv(const std::filesystem::path& dir, const std::string& script, const std::string& args,
                       const std::string& env = "") {
    const auto file = dir / "script.txt";
    std::ofstream(file) << script;
    const std::string cmd = env + " " + std::string(QUIV_BINARY_DIR) + "/quiv " + args + " --seed 1 --data-dir '" +
                            (dir / "data").string() + "' --script '" + file.string() + "' 2>" + (dir / "stderr.txt").string();
    QuivRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    char buffer[1 << 16];
    while (fgets(buffer, sizeof buffer, pipe)) run.raw += buffer;
    run.exitCode = WEXITSTATUS(pclose(pipe));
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
