// Resources: files of the content folder, by path relative to it.
//
// The root is the folder the build names (QUIV_CONTENT_DIR), or the one given
// with --content-dir. An installed program (cmake --install) uses the content
// installed beside it, <prefix>/share/quiv/content, which holds the rendered
// music too, and no generated folder. Paths are relative and stay inside the root: an absolute
// path or one that climbs out with ".." is refused with a logged error, so a
// content file can never point the game at files elsewhere on the machine.
//
//   if (auto text = engine::Resources::ReadText("catalogue.json")) Parse(*text);
//   auto clip = engine::Resources::Path("music/pop/verse1.ogg");  // full path, or empty
//
// Content packs: paths under "packs/NAME/" name the files of the pack folder
// NAME under the packs root (SetPacksRoot, `<data dir>/packs`), not of the
// content folder. Such a path must stay inside its own pack: one that reaches
// out of it, through ".." or a link, is refused like any other.
//
// Main thread only, or one thread at a time (the loading worker reads too).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine::Resources {

const std::string& ContentRoot();
// The folder of the content packs; empty: none (no data folder).
const std::string& PacksRoot();
void SetPacksRoot(std::string_view root);
// The pack folder's name a path starts with ("packs/NAME/..."), or empty.
std::string PackOf(std::string_view relative);

// Where the build puts generated content (the synthesised loops); Path looks
// there for a file the content folder lacks. Empty when the build names none.
const std::string& GeneratedRoot();
// The folder of the message catalogues (<code>/LC_MESSAGES/quiv.mo): the one the build makes
// (QUIV_LOCALE_DIR), or an installed program's <prefix>/share/locale.
const std::string& LocaleRoot();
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
