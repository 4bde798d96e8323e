// The game in a real window under a virtual X display: it opens, draws the Sandbox, and a real
// mouse press and release sent through the X server fires a button.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/QuivProcess.h"

namespace {

bool OnPath(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A child process with its standard input and output piped to us.
struct Child {
    pid_t pid = -1;
    FILE* in = nullptr;   // its stdin
    FILE* out = nullptr;  // its stdout
    static Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        int toChild[2], fromChild[2];
        Child c;
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return c;
        c.pid = fork();
        if (c.pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            for (const auto& kv : env) putenv(const_cast<char*>(kv.c_str()));
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        c.in = fdopen(toChild[1], "w");
        c.out = fdopen(fromChild[0], "r");
        return c;
    }
    nlohmann::json Ask(const std::string& line) {
        fprintf(in, "%s\n", line.c_str());
        fflush(in);
        char buffer[1 << 16];
        if (!fgets(buffer, sizeof buffer, out)) return nullptr;
        return nlohmann::json::parse(buffer, nullptr, false);
    }
    void Stop() {
        if (pid <= 0) return;
        if (in) fclose(in);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (out) fclose(out);
        pid = -1;
    }
};

// Xvfb on a display it picks itself. Under a loaded machine a server has been
// seen to report its number and still refuse the first client, so the display
// counts as up only once a client has talked to it; else it is started again.
// One virtual display at a time across test processes: two servers started side
// by side have been seen sharing a display, each test then driving the other's window.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;
    int lock = -1;
    VirtualDisplay() {
        const std::string lockPath = (std::filesystem::temp_directory_path() / "quiv-window-tests.lock").string();
        lock = open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock >= 0) flock(lock, LOCK_EX);
        for (int attempt = 0; attempt < 3 && name.empty(); ++attempt) {
            Start();
            if (!name.empty() && !Answers()) Stop();
        }
    }
    ~VirtualDisplay() {
        Stop();
        if (lock >= 0) close(lock);  // releases the lock
    }

private:
    void Start() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        char number[32] = {};
        if (read(fds[0], number, sizeof number - 1) > 0) name = ":" + std::string(number, strcspn(number, "\n"));
        close(fds[0]);
    }
    bool Answers() const {
        const std::string probe = "DISPLAY=" + name + " xdotool getdisplaygeometry >/dev/null 2>&1";
        for (int i = 0; i < 50; ++i) {
            if (std::system(probe.c_str()) == 0) return true;
            usleep(100 * 1000);
        }
        return false;
    }
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
        name.clear();
    }
};

TEST(RealWindowTest, RealWindowDrawsTheSandboxAndARealClickFiresItsButton) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    e2e::TempDir dir;
    Child quiv = Child::Spawn({std::string(QUIV_BINARY_DIR) + "/quiv", "--automation", "--start", "Sandbox", "--data-dir",
                               (dir.path / "data").string(), "--window", "540x960"},
                              {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"});
    ASSERT_GT(quiv.pid, 0);
    const auto first = quiv.Ask("step 10");
    ASSERT_TRUE(first.is_object()) << "no answer from quiv in the window";
    ASSERT_EQ(first["ok"], true);

    const std::string shot = (dir.path / "window.png").string();
    EXPECT_EQ(quiv.Ask("screenshot " + shot)["ok"], true);
    EXPECT_TRUE(std::filesystem::exists(shot));

    const auto tree = quiv.Ask("tree");
    const auto rect = e2e::RectOf(tree, "Sandbox/Press");
    ASSERT_EQ(rect.size(), 4u);
    // Window units are drawable pixels here (no scaling on a virtual display).
    const int x = int(rect[0] + rect[2] / 2), y = int(rect[1] + rect[3] / 2);
    const std::string click = "DISPLAY=" + display.name + " xdotool search --sync --name '^Quiv$' " +
                              "mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y) +
                              " mousedown 1 mouseup 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(click.c_str()), 0) << click;
    // The X server delivers the events to the window; a few real frames later the button has fired.
    int presses = 0;
    for (int i = 0; i < 30 && presses == 0; ++i) {
        quiv.Ask("step 5");
        const auto probe = quiv.Ask("inspect SandboxProbe");
        presses = probe["components"][0]["fields"]["Presses"].get<int>();
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(quiv.Ask("quit")["ok"], true);
    quiv.Stop();
}

// The loudest sample of a 32-bit float WAV file (0 when it cannot be read).
float PeakOfWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    for (size_t i = 12; i + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[i + 4], 4);
        if (std::string(&bytes[i], 4) == "data") {
            float peak = 0;
            for (size_t at = i + 8; at + 4 <= std::min(bytes.size(), i + 8 + size); at += 4) {
                float v;
                std::memcpy(&v, &bytes[at], 4);
                peak = std::max(peak, std::fabs(v));
            }
            return peak;
        }
        i += 8 + size + (size & 1);
    }
    return 0;
}

TEST(RealWindowTest, RealMouseDragOfATileOntoAPerformerIsHeardInTheRecording) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    e2e::TempDir dir;
    const std::string wav = (dir.path / "mix.wav").string();
    Child quiv = Child::Spawn({std::string(QUIV_BINARY_DIR) + "/quiv", "--automation", "--data-dir",
                               (dir.path / "data").string(), "--window", "540x960"},
                              {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"});
    ASSERT_GT(quiv.pid, 0);
    ASSERT_EQ(quiv.Ask("wait 7")["ok"], true) << "the splash runs its 6 s in real time";
    ASSERT_EQ(quiv.Ask("click Canvas/Home/Theme_0")["ok"], true);
    ASSERT_EQ(quiv.Ask("wait 1")["ok"], true);
    const auto tree = quiv.Ask("tree");
    const auto tile = e2e::RectOf(tree, "Canvas/Stage/Stage/BeatGrid/Row_1/BeatTemplate");
    const auto human = e2e::RectOf(tree, "Canvas/Stage/Stage/Themes/Theme_pop/Human_3");
    ASSERT_EQ(tile.size(), 4u) << tree.dump().substr(0, 500);
    ASSERT_EQ(human.size(), 4u);
    ASSERT_EQ(quiv.Ask("record start " + wav)["ok"], true);
    const int x1 = int(tile[0] + tile[2] / 2), y1 = int(tile[1] + tile[3] / 2);
    const int x2 = int(human[0] + human[2] / 2), y2 = int(human[1] + human[3] / 2);
    std::string drag = "DISPLAY=" + display.name + " xdotool search --sync --name '^Quiv$' mousemove --window %1 " +
                       std::to_string(x1) + " " + std::to_string(y1) + " mousedown 1";
    for (int i = 1; i <= 8; ++i)
        drag += " sleep 0.03 mousemove --window %1 " + std::to_string(x1 + (x2 - x1) * i / 8) + " " +
                std::to_string(y1 + (y2 - y1) * i / 8);
    drag += " sleep 0.05 mouseup 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(drag.c_str()), 0) << drag;
    ASSERT_EQ(quiv.Ask("wait 2")["ok"], true);
    const auto beats = quiv.Ask("inspect BeatController");
    EXPECT_EQ(beats["components"][0]["fields"]["listBeatActive"], 1) << beats.dump().substr(0, 400);
    ASSERT_EQ(quiv.Ask("record stop")["ok"], true);
    EXPECT_GT(PeakOfWav(wav), 0.02f) << "the loop is heard in the recording";
    quiv.Ask("quit");
    quiv.Stop();
}

}  // namespace
