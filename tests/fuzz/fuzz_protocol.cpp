// The automation protocol: any input, read as the hosts read it (a bounded line
// at a time) and run against one headless game, answers each command with one
// JSON object, and the game keeps running.
//
// Kept out: the commands that write a file the input names (screenshot,
// record). Only the commands that need a frame (step, wait, tap, click, drag,
// key, pointer, ads close) run one, and an input runs at most two: a line that
// would run more is left out, so an input costs about what its commands do. The game is set up once and started afresh every few hundred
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

constexpr long long kFramesPerInput = 2;  // a tap, or two steps
constexpr long long kKeptOut = 1LL << 40;

// The frames a command line runs (the commands that need none: 0), from its words as the
// handlers read them; kKeptOut for the ones that write a file the input names.
long long FramesOf(const std::vector<std::string>& w) {
    if (w.empty()) return 0;
    const std::string& name = w[0];
    if (name == "screenshot" || name == "record") return kKeptOut;
    auto number = [&](size_t i, double fallback) {
        if (i >= w.size()) return fallback;
        char* end = nullptr;
        const double v = std::strtod(w[i].c_str(), &end);
        return end != w[i].c_str() && std::isfinite(v) ? std::fabs(v) : fallback;
    };
    auto frames = [](double v) { return v > 1e9 ? kKeptOut : (long long)std::ceil(v); };
    if (name == "step") return frames(number(1, 1));
    if (name == "wait") return frames(number(1, 0) * 60) + 1;
    if (name == "drag") return frames(number(5, 0) * 60) + 2;
    if (name == "tap" || name == "click" || name == "ads") return 2;
    if (name == "key" || name == "pointer") return 1;
    return 0;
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
    long long budget = kFramesPerInput;
    for (std::string line; reader.Next(in, line, tooLong) && lines < 16; ++lines) {
        if (tooLong) continue;
        // A frame costs more than most commands: only the lines that need one run one, within a
        // budget per input, so the fuzzer spends its time on the commands' own code.
        const long long frames = FramesOf(Words(line));
        if (frames > budget) continue;
        budget -= frames;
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
