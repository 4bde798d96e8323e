/*
 * Finds the music folder by trying an environment variable, then a line of the desktop's config
 * file, then a default under the home folder. The file's text goes through a line parser that
 * strips quotes and escapes, expands a leading $HOME and turns down every other variable. A
 * refused value leaves a reason in a string, which ends up in a logged warning while the search
 * moves on to the default.
 */
#include "engine/core/UserDirs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Strips carriage returns as well, so a file with CRLF line ends still has its closing quote as
// the last character.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The inside of a double-quoted value; none when it is not exactly one such string.
std::optional<std::string> Unquote(const std::string& v, std::string& problem) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') {
        problem = "the value is not in double quotes";
        return std::nullopt;
    }
    std::string out;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        const char c = v[i];
        if (c == '\\') {
            // The i + 2 test keeps a backslash from escaping the closing quote: "ab\" is refused.
            if (i + 2 >= v.size() || std::string("\"\\$`").find(v[i + 1]) == std::string::npos) {
                problem = "it has an escape other than \\\" \\\\ \\$ \\`";
                return std::nullopt;
            }
            out += v[++i];
            continue;
        }
        if (c == '"' || c == '`') {
            problem = "it has a quote or a command inside";
            return std::nullopt;
        }
        // The marker byte keeps a live $ apart from an escaped one, which was added above as a
        // plain character and stays literal.
        if (c == '$') out += '\x01';  // a variable: only a leading $HOME is allowed, checked below
        else out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> ParseUserDir(const std::string& text, const std::string& key, const std::string& home,
                                        std::string* problemOut) {
    std::optional<std::string> found;
    std::string problem;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || Trim(line.substr(0, eq)) != key) continue;
        // Dropping the earlier result before parsing means a bad later line also cancels a good
        // earlier one.
        found.reset();
        problem.clear();
        auto value = Unquote(Trim(line.substr(eq + 1)), problem);
        if (!value) continue;
        std::string v = *value;
        // The marker and HOME take five characters, so $HOME and $HOME/Music match but $HOMER does
        // not. With home /home/a, $HOME/Music becomes /home/a/Music.
        if (v.rfind("\x01HOME", 0) == 0 && (v.size() == 5 || v[5] == '/')) {
            if (home.empty()) {
                problem = "$HOME is not set";
                continue;
            }
            v = home + v.substr(5);
        } else if (v.empty() || v[0] != '/') {
            problem = "it is neither $HOME/... nor an absolute path";
            continue;
        }
        // Catches values such as /data/$USER, which pass the absolute path test.
        if (v.find('\x01') != std::string::npos) {
            problem = "it names a variable other than a leading $HOME";
            continue;
        }
        // A folder equal to home means the folder is switched off.
        if (v == home || v == home + "/") {
            problem = "it is the home folder itself";
            continue;
        }
        found = v;
    }
    // An empty problem with no result means the key never appeared, so the caller can stay silent.
    if (!found && problemOut) *problemOut = problem;
    return found;
}

std::string MusicDir() {
    const std::string home = Env("HOME");
    // Set in the environment, it wins over the file: the desktop (or the player) means it for this run.
    if (const std::string set = Env("XDG_MUSIC_DIR"); !set.empty()) {
        if (set[0] == '/') return set;
        Log::Warning("XDG_MUSIC_DIR \"" + set + "\" in the environment is not an absolute path; it is not used");
    }
    std::string config = Env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset; without a home either, config stays empty and
    // the file step is skipped.
    if (config.empty() || config[0] != '/') config = home.empty() ? std::string() : home + "/.config";
    if (!config.empty()) {
        const std::string file = config + "/user-dirs.dirs";
        if (std::ifstream in(file); in) {
            std::stringstream text;
            text << in.rdbuf();
            std::string problem;
            if (auto dir = ParseUserDir(text.str(), "XDG_MUSIC_DIR", home, &problem)) return *dir;
            if (!problem.empty()) Log::Warning(file + ": XDG_MUSIC_DIR is not used: " + problem);
        }
    }
    return home.empty() ? std::string() : home + "/Music";
}

}  // namespace engine
