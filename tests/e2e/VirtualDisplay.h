// A virtual X display (Xvfb) for the tests that open the game's real window, and xdotool to
// drive it as a player's mouse and keys would.
#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/kit/Process.h"

namespace e2e {

// Runs xdotool against the display; true when it succeeded.
inline bool XdoTool(const std::string& display, const std::string& arguments) {
    std::vector<std::string> argv{"xdotool"};
    for (auto& w : kit::Words(arguments)) argv.push_back(std::move(w));
    return kit::Run(argv, {.input = {}, .env = {"DISPLAY=" + display}, .timeoutSeconds = 60}).exitCode == 0;
}

// Xvfb on a display it picks itself. Under a loaded machine a server has been
// seen to report its number and still refuse the first client, so the display
// counts as up only once a client has talked to it; else it is started again.
// One virtual display at a time across test processes: two servers started side
// by side have been seen sharing a display, each test then driving the other's window.
// (So the lock's name is the same for every process, on purpose.)
struct VirtualDisplay {
    std::unique_ptr<kit::Child> server;
    std::string name;
    std::string screen;  // WxH
    int lock = -1;
    explicit VirtualDisplay(std::string screen = "1280x1024") : screen(std::move(screen)) {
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
        // -displayfd 1: the server writes the display number it took on its standard output.
        server = std::make_unique<kit::Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", screen + "x24", "-nolisten", "tcp"},
            kit::Child::Options{.env = {}, .quietErrors = true});
        const auto number = server->ReadLine(30);
        if (number && !number->empty()) name = ":" + *number;
    }
    bool Answers() const {
        for (int i = 0; i < 50; ++i) {
            if (XdoTool(name, "getdisplaygeometry")) return true;
            usleep(100 * 1000);
        }
        return false;
    }
    void Stop() {
        server.reset();
        name.clear();
    }
};

}  // namespace e2e
