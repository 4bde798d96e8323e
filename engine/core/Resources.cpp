#include "engine/core/Resources.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

#ifndef QUIV_CONTENT_DIR
#define QUIV_CONTENT_DIR "content"
#endif

namespace engine::Resources {
namespace {
namespace fs = std::filesystem;

// An installed game: <prefix>/bin/quiv with its content in <prefix>/share/quiv/content, the
// rendered music inside it. Found beside the program, so an install can move as a whole and
// never reads the tree it was built from.
const std::string& InstalledContent() {
    // Worked out once. Every failure gives an empty string, which Root and GeneratedRoot read as
    // "not installed". With QUIV_INSTALLED_DATA_FROM_BIN as "../share/quiv", a program at
    // /opt/q/bin/quiv yields /opt/q/share/quiv/content.
    static const std::string dir = [] {
#ifdef QUIV_INSTALLED_DATA_FROM_BIN
        std::error_code ec;
        const fs::path program = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return std::string();
        const fs::path content = (program.parent_path() / QUIV_INSTALLED_DATA_FROM_BIN / "content").lexically_normal();
        // The folder counts as an install only if it holds catalogue.json; a bare folder of the
        // right name is not enough.
        if (fs::is_regular_file(content / "catalogue.json", ec)) return content.string();
#endif
        return std::string();
    }();
    return dir;
}

std::string InstalledLocale() {
#ifdef QUIV_INSTALLED_LOCALE_FROM_BIN
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return (program.parent_path() / QUIV_INSTALLED_LOCALE_FROM_BIN).lexically_normal().string();
#endif
    return std::string();
}

std::string& Root() {
    static std::string root =
        InstalledContent().empty() ? fs::path(QUIV_CONTENT_DIR).lexically_normal().string() : InstalledContent();
    return root;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string& Packs() {
    static std::string packs;
    return packs;
}
}  // namespace

const std::string& PacksRoot() { return Packs(); }
// An empty root turns packs off: IsPackPath is then false and "packs/..." names resolve like any
// other content name.
void SetPacksRoot(std::string_view root) { Packs() = root.empty() ? std::string() : fs::path(root).lexically_normal().string(); }

const std::string& ContentRoot() { return Root(); }

const std::string& LocaleRoot() {
#ifndef QUIV_LOCALE_DIR
#define QUIV_LOCALE_DIR "locale"
#endif
    static const std::string root = InstalledContent().empty() ? fs::path(QUIV_LOCALE_DIR).lexically_normal().string()
                                                                : InstalledLocale();
    return root;
}

const std::string& GeneratedRoot() {
#ifdef QUIV_GENERATED_DIR
    // Stays empty for an installed game, so Path and Exists skip their second lookup.
    // SetContentRoot does not change it.
    static const std::string root =
        InstalledContent().empty() ? fs::path(QUIV_GENERATED_DIR).lexically_normal().string() : std::string();
#else
    static const std::string root;
#endif
    return root;
}

bool SetContentRoot(std::string_view root) {
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing; it simply counts as not a
    // folder.
    if (root.empty() || !fs::is_directory(fs::path(root), ec)) {
        Log::Error("content folder " + Quoted(root) + " is not a folder; keeping " + Root());
        return false;
    }
    Root() = fs::path(root).lexically_normal().string();
    return true;
}

// The relative path without "." parts, or the reason it is refused.
static std::optional<fs::path> Clean(std::string_view relative, const char*& problem) {
    problem = nullptr;
    if (relative.empty()) problem = "is empty";
    else if (relative.find('\0') != std::string_view::npos) problem = "contains a NUL character";
    else if (relative.front() == '/') problem = "is absolute";
    if (problem) return std::nullopt;
    fs::path clean;
    // ".." is refused wherever it stands, even in "a/../b", which would stay inside. "./music/"
    // becomes "music": the "." and the empty part after the last slash are dropped.
    for (const fs::path& part : fs::path(relative)) {
        if (part == "..") {
            problem = "climbs out of the content folder";
            return std::nullopt;
        }
        if (part != "." && !part.empty()) clean /= part;
    }
    if (clean.empty()) {
        problem = "names the content folder itself";
        return std::nullopt;
    }
    return clean;
}

// Looks at the text only, so it answers even when no packs root is set. "packs/neon/a.ogg" gives
// "neon"; "packs" alone gives an empty string, as does a name Clean refuses.
std::string PackOf(std::string_view relative) {
    const char* problem = nullptr;
    const std::optional<fs::path> clean = Clean(relative, problem);
    if (!clean) return {};
    auto part = clean->begin();
    if (part == clean->end() || *part != "packs" || ++part == clean->end()) return {};
    return part->string();
}

// A pack's file: the full path, or the reason it is refused. Links are followed, and where they
// lead must still be inside the pack's folder.
static std::optional<fs::path> PackFile(const fs::path& clean, const char*& problem) {
    auto part = clean.begin();
    ++part;  // "packs"
    const fs::path pack = fs::path(Packs()) / *part;
    fs::path inside;
    for (++part; part != clean.end(); ++part) inside /= *part;
    if (inside.empty()) {
        problem = "names a pack folder itself";
        return std::nullopt;
    }
    std::error_code ec;
    // weakly_canonical follows links in the part of the path that exists and keeps the rest as
    // text, so a file that is not there yet can still be checked.
    const fs::path home = fs::weakly_canonical(pack, ec);
    const fs::path real = fs::weakly_canonical(pack / inside, ec);
    if (ec) {
        problem = "cannot be resolved";
        return std::nullopt;
    }
    // Compared component by component, not as strings: /d/packs/neon2/a begins with the characters
    // of /d/packs/neon but stops matching at "neon2". The file is inside only if all of home was
    // matched.
    const auto [end, rest] = std::mismatch(home.begin(), home.end(), real.begin(), real.end());
    if (end != home.end()) {
        problem = "leads out of its pack folder";
        return std::nullopt;
    }
    // The path as named is returned, not the resolved one; links are resolved for the check alone.
    return pack / inside;
}

// The installed content keeps its rendered loops as FLAC copies of the build's WAVs (a quarter of
// the space; engine/audio/LoopMarker.h), while the catalogue names them as the build renders them.
static std::optional<fs::path> FlacCopy(const fs::path& wav) {
    if (wav.extension() != ".wav") return std::nullopt;
    fs::path flac = wav;
    flac.replace_extension(".flac");
    std::error_code ec;
    if (fs::is_regular_file(flac, ec)) return flac;
    return std::nullopt;
}

static bool IsPackPath(const fs::path& clean) {
    return !Packs().empty() && clean.begin() != clean.end() && *clean.begin() == "packs";
}

std::optional<std::string> Path(std::string_view relative) {
    const char* problem = nullptr;
    const std::optional<fs::path> clean = Clean(relative, problem);
    if (!clean) {
        Log::Error("content path " + Quoted(relative) + " " + problem);
        return std::nullopt;
    }
    if (IsPackPath(*clean)) {
        const std::optional<fs::path> file = PackFile(*clean, problem);
        if (!file) {
            Log::Error("content path " + Quoted(relative) + " " + problem);
            return std::nullopt;
        }
        return file->string();
    }
    const fs::path authored = fs::path(Root()) / *clean;
    // Loops made at build time live beside the build, not in the source tree.
    std::error_code ec;
    if (!fs::exists(authored, ec) && !GeneratedRoot().empty()) {
        const fs::path generated = fs::path(GeneratedRoot()) / *clean;
        if (fs::exists(generated, ec)) return generated.string();
    }
    if (!fs::exists(authored, ec))
        if (const auto flac = FlacCopy(authored)) return flac->string();
    return authored.string();
}

bool Exists(std::string_view relative) {
    // A question, so a refused path gives no error line here.
    const char* problem = nullptr;
    const std::optional<fs::path> clean = Clean(relative, problem);
    std::error_code ec;
    if (!clean) return false;
    if (IsPackPath(*clean)) {
        const std::optional<fs::path> file = PackFile(*clean, problem);
        return file && fs::is_regular_file(*file, ec);
    }
    if (fs::is_regular_file(fs::path(Root()) / *clean, ec)) return true;
    if (!GeneratedRoot().empty() && fs::is_regular_file(fs::path(GeneratedRoot()) / *clean, ec)) return true;
    return FlacCopy(fs::path(Root()) / *clean).has_value();
}

std::optional<std::string> ReadText(std::string_view relative) {
    const std::optional<std::string> path = Path(relative);
    if (!path) return std::nullopt;
    std::error_code ec;
    if (!fs::exists(*path, ec)) {
        Log::Error("content file not found: " + *path);
        return std::nullopt;
    }
    if (fs::is_directory(*path, ec)) {
        Log::Error("content file " + *path + " is a folder");
        return std::nullopt;
    }
    std::string problem;
    // No content text of ours comes near this; a pack's file of gigabytes is refused unread.
    constexpr size_t kMaxTextBytes = size_t(64) << 20;
    std::optional<std::string> text = AtomicFile::Read(*path, problem, kMaxTextBytes);
    if (!text) Log::Error("content file " + *path + ": " + problem);
    return text;
}

}  // namespace engine::Resources
