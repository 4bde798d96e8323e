// SIGTERM, SIGINT and SIGHUP sent to the real game (a service manager, Ctrl+C, a logout) end it
// as `quit` does, headless and in a window: the settings switches are saved, a take in progress is
// closed with its mix file, and the data folder is free for the next run.
#include <sndfile.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/QuivProcess.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/kit/Until.h"

namespace {
namespace fs = std::filesystem;

struct Signal {
    int number;
    const char* name;
};
const Signal kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

std::vector<fs::path> Files(const fs::path& folder, const std::string& ext) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(folder, ec))
        if (f.path().extension() == ext) out.push_back(f.path());
    return out;
}

// Turns the music off in the settings, opens the first stage and starts a take with the Record
// control; then sends `signal` while the game waits for its next command.
void SignalDuringATake(const Signal& signal, const std::string& display) {
    SCOPED_TRACE(std::string(signal.name) + (display.empty() ? ", headless" : ", in a window"));
    kit::TempDir dir{"signals"};
    fs::create_directories(dir / "config");
    kit::WriteFile(dir / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"" + (dir / "Music").string() + "\"\n");
    e2e::QuietServices(dir / "data");
    e2e::SkipDailyBonus(dir / "data");
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + (dir / "config").string(), "HOME=" + dir.File("home")};
    std::string args = "--seed 1 --data-dir " + (dir / "data").string();
    if (display.empty()) {
        args += " --headless";
    } else {
        args += " --automation --window 540x960";
        // A library SDL loads and unloads in a window keeps a block to exit that a sanitizer build
        // cannot even name (no module of ours): leak checks are off for the window run, as in test_window.
        env.insert(env.end(), {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                               "ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1"});
    }
    kit::Child quiv(kit::Command("quiv", args), {.env = env});
    ASSERT_TRUE(quiv.Started());
    auto shown = [&](const std::string& path) { return e2e::RectOf(quiv.Ask("tree"), path).size() == 4; };
    auto ok = [&](const std::string& command) { ASSERT_EQ(quiv.Ask(command)["ok"], true) << command; };
    ok("wait 7");  // the splash
    // In a window the home screen may still be coming in, and then the box: click until each answers.
    auto opened = [&] { return quiv.Ask("inspect UISettings")["components"][0]["fields"]["alpha"] == 1.0; };
    ASSERT_TRUE(kit::StepUntil(opened, [&] {
        quiv.Ask("click Canvas/Home/Settings");
        quiv.Ask("wait 0.5");
    }, 20)) << "the settings did not open";
    auto musicOff = [&] { return quiv.Ask("inspect UISettings")["components"][0]["fields"]["music"] == false; };
    ASSERT_TRUE(kit::StepUntil(musicOff, [&] {
        quiv.Ask("click Canvas/Settings/Box/Music");
        quiv.Ask("wait 0.3");
    }, 10)) << "the music switch did not go off";
    ok("click Canvas/Settings/Box/Close");
    ok("wait 0.5");
    ok("click Canvas/Home/Theme_0");
    ASSERT_TRUE(kit::StepUntil([&] { return shown("Canvas/Stage/Stage/Record"); }, [&] { quiv.Ask("wait 0.5"); }, 20));
    // The level's opening cover may still be fading out: press until the take runs.
    auto recording = [&] { return quiv.Ask("inspect MixRecorder")["components"][0]["fields"]["recording"] == true; };
    ASSERT_TRUE(kit::StepUntil(recording, [&] {
        quiv.Ask("click Canvas/Stage/Stage/Record");
        quiv.Ask("wait 0.5");
    }, 10)) << "no take started";
    ok("wait 1.5");

    ASSERT_TRUE(quiv.Signal(signal.number));
    const std::optional<int> code = quiv.WaitExit(60);
    ASSERT_TRUE(code) << "it did not end by itself";
    EXPECT_EQ(*code, 0);

    const auto prefs = nlohmann::json::parse(kit::ReadFile(dir / "data" / "prefs.json"), nullptr, false);
    EXPECT_EQ(prefs["values"]["IsBgmOn"], nlohmann::json::array({"int", 0})) << prefs.dump().substr(0, 400);
    const auto takes = Files(dir / "Music" / "Quiv", ".flac"), mixes = Files(dir / "Music" / "Quiv", ".quivmix");
    ASSERT_EQ(takes.size(), 1u);
    ASSERT_EQ(mixes.size(), 1u) << "the take's mix file";
    const auto mix = nlohmann::json::parse(kit::ReadFile(mixes[0]), nullptr, false);
    SF_INFO info{};
    SNDFILE* f = sf_open(takes[0].c_str(), SFM_READ, &info);
    ASSERT_TRUE(f) << takes[0];
    sf_close(f);
    EXPECT_GT(info.frames, 48000);
    EXPECT_EQ(mix["recording"]["frames"], info.frames) << "the take is closed, all of it in the file";

    // The folder is free: the next run on it starts.
    const kit::Ran next = kit::Run(kit::Command("quiv", "--headless --data-dir " + (dir / "data").string()),
                                   {.input = "quit\n", .env = env});
    EXPECT_EQ(next.exitCode, 0) << next.err;
}

TEST(StopSignalTest, EachStopSignalEndsAHeadlessRunAsQuitDoes) {
    for (const Signal& s : kSignals) SignalDuringATake(s, "");
}

// In a window the same flag ends the same loop for all three; SIGHUP is the one nothing took there before
// (SDL turned the other two into a window close). One run: window runs take the display one at a time.
TEST(StopSignalTest, AHangUpEndsAWindowRunAsQuitDoes) {
    if (!kit::OnPath("Xvfb") || !kit::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    e2e::VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    SignalDuringATake(kSignals[2], display.name);
}

}  // namespace
