// The game in a real window under a virtual X display: it opens, draws the Sandbox, and a real
// mouse press and release sent through the X server fires a button.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

// Xvfb on a display it picks itself; ready once it has written the number.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;
    VirtualDisplay() {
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
    ~VirtualDisplay() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(WindowTest, RealWindowDrawsTheSandboxAndARealClickFiresItsButton) {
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

}  // namespace
