// DataDir: the folder the game keeps its files in (preferences, log, service settings).
//
// --data-dir DIR when given; else $XDG_DATA_HOME/quiv; else ~/.local/share/quiv.
// The folder is created (with its parents) when missing. When it cannot be
// made, the error is logged and the result is empty: the host then runs with
// the preference store in memory only. A folder that exists but cannot be
// written to (a read-only mount, another user's folder) is still the result,
// with *writable false and a warning: the host reads it and keeps nothing. A --data-dir that fails never
// falls back to the home folder, so a test run cannot touch the player's files.
//
//   auto dir = engine::ResolveDataDir(options.dataDir);
//   if (dir) prefs.Load(*dir);
#pragma once
#include <optional>
#include <string>

namespace engine {

std::optional<std::string> ResolveDataDir(const std::optional<std::string>& fromCommandLine, bool* writable = nullptr);

}  // namespace engine

namespace engine {

// One run per data folder: holds an advisory lock (flock) on <dir>/quiv.lock for
// as long as it lives; the kernel lets go when the process ends in any way, so a
// crashed run never leaves the folder locked. The holder's process id is written
// into the file so a second run can say who has it.
//
//   engine::DataDirLock lock;
//   if (!lock.Acquire(dir, holder)) ... "in use by " + holder
class DataDirLock {
public:
    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // True when this run holds the folder (or when the lock file cannot be made
    // at all: a read-only folder, whose run saves nothing anyway). False when
    // another process holds it; `holder` is then "process N" or "another process".
    // False too, with Problem() saying why, when the lock file is a link, a folder
    // or a FIFO: such a lock would not keep two runs apart.
    bool Acquire(const std::string& dir, std::string& holder);
    void Release();
    const std::string& Problem() const { return problem; }

private:
    int fd = -1;
    std::string problem;
};

}  // namespace engine
