/*
 * Starts programs with fork and exec and talks to them over pipes. Run and Child both go through
 * Spawn: Run feeds the input and drains both outputs in one poll loop, then reaps the program,
 * while Child keeps its pipe ends open between calls, so that Ask can write a line and ReadLine
 * can take the answer out of a buffer kept from call to call. The pipes are made close-on-exec: a
 * program started meanwhile inherits no copy that would hold back another's end of file. A
 * descriptor or pid of -1 means there is none, and the clean-up paths rely on it.
 */
#include "tests/kit/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <sstream>

extern char** environ;

namespace kit {
namespace {
using Clock = std::chrono::steady_clock;

// For failure messages only: the words are joined by single spaces, so an argument that itself
// holds a space looks like two.
std::string Describe(const std::vector<std::string>& argv) {
    std::string s;
    for (const auto& a : argv) s += (s.empty() ? "" : " ") + a;
    return s;
}

// Ours, with `extra` (NAME=VALUE) added or replacing the same name.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    // Without an equals sign find gives npos and the whole text counts as the name; "A=1=2" has
    // the name A.
    auto nameOf = [](const std::string& kv) { return kv.substr(0, kv.find('=')); };
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        bool replaced = false;
        // Whole names are compared: DISPLAY=:5 in extra drops our DISPLAY=:0 but leaves DISPLAY_X
        // alone.
        for (const auto& x : extra) replaced = replaced || nameOf(x) == nameOf(kv);
        if (!replaced) env.push_back(kv);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers lead into the strings of `words`, which must therefore outlive them unchanged. The
// null at the end is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> p;
    for (auto& w : words) p.push_back(w.data());
    p.push_back(nullptr);
    return p;
}

// Starts argv with its standard input, output and error on the given descriptors
// (-1: /dev/null). Everything the child needs is made before the fork.
pid_t Spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv, int in, int out, int err,
            long long fileSizeLimit = 0) {
    // The same answer as a failed fork, so callers have one case to handle; further down args[0]
    // would be null.
    if (argv.empty()) return -1;
    // Built before the fork because another thread may hold the heap's lock at that moment, and
    // the child has no such thread to release it. It is a named local since envp points into it.
    std::vector<std::string> env = Environment(extraEnv);
    std::vector<char*> args = Pointers(argv), envp = Pointers(env);
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = ::fork();
    // If exec fails the child leaves with 127, so a positive pid does not prove that the program
    // ran. _exit skips the exit handlers and unflushed streams copied from the tests.
    if (pid == 0) {
        const int fds[3] = {in, out, err};
        // When err is 2 already, dup2(2, 2) changes nothing and the program shares our standard
        // error.
        for (int i = 0; i < 3; ++i) ::dup2(fds[i] >= 0 ? fds[i] : devnull, i);  // dup2 clears close-on-exec
        ::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored in the program
        if (fileSizeLimit > 0) {
            // Soft and hard limit are the same, so an ordinary program cannot raise it again. Set
            // in the child, it leaves the tests' own writes alone.
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);  // ignored, it stays so in the program: its writes fail instead
        }
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    if (devnull >= 0) ::close(devnull);
    return pid;
}

// A program that ends before reading all we send must fail that write, not end the tests.
const bool kPipeSignalIgnored = [] {
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}();

// exit(3) gives 3; an end by a signal gives -1, which no exit code can be, as those run from 0 to
// 255.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Negative once the deadline has passed. The clock is steady, so setting the system time neither
// shortens nor stretches a wait.
double SecondsLeft(Clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}
}  // namespace

std::string Program(std::string_view name) { return std::string(QUIV_BINARY_DIR) + "/" + std::string(name); }

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The first word is a path with a slash in it, so exec takes that very file and does not search
// PATH.
std::vector<std::string> Command(std::string_view program, std::string_view arguments) {
    std::vector<std::string> argv{Program(program)};
    for (auto& w : Words(arguments)) argv.push_back(std::move(w));
    return argv;
}

bool OnPath(std::string_view tool) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest = path;
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        // For the last folder colon is npos, and substr then takes all that is left.
        const std::string dir(rest.substr(0, colon));
        // An empty entry, as in "/bin::/usr/bin", is passed over; a shell would take it for the
        // current folder.
        if (!dir.empty() && ::access((dir + "/" + std::string(tool)).c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

Ran Run(const std::vector<std::string>& argv, const RunOptions& options) {
    Ran ran;
    // A pipe2 that fails leaves its array alone, so the -1 values tell the clean-up which ends
    // were never made.
    int toChild[2] = {-1, -1}, fromOut[2] = {-1, -1}, fromErr[2] = {-1, -1};
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromOut, O_CLOEXEC) != 0 || ::pipe2(fromErr, O_CLOEXEC) != 0) {
        // Saved first, since close may overwrite errno before the message is made.
        const int error = errno;
        for (int fd : {toChild[0], toChild[1], fromOut[0], fromOut[1], fromErr[0], fromErr[1]})
            if (fd >= 0) ::close(fd);
        ADD_FAILURE() << "no pipes for " << Describe(argv) << ": " << std::strerror(error);
        return ran;
    }
    const pid_t pid = Spawn(argv, options.env, toChild[0], fromOut[1], fromErr[1], options.fileSizeLimit);
    // The child has its own copies. Were ours kept, the outputs would never reach end of file, as
    // a write end would still be open here.
    for (int fd : {toChild[0], fromOut[1], fromErr[1]}) ::close(fd);
    if (pid < 0) {
        for (int fd : {toChild[1], fromOut[0], fromErr[0]}) ::close(fd);
        ADD_FAILURE() << "cannot start " << Describe(argv);
        return ran;
    }
    ::fcntl(toChild[1], F_SETFL, O_NONBLOCK);
    // This end does not block: a large input could otherwise fill the pipe and hold us in write
    // while the program waits for us to empty its output.
    int writeFd = toChild[1];
    size_t written = 0;
    // With nothing to send, the program meets end of file at its first read.
    if (options.input.empty()) {
        ::close(writeFd);
        writeFd = -1;
    }
    int readFds[2] = {fromOut[0], fromErr[0]};
    std::string* sinks[2] = {&ran.out, &ran.err};
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(options.timeoutSeconds));
    // Goes on until both outputs have ended and the input is sent or given up; each descriptor
    // becomes -1 when it is closed.
    while (readFds[0] >= 0 || readFds[1] >= 0 || writeFd >= 0) {
        const double left = SecondsLeft(deadline);
        if (left <= 0) {
            ran.timedOut = true;
            break;
        }
        pollfd p[3];
        int n = 0;
        for (int fd : readFds)
            if (fd >= 0) p[n++] = {fd, POLLIN, 0};
        if (writeFd >= 0) p[n++] = {writeFd, POLLOUT, 0};
        // The extra millisecond rounds up: with 0.0004 s left the product is cut to 0, and poll
        // would return at once, again and again, until the deadline.
        if (::poll(p, nfds_t(n), int(left * 1000) + 1) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            // A hang-up or error also sets revents unasked, so a closed pipe gets its read or
            // write below and is then closed here.
            if (!p[i].revents) continue;
            if (p[i].fd == writeFd) {
                const ssize_t w = ::write(writeFd, options.input.data() + written, options.input.size() - written);
                if (w > 0) written += size_t(w);
                // With SIGPIPE ignored, a closed reader shows as an error here. Counting
                // everything as written leads into the close below.
                if (w < 0 && errno != EAGAIN) written = options.input.size();  // it stopped reading
                if (written == options.input.size()) {
                    ::close(writeFd);
                    writeFd = -1;
                }
                continue;
            }
            // The index ties each descriptor to its text: 0 is standard output, 1 standard error.
            for (int k = 0; k < 2; ++k) {
                if (p[i].fd != readFds[k]) continue;
                char buffer[1 << 16];
                const ssize_t r = ::read(readFds[k], buffer, sizeof buffer);
                if (r > 0) sinks[k]->append(buffer, size_t(r));
                else if (r == 0 || errno != EINTR) {
                    ::close(readFds[k]);
                    readFds[k] = -1;
                }
            }
        }
    }
    for (int fd : {readFds[0], readFds[1], writeFd})
        if (fd >= 0) ::close(fd);
    int status = 0;
    // SIGKILL cannot be caught, so the wait after it ends. What was read until then stays in
    // `ran`, and exitCode stays -1.
    if (ran.timedOut) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << Describe(argv) << " did not end within " << options.timeoutSeconds << " s; killed";
        return ran;
    }
    ::waitpid(pid, &status, 0);
    ran.exitCode = ExitCode(status);
    return ran;
}

Child::Child(const std::vector<std::string>& argv) : Child(argv, Options{}) {}

// When the pipes or the fork fail, pid, in and out all end as -1: Started() is false and Ask
// answers null.
Child::Child(const std::vector<std::string>& argv, const Options& options) {
    int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            if (fd >= 0) ::close(fd);
        ADD_FAILURE() << "no pipes for " << Describe(argv) << ": " << std::strerror(error);
        return;
    }
    pid = Spawn(argv, options.env, toChild[0], fromChild[1], options.quietErrors ? -1 : 2);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
    // Closes the two pipe ends; without a pid there is nothing to signal or reap.
    if (pid < 0) Stop();
}

Child::~Child() { Stop(); }

std::optional<std::string> Child::ReadLine(double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        // The buffer is searched before anything is read, as one read may bring several lines:
        // "a\nb\nc" yields a, then b, and c waits for its newline. Lines already here are thus
        // still given after the program has ended.
        if (const size_t nl = buffered.find('\n'); nl != std::string::npos) {
            std::string line = buffered.substr(0, nl);
            buffered.erase(0, nl + 1);
            return line;
        }
        const double left = SecondsLeft(deadline);
        if (out < 0 || left <= 0) return std::nullopt;
        pollfd p{out, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[1 << 16];
        const ssize_t r = ::read(out, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ::close(out);
            out = -1;
            continue;  // what is buffered may still hold a last line without its newline: dropped
        }
        buffered.append(buffer, size_t(r));
    }
}

// Question and answer are matched by order alone: an answer that comes after its timeout would be
// read by the next Ask as its own.
nlohmann::json Child::Ask(std::string_view line, double timeoutSeconds) {
    if (in < 0) return nullptr;
    std::string text(line);
    text += '\n';
    // A pipe may take only part of the text, so the rest is sent from where the last write
    // stopped.
    for (size_t done = 0; done < text.size();) {
        const ssize_t w = ::write(in, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return nullptr;
        done += size_t(w);
    }
    const auto answer = ReadLine(timeoutSeconds);
    // Also reached when the program closed its output without answering, not only when time ran
    // out.
    if (!answer) {
        ADD_FAILURE() << "no answer to \"" << line << "\" within " << timeoutSeconds << " s";
        return nullptr;
    }
    // With exceptions off, a line that is not JSON gives a discarded value instead of throwing.
    return nlohmann::json::parse(*answer, nullptr, false);
}

// The check on pid matters: kill with -1 would signal every process we are allowed to.
bool Child::Signal(int signal) { return pid > 0 && ::kill(pid, signal) == 0; }

std::optional<int> Child::WaitExit(double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds));
    while (pid > 0) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // Once reaped, the number may be given to another process; clearing it keeps Signal
            // and Stop away from that one.
            pid = -1;
            if (!WIFEXITED(status)) return std::nullopt;
            return WEXITSTATUS(status);
        }
        // Tested after waitpid, so even a timeout of 0 looks once.
        if (SecondsLeft(deadline) <= 0) return std::nullopt;
        ::usleep(20 * 1000);
    }
    return std::nullopt;
}

void Child::Stop() {
    // Closed before the signal, so a program reading its input meets end of file. Every field is
    // reset on the way, which lets the destructor call Stop again.
    if (in >= 0) ::close(in);
    in = -1;
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        bool gone = false;
        for (int i = 0; i < 50 && !gone; ++i) {  // five seconds
            gone = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!gone) ::usleep(100 * 1000);
        }
        if (!gone) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
    pid = -1;
    // Closed only after the program is gone, so its last output does not hit a broken pipe.
    // Complete lines already in the buffer can still be read.
    if (out >= 0) ::close(out);
    out = -1;
}

}  // namespace kit
