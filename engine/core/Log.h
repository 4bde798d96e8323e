// Log: info, warning and error lines for the whole program.
//
// Lines go to standard error and, once a file is attached, to <data dir>/quiv.log.
// Tests attach a LogCapture to read what was written: several game texts are
// exact log lines, so the lines are kept verbatim (no prefix in the captured text).
//
//   engine::Log::Warning("clip not found: " + path);
//   engine::LogCapture cap;  ... cap.Contains("Not enough coin")
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

void AttachFile(const std::string& path);  // appends from now on (never through a link); a failure is itself logged
void DetachFile();
void SetEcho(bool toStderr);               // tests turn the stderr echo off
void SetVerbose(bool verbose);             // Info lines echo only when verbose
std::vector<LogLine> Last(size_t n);       // the last n lines of the run (a bounded history)
const char* LevelName(LogLevel level);
}  // namespace Log

// Collects every line written while it lives (nested captures each see all lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear() { lines.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogLine> lines;
};

}  // namespace engine
