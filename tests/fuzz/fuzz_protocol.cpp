// The automation protocol: any input, read as the hosts read it (a bounded line
// at a time) and run against one headless game, answers each command with one
// JSON object, and the game keeps running.
//
// Kept out: the commands that write a file the input names (screenshot,
// record), and clock steps beyond a few frames, which would only make an
// input slow. The game is set up once and started afresh every few hundred
// inputs, so its state varies as a player's would. (It is never torn down at
// exit: the process's services go first.)
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "tests/fuzz/FuzzKit.h"

namespace {

struct Game {
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
    int inputs = 0;

    void Start() {
        automation.reset();
        runtime.reset();
        app::Options options;
        options.headless = true;
        options.dataDir = fuzz::Scratch() + "/data";
        options.seed = 7;
        options.today = "2026-12-24";
        options.region = "US";
        fuzz::Clear(*options.dataDir);
        runtime = std::make_unique<app::Runtime>(options);
        QUIV_FUZZ_CHECK(runtime->Refusal().empty(), "the scratch data folder is ours");
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->OpenFirstScreenSet();
        inputs = 0;
    }
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool Slow(const std::vector<std::string>& w) {
    if (w.empty()) return false;
    const std::string& name = w[0];
    if (name == "screenshot" || name == "record") return true;
    if (name != "step" && name != "wait" && name != "drag") return false;
    for (size_t i = 1; i < w.size(); ++i) {
        // drag: four coordinates (the screen and well past it), then seconds
        const double bound = name == "step" ? 10 : name == "wait" ? 0.2 : i <= 4 ? 5000 : 0.5;
        char* end = nullptr;
        const double v = std::strtod(w[i].c_str(), &end);
        if (end != w[i].c_str() && !(std::fabs(v) <= bound)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static Game& game = *new Game;
    if (!game.runtime || ++game.inputs > 300) game.Start();
    std::istringstream in(std::string(fuzz::Text(data, size)));
    app::LineReader reader;
    bool tooLong = false;
    int lines = 0;
    for (std::string line; reader.Next(in, line, tooLong) && lines < 16; ++lines) {
        if (tooLong) continue;
        if (Slow(Words(line))) continue;
        const std::string answer = game.automation->Execute(line);
        if (answer.empty()) continue;
        QUIV_FUZZ_CHECK(answer.find('\n') == std::string::npos, "one line per answer");
        const auto j = nlohmann::json::parse(answer, nullptr, false);
        QUIV_FUZZ_CHECK(j.is_object() && j.contains("ok") && j["ok"].is_boolean(), "a JSON object with ok");
        QUIV_FUZZ_CHECK(j["ok"] || (j.contains("error") && j["error"].is_string()), "a refusal says why");
        if (game.automation->QuitRequested() || game.runtime->Engine().QuitRequested()) {
            game.Start();
            break;
        }
    }
    return 0;
}
