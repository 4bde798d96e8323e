// UserDirs: the user's own folders as the desktop names them, for files the
// game makes for the player to keep (a recorded mix goes into the music folder).
//
// The music folder is XDG_MUSIC_DIR of the environment when it is set to an
// absolute path (another value is ignored with a warning), else XDG_MUSIC_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), else
// ~/Music. That file is shell syntax written by
// xdg-user-dirs-update; it is read as data, never run: a value counts only as
// "$HOME/..." or an absolute path in double quotes, with \" \\ \$ \` escapes.
// Any other value ($OTHER, `command`, a relative path) is ignored with a warning.
//
//   const std::string folder = engine::MusicDir() + "/Quiv";
#pragma once
#include <optional>
#include <string>

namespace engine {

// The value of `key` in the text of a user-dirs.dirs file, with $HOME replaced by
// `home`; none when the key is missing or its value is not one of the safe forms
// (`problem`, when given, then says why). The last line for a key counts.
std::optional<std::string> ParseUserDir(const std::string& text, const std::string& key, const std::string& home,
                                        std::string* problem = nullptr);

// The user's music folder, as above (not created here); "" when not even $HOME is known.
std::string MusicDir();

}  // namespace engine
