#include "engine/core/DataDir.h"

#include <unistd.h>  // access: the folder must be writable

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// Where the folder should be, or empty (and an error) when nothing names one.
std::optional<fs::path> Choose(const std::optional<std::string>& fromCommandLine) {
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

std::optional<std::string> ResolveDataDir(const std::optional<std::string>& fromCommandLine) {
    const std::optional<fs::path> chosen = Choose(fromCommandLine);
    if (!chosen) return std::nullopt;
    std::error_code ec;
    fs::path dir = fs::absolute(*chosen, ec);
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
        if (ec || !fs::is_directory(dir, ec)) {
            Log::Error("cannot create data folder " + where + ": " + (ec ? ec.message() : "unknown error") +
                       "; preferences stay in memory");
            return std::nullopt;
        }
    }
    if (::access(where.c_str(), W_OK | X_OK) != 0) {
        Log::Error("data folder " + where + " is not writable; preferences stay in memory");
        return std::nullopt;
    }
    return where;
}

}  // namespace engine
