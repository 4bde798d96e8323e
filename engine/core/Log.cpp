#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>

namespace engine {
namespace {
// Worker threads (asset preparation, SDK stand-ins) may log too.
std::mutex mutex;
std::vector<LogCapture*> captures;
std::deque<LogLine> history;
constexpr size_t kHistory = 1000;
std::ofstream file;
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
    for (LogCapture* c : captures) c->lines.push_back(line);
    if (echo && (level != LogLevel::Info || verbose))
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
    if (file.is_open()) file << '[' << LevelName(level) << "] " << text << '\n' << std::flush;
    history.push_back(std::move(line));
    if (history.size() > kHistory) history.pop_front();
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::AttachFile(const std::string& path) {
    {
        std::lock_guard lock(mutex);
        if (file.is_open()) file.close();
        file.open(path, std::ios::app);
        if (file.is_open()) return;
    }
    Error("cannot open log file " + path);
}

void Log::DetachFile() {
    std::lock_guard lock(mutex);
    if (file.is_open()) file.close();
}

void Log::SetEcho(bool toStderr) { std::lock_guard lock(mutex); echo = toStderr; }
void Log::SetVerbose(bool v) { std::lock_guard lock(mutex); verbose = v; }
bool Log::Verbose() { std::lock_guard lock(mutex); return verbose; }

std::vector<LogLine> Log::Last(size_t n) {
    std::lock_guard lock(mutex);
    n = std::min(n, history.size());
    return {history.end() - std::ptrdiff_t(n), history.end()};
}

LogCapture::LogCapture() { std::lock_guard lock(mutex); captures.push_back(this); }
LogCapture::~LogCapture() {
    std::lock_guard lock(mutex);
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }
size_t LogCapture::Count(std::string_view fragment) const {
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; }));
}
size_t LogCapture::Count(LogLevel level) const {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace engine
