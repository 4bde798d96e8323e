/*
 * Each line passes through Write, which holds one mutex while it hands the line to the live
 * captures, stderr, the attached file and a bounded history. The settings and the capture list are
 * guarded by the same mutex, so any thread may log. The mutex is not recursive: code that holds it
 * must not log, and a failure has to be reported after it is released.
 */
#include "engine/core/Log.h"

#include <fcntl.h>     // open with O_NOFOLLOW: the log never writes through a link
#include <sys/stat.h>  // fstat: only a regular file is appended to
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

namespace engine {
namespace {
// Worker threads (asset preparation, SDK stand-ins) may log too.
std::mutex mutex;
std::vector<LogCapture*> captures;
std::deque<LogLine> history;
constexpr size_t kHistory = 1000;
int file = -1;
bool echo = true;
bool verbose = false;
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex);
    LogLine line{level, std::string(text)};
    // Captures, file and history get Info lines too; the verbose setting filters only the stderr
    // echo below.
    for (LogCapture* c : captures) c->lines.push_back(line);
    if (echo && (level != LogLevel::Info || verbose))
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
    if (file >= 0) {
        std::string out = std::string("[") + LevelName(level) + "] ";
        out.append(text);
        out += '\n';
        // write may accept only part of the text, so the loop resumes at done: if 60 of 100 bytes
        // went out, the next call offers the last 40.
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(file, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // a full disk loses log lines, nothing else
            done += size_t(n);
        }
    }
    history.push_back(std::move(line));
    if (history.size() > kHistory) history.pop_front();
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::AttachFile(const std::string& path) {
    std::string problem;
    {
        std::lock_guard lock(mutex);
        // The old file is closed first, so a failed attach leaves no file attached.
        if (file >= 0) ::close(file);
        file = -1;
        // Not through a link (it could point anywhere outside the data folder), never blocking on a FIFO.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                              0644);
        struct stat info {};
        if (fd < 0) {
            problem = errno == ELOOP ? "it is a link" : std::strerror(errno);
        } else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            problem = "it is not a regular file";
            ::close(fd);
        } else {
            file = fd;
            return;
        }
    }
    // Runs after the lock's block has ended, since Error takes the mutex again and would deadlock
    // inside it.
    Error("cannot open log file " + path + ": " + problem);
}

void Log::DetachFile() {
    std::lock_guard lock(mutex);
    if (file >= 0) ::close(file);
    file = -1;
}

void Log::SetEcho(bool toStderr) { std::lock_guard lock(mutex); echo = toStderr; }
void Log::SetVerbose(bool v) { std::lock_guard lock(mutex); verbose = v; }

std::vector<LogLine> Log::Last(size_t n) {
    std::lock_guard lock(mutex);
    // Asking for more lines than are held gives them all, oldest first.
    n = std::min(n, history.size());
    return {history.end() - std::ptrdiff_t(n), history.end()};
}

LogCapture::LogCapture() { std::lock_guard lock(mutex); captures.push_back(this); }
LogCapture::~LogCapture() {
    std::lock_guard lock(mutex);
    // Removal under the mutex keeps Write from reaching a capture that is gone.
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }
size_t LogCapture::Count(std::string_view fragment) const {
    // Counts lines, not occurrences: a line holding the fragment twice counts once, and an empty
    // fragment matches every line.
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; }));
}
size_t LogCapture::Count(LogLevel level) const {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace engine
