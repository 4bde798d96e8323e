// DataDir: the folder the game keeps its files in (preferences, log, service settings).
//
// --data-dir DIR when given; else $XDG_DATA_HOME/quiv; else ~/.local/share/quiv.
// The folder is created (with its parents) when missing. When it cannot be
// made or written, the error is logged and the result is empty: the host then
// runs with the preference store in memory only. A --data-dir that fails never
// falls back to the home folder, so a test run cannot touch the player's files.
//
//   auto dir = engine::ResolveDataDir(options.dataDir);
//   if (dir) prefs.Load(*dir);
#pragma once
#include <optional>
#include <string>

namespace engine {

std::optional<std::string> ResolveDataDir(const std::optional<std::string>& fromCommandLine);

}  // namespace engine
