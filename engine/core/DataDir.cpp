#include "engine/core/DataDir.h"

#include <fcntl.h>     // open: the lock file, never through a link
#include <sys/file.h>  // flock
#include <sys/stat.h>  // fstat: the lock file must be a regular file
#include <unistd.h>    // access: the folder must be writable; the lock holder's pid

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so the next source is tried.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// Where the folder should be, or empty (and an error) when nothing names one.
std::optional<fs::path> Choose(const std::optional<std::string>& fromCommandLine) {
    // A folder given on the command line settles the matter: even an empty one ends the search
    // here instead of moving on to the environment.
    if (fromCommandLine) {
        if (fromCommandLine->empty()) {
            Log::Error("--data-dir is empty; preferences stay in memory");
            return std::nullopt;
        }
        return fs::path(*fromCommandLine);
    }
    if (const std::optional<std::string> xdg = Env("XDG_DATA_HOME")) {
        // A relative XDG_DATA_HOME is invalid and is to be ignored.
        if (fs::path(*xdg).is_absolute()) return fs::path(*xdg) / "quiv";
        Log::Warning("XDG_DATA_HOME \"" + *xdg + "\" is not an absolute path; ignoring it");
    }
    if (const std::optional<std::string> home = Env("HOME")) return fs::path(*home) / ".local" / "share" / "quiv";
    Log::Error("no data folder: neither --data-dir, XDG_DATA_HOME nor HOME is set; preferences stay in memory");
    return std::nullopt;
}
}  // namespace

std::optional<std::string> ResolveDataDir(const std::optional<std::string>& fromCommandLine, bool* writable) {
    if (writable) *writable = true;
    const std::optional<fs::path> chosen = Choose(fromCommandLine);
    if (!chosen) return std::nullopt;
    std::error_code ec;
    fs::path dir = fs::absolute(*chosen, ec);
    // If the absolute path cannot be worked out, the chosen path is used as it was given.
    if (ec) dir = *chosen;
    dir = dir.lexically_normal();
    if (!dir.has_filename() && dir != dir.root_path()) dir = dir.parent_path();  // "a/b/" -> "a/b"

    const std::string where = dir.string();
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) {
            Log::Error("data folder " + where + " exists but is not a folder; preferences stay in memory");
            return std::nullopt;
        }
    } else {
        fs::create_directories(dir, ec);
        // The second test covers a path that is still not a folder although creation reported no
        // error.
        if (ec || !fs::is_directory(dir, ec)) {
            Log::Error("cannot create data folder " + where + ": " + (ec ? ec.message() : "unknown error") +
                       "; preferences stay in memory");
            return std::nullopt;
        }
    }
    // Creating files in a folder takes both write and search permission, hence the two flags.
    if (::access(where.c_str(), W_OK | X_OK) != 0) {
        // Still the player's folder: it is read, only nothing is written back.
        if (writable) *writable = false;
        Log::Warning("data folder " + where + " is not writable; it is read, but changes made in this run will not be kept");
    }
    return where;
}

}  // namespace engine

namespace engine {

DataDirLock::~DataDirLock() { Release(); }

void DataDirLock::Release() {
    if (fd >= 0) ::close(fd);  // closing lets go of the lock
    fd = -1;
}

bool DataDirLock::Acquire(const std::string& dir, std::string& holder) {
    Release();
    problem.clear();
    const std::string path = dir + "/quiv.lock";
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool writable = true;
    int f = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    if (f < 0) {
        writable = false;
        f = ::open(path.c_str(), O_RDONLY | kFlags);
    }
    if (f < 0 && errno == ELOOP) {
        // A link: runs that follow it to different places would each hold a lock of their own.
        problem = "its lock file " + path + " is a link";
        return false;
    }
    if (f < 0) {
        Log::Warning("cannot open the lock file " + path + " (" + std::strerror(errno) +
                     "); another run on this folder would not be noticed");
        return true;
    }
    if (struct stat info {}; ::fstat(f, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "its lock file " + path + " is " + (S_ISDIR(info.st_mode) ? "a folder" : "not a regular file");
        ::close(f);
        return false;
    }
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        char text[32] = {};
        const ssize_t n = ::pread(f, text, sizeof text - 1, 0);
        ::close(f);
        if (error != EWOULDBLOCK) {
            Log::Warning("cannot lock " + path + " (" + std::strerror(error) + "); another run would not be noticed");
            return true;
        }
        long pid = 0;
        const auto [end, ec] = std::from_chars(text, text + (n > 0 ? n : 0), pid);
        holder = ec == std::errc() && end != text && pid > 0 ? "process " + std::to_string(pid) : "another process";
        return false;
    }
    fd = f;
    if (writable) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size()))
            Log::Warning("cannot write the process id into " + path);
    }
    return true;
}

}  // namespace engine
