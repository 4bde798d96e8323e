// Resources: files of the content folder, by path relative to it.
//
// The root is the folder the build names (QUIV_CONTENT_DIR), or the one given
// with --content-dir. Paths are relative and stay inside the root: an absolute
// path or one that climbs out with ".." is refused with a logged error, so a
// content file can never point the game at files elsewhere on the machine.
//
//   if (auto text = engine::Resources::ReadText("catalogue.json")) Parse(*text);
//   auto clip = engine::Resources::Path("music/pop/verse1.ogg");  // full path, or empty
//
// Main thread only.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine::Resources {

const std::string& ContentRoot();
// Where the build puts generated content (the synthesised loops); Path looks
// there for a file the content folder lacks. Empty when the build names none.
const std::string& GeneratedRoot();
// False (and an error naming the folder) when it is not a folder; the old root stays.
bool SetContentRoot(std::string_view root);

// The full path of a content file, or empty (and an error) for a path that is
// empty, absolute or climbs out of the root. The file need not exist.
std::optional<std::string> Path(std::string_view relative);
// Whether the file exists (no message when it does not).
bool Exists(std::string_view relative);
// The whole file, or empty (and an error naming the file) when it is missing or unreadable.
std::optional<std::string> ReadText(std::string_view relative);

}  // namespace engine::Resources
