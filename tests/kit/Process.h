// Programs run as processes: the ones this build made (quiv, quiv-author) and
// the helpers of a virtual display (Xvfb, xdotool).
//
// No shell comes between: each argument reaches the program as given. Every
// wait has a deadline: a program that hangs is killed and the test fails naming
// it, instead of holding the suite until the CTest timeout.
//
//   kit::Ran r = kit::Run(kit::Command("quiv-author", "check --catalogue " + file));
//   EXPECT_EQ(r.exitCode, 1);  EXPECT_NE(r.err.find("..."), std::string::npos);
//
//   kit::Child quiv({kit::Program("quiv"), "--automation"}, {.env = {"DISPLAY=:5"}});
//   nlohmann::json answer = quiv.Ask("step 10");
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The path of a program of this build, e.g. Program("quiv").
std::string Program(std::string_view name);
// The words of a text split at white space (no quoting: tests pass paths without spaces).
std::vector<std::string> Words(std::string_view text);
// A program of this build and its arguments, given as one text of words.
std::vector<std::string> Command(std::string_view program, std::string_view arguments = {});
// Whether a tool is found on PATH.
bool OnPath(std::string_view tool);

struct RunOptions {
    std::string input;                // its standard input, then end of file
    std::vector<std::string> env;     // NAME=VALUE added to (or replacing in) ours
    double timeoutSeconds = 240;      // then it is killed and the test fails
    // A full disk without one: no file the program writes grows past this many bytes (its writes
    // fail with EFBIG there, as they fail with ENOSPC on a full disk). 0: no limit.
    long long fileSizeLimit = 0;
};

struct Ran {
    int exitCode = -1;  // -1 when it did not exit by itself (killed, or not started)
    bool timedOut = false;
    std::string out, err;
};

// Runs the program to its end and gives what it wrote on both outputs.
Ran Run(const std::vector<std::string>& argv, const RunOptions& options = {});

// A program kept running and spoken to a line at a time.
class Child {
public:
    struct Options {
        std::vector<std::string> env;  // NAME=VALUE added to (or replacing in) ours
        bool quietErrors = false;      // its standard error to /dev/null rather than ours
    };
    explicit Child(const std::vector<std::string>& argv);
    Child(const std::vector<std::string>& argv, const Options& options);
    ~Child();  // stops it
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid > 0; }
    // The next line it writes (without the newline); nothing when none came in time or it ended.
    std::optional<std::string> ReadLine(double timeoutSeconds = 60);
    // Sends a line and parses the one line that answers it (null when none came in time).
    nlohmann::json Ask(std::string_view line, double timeoutSeconds = 60);
    // Sends it a signal, its input left open.
    bool Signal(int signal);
    // Waits for it to end by itself and reaps it: its exit code; nothing when it did not end in time
    // (it is then left running for Stop) or was killed by a signal.
    std::optional<int> WaitExit(double timeoutSeconds = 60);
    // Ends it (SIGTERM, then SIGKILL when it does not go within a few seconds) and reaps it.
    void Stop();

private:
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string buffered;
};

}  // namespace kit
