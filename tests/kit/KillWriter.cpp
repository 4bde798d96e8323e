/*
 * Forks a writer that sends the number of each finished generation through a pipe. The parent
 * times those reports, waits out a fraction of the last interval, kills the child and then reads
 * the reports still in the pipe.
 */
#include "tests/kit/KillWriter.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace kit {

Killed KillWriterDuring(int warmGenerations, double fraction, const std::function<void(const Finished&)>& writeForever) {
    Killed result;
    int fds[2];
    if (::pipe(fds) != 0) return {0, "no pipe"};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {0, "no fork"};
    }
    if (child == 0) {
        ::close(fds[0]);
        const int out = fds[1];
        writeForever([out](int g) {
            // An int is far below the size up to which pipe writes are atomic, so the parent never
            // reads half a number.
            if (::write(out, &g, sizeof g) != sizeof g) ::_exit(3);
        });
        ::_exit(4);
    }
    ::close(fds[1]);

    auto previous = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration cycle{};
    for (int i = 0; i < warmGenerations; ++i) {
        if (::read(fds[0], &result.last, sizeof result.last) != ssize_t(sizeof result.last)) {
            result.error = "the writer stopped before generation " + std::to_string(i + 1) + " finished";
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        // Only the latest interval is kept. With a single warm generation it also includes the
        // child's start.
        cycle = now - previous;
        previous = now;
    }
    // A busy wait: a sleep's wake-up is too coarse for a point inside a short write.
    const auto killAt = previous + std::chrono::duration_cast<std::chrono::steady_clock::duration>(cycle * fraction);
    // With a cycle of 8 ms and a fraction of 0.25, the kill comes 2 ms after the last report was
    // read.
    while (result.error.empty() && std::chrono::steady_clock::now() < killAt) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The writer may have run ahead of our reads: its last word is its last finished generation.
    for (int more = 0; ::read(fds[0], &more, sizeof more) == ssize_t(sizeof more);) result.last = more;
    ::close(fds[0]);
    // An error from the warm-up is kept, as it says more than the exit code.
    if (result.error.empty() && !WIFSIGNALED(status))
        result.error = "the writer stopped by itself, exit code " + std::to_string(WEXITSTATUS(status));
    return result;
}

}  // namespace kit
