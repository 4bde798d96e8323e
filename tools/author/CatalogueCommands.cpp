/*
 * Carries out the authoring commands on the beat catalogue: fill and trim change it, and the two
 * checks only report on it. An edit reads and parses the whole catalogue, finds the theme, changes
 * the copy in memory and writes the file once at the end, so a failure before that write leaves
 * the file as it was. Reasons for refusing go to the log, while results and check reports go to
 * standard output. Each command returns 0 or 1, for use as an exit code.
 */
#include "tools/author/CatalogueCommands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/content/CatalogueLoader.h"
#include "game/content/ContentPacks.h"

namespace author {
namespace {
namespace fs = std::filesystem;
namespace Log = engine::Log;

// An empty path stands for the catalogue in the content root.
std::string CataloguePath(const std::string& given) {
    return given.empty() ? (fs::path(engine::Resources::ContentRoot()) / "catalogue.json").string() : given;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload keeps a file system error from throwing; such an error, like a
    // folder given by mistake, ends in the same message.
    if (!fs::is_regular_file(path, ec)) {
        Log::Error(path + ": no such catalogue file");
        return std::nullopt;
    }
    std::string problem;
    std::optional<std::string> text = engine::AtomicFile::Read(path, problem);
    if (!text) Log::Error(path + ": " + problem);
    return text;
}

// The catalogue as written, or nullopt (with every reason logged) when it cannot be edited safely.
std::optional<game::BeatCatalogueData> ReadForEditing(const std::string& path) {
    const std::optional<std::string> text = ReadFile(path);
    if (!text) return std::nullopt;
    std::vector<std::string> problems;
    auto catalogue = game::ParseCatalogueForEditing(*text, path, problems);
    // Problems are logged whether or not a catalogue came back, but only a missing catalogue stops
    // the edit.
    for (const std::string& p : problems) Log::Error(p);
    if (!catalogue) Log::Error(path + ": not changed; fix the problems above first (quiv-author check lists them all)");
    return catalogue;
}

// Writes the text so that `path` always holds a whole file (engine/core/AtomicFile.h),
// keeping the old file's permissions.
bool WriteAtomically(const std::string& path, const std::string& text) {
    const engine::AtomicFile::WriteResult written = engine::AtomicFile::Write(path, text, {.keepMode = true, .sync = true});
    // A failed write has two forms. If the file was not replaced, the old text still stands; if it
    // was, the new text is in place but could not be confirmed on disk. Both return false, so a
    // command can exit with 1 although the file has changed.
    if (!written)
        Log::Error(path + ": " + written.error +
                   (written.replaced ? "; written, but the change may not outlast a power cut" : "; not changed"));
    return bool(written);
}

// A theme by index or by name. An index past the end is allowed only when `mayAppend`.
std::optional<int> ResolveTheme(const game::BeatCatalogueData& catalogue, const std::string& theme, bool mayAppend,
                                const char* command) {
    const auto& themes = catalogue.listThemeBeats;
    int index = 0;
    // The text counts as an index only if all of it parses as an int: "2" is theme 2 even when
    // some theme is named "2", while "2nd" is looked up as a name. A number too large for an int
    // also falls through to the name search.
    const auto [end, error] = std::from_chars(theme.data(), theme.data() + theme.size(), index);
    if (error == std::errc() && end == theme.data() + theme.size() && !theme.empty()) {
        if (index < 0) {
            Log::Error(std::string(command) + ": theme index " + theme + " is negative");
            return std::nullopt;
        }
        if (!mayAppend && size_t(index) >= themes.size()) {
            Log::Error(std::string(command) + ": no theme " + theme + "; the catalogue has " +
                       std::to_string(themes.size()) + " (0 to " + std::to_string(int(themes.size()) - 1) + ")");
            return std::nullopt;
        }
        return index;
    }
    // The names are gathered during the search, so the message for a failed lookup can list them
    // all. With duplicate names the first theme wins.
    std::string names;
    for (size_t i = 0; i < themes.size(); ++i) {
        if (themes[i].Name == theme) return int(i);
        names += (names.empty() ? "" : ", ") + themes[i].Name;
    }
    Log::Error(std::string(command) + ": no theme named \"" + theme + "\" (themes: " + names + ")");
    return std::nullopt;
}

// False, with a message for each, when an entry names a file that is in neither content folder.
bool FilesExist(const std::vector<std::string>& files, const char* option) {
    // The loop goes on after a bad entry, so one run reports them all.
    bool ok = true;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& f = files[i];
        if (f.empty()) continue;  // an empty entry gives that beat an empty value
        std::string problem;
        bool climbs = false;
        // Each path component is compared whole, so "a/../b" is refused even though it would stay
        // inside the folder, while a file named "a..b" is accepted.
        for (const fs::path& part : fs::path(f)) climbs = climbs || part == "..";
        if (f.front() == '/' || climbs) {
            problem = "must be a path inside the content folder (no leading / and no ..)";
        } else {
            const std::optional<std::string> full = engine::Resources::Path(f);
            std::error_code ec;
            if (!full || !fs::is_regular_file(*full, ec))
                problem = "not found in " + engine::Resources::ContentRoot() +
                          (engine::Resources::GeneratedRoot().empty() ? "" : " or " + engine::Resources::GeneratedRoot());
        }
        if (!problem.empty()) {
            // Entries are numbered from 1 here, although beats, themes and verses count from 0
            // elsewhere in these commands.
            Log::Error(std::string("fill: ") + option + " entry " + std::to_string(i + 1) + " (" + f + "): " + problem);
            ok = false;
        }
    }
    return ok;
}

// A length that differs from the beat count is only a warning, and the fill goes on. With 3
// entries for 5 beats, beats 3 to 4 are named as getting an empty value; with 5 entries for 3
// beats, the last 2 are reported unused.
void WarnLength(const std::optional<std::vector<std::string>>& list, const char* option, size_t beats) {
    if (!list || list->size() == beats) return;
    if (list->size() < beats)
        Log::Warning(std::string("fill: ") + option + " has " + std::to_string(list->size()) + " entries for " +
                     std::to_string(beats) + " beats; beats " + std::to_string(list->size()) + " to " +
                     std::to_string(beats - 1) + " get an empty value");
    else
        Log::Warning(std::string("fill: ") + option + " has " + std::to_string(list->size()) + " entries for " +
                     std::to_string(beats) + " beats; the last " + std::to_string(list->size() - beats) + " are not used");
}

}  // namespace

int RunFill(const FillRequest& r) {
    if (!r.clips && !r.icons && !r.idle && !r.inactive && !r.anims) {
        Log::Error("fill: nothing to fill; give at least one of --clips, --icons, --idle, --inactive, --anims");
        return 1;
    }
    if (r.clips && !r.verse) {
        Log::Error("fill: --clips needs --verse (the verse slot the clips go into, from 0)");
        return 1;
    }
    if (r.verse && *r.verse < 0) {
        Log::Error("fill: verse index " + std::to_string(*r.verse) + " is negative");
        return 1;
    }
    const std::string path = CataloguePath(r.catalogue);
    std::optional<game::BeatCatalogueData> catalogue = ReadForEditing(path);
    if (!catalogue) return 1;
    // An index past the end is let through, since fill may create themes; a name must belong to an
    // existing one.
    const std::optional<int> theme = ResolveTheme(*catalogue, r.theme, true, "fill");
    if (!theme) return 1;
    // Counted before the edit, because the warnings further down need to tell the themes that were
    // already there from those added.
    const size_t themeCount = catalogue->listThemeBeats.size();
    // A new theme takes its number of beats from the clips. This check also guards the branch
    // without clips below, which indexes the theme and so needs it to exist.
    if (size_t(*theme) >= themeCount && !r.clips) {
        Log::Error("fill: theme " + std::to_string(*theme) + " does not exist yet; give --clips to make its beats");
        return 1;
    }
    bool ok = true;
    // FilesExist stands before ok in the condition so that it is called for each list given; the
    // other way round, the first bad list would keep the later ones from being checked.
    for (const auto& [list, option] : {std::pair{&r.clips, "--clips"}, {&r.icons, "--icons"}, {&r.idle, "--idle"},
                                       {&r.inactive, "--inactive"}, {&r.anims, "--anims"}})
        if (*list) ok = FilesExist(**list, option) && ok;
    if (!ok) {
        Log::Error(path + ": not changed");
        return 1;
    }

    // A list not given is a switch turned off; without clips the theme keeps its beat count.
    game::AuthoringSettings s;
    s.editorThemeIndex = *theme;
    s.editorVerseIndex = r.verse.value_or(0);
    s.isUpdateListAudios = bool(r.clips);
    s.isUpdateListSprites = bool(r.icons);
    s.isUpdateListHumanIdle = bool(r.idle);
    s.isUpdateListHumanInActive = bool(r.inactive);
    s.isUpdateListAnimHumanActive = bool(r.anims);
    if (r.clips) {
        for (const std::string& c : *r.clips) s.listAudios.push_back({c, nullptr});
    } else {
        // Only the size of this list counts here: its entries are blank and the audio switch is
        // off, but it carries the theme's present number of beats.
        s.listAudios.resize(catalogue->listThemeBeats[size_t(*theme)].Beats.size());
    }
    s.listSprites = r.icons.value_or(std::vector<std::string>{});
    s.listSpriteHumanIdle = r.idle.value_or(std::vector<std::string>{});
    s.listSpriteHumanInActive = r.inactive.value_or(std::vector<std::string>{});
    if (r.anims)
        for (const std::string& a : *r.anims) s.listAnimHumanActive.push_back({a, nullptr});
    // With clips this is the number of clips, otherwise the theme's present beat count; the other
    // lists are measured against it.
    const size_t beats = s.listAudios.size();
    WarnLength(r.icons, "--icons", beats);
    WarnLength(r.idle, "--idle", beats);
    WarnLength(r.inactive, "--inactive", beats);
    WarnLength(r.anims, "--anims", beats);

    // This changes the catalogue in memory only, so returning here leaves the file untouched.
    if (!game::AddBeatsToTheme(*catalogue, s)) return 1;
    // With 3 themes and index 5, themes 3 to 4 are reported as added empty, and the next warning
    // reports theme 5 as new. With index 3 there is no gap, and only the next warning appears.
    if (size_t(*theme) > themeCount)
        Log::Warning("fill: themes " + std::to_string(themeCount) + " to " + std::to_string(*theme - 1) +
                     " were added empty; give them a name, decor, performers and beats");
    if (size_t(*theme) >= themeCount)
        Log::Warning("fill: theme " + std::to_string(*theme) + " is new; give it a name, decor and performers");
    if (!WriteAtomically(path, game::CatalogueFileText(*catalogue))) return 1;
    // The theme is looked up again after the edit, as adding themes can move the vector's elements
    // and leave an earlier reference dangling.
    const game::ThemeBeat& t = catalogue->listThemeBeats[size_t(*theme)];
    std::printf("%s: theme %d%s filled: %zu beats\n", path.c_str(), *theme,
                t.Name.empty() ? "" : (" (\"" + t.Name + "\")").c_str(), t.Beats.size());
    return 0;
}

int RunTrim(const TrimRequest& r) {
    if (r.maxVerses < 1) {
        Log::Error("trim: --max-verses " + std::to_string(r.maxVerses) + " must be at least 1 (a beat keeps its first verse)");
        return 1;
    }
    const std::string path = CataloguePath(r.catalogue);
    std::optional<game::BeatCatalogueData> catalogue = ReadForEditing(path);
    if (!catalogue) return 1;
    // Trim cannot create a theme, so here an index past the end is an error.
    const std::optional<int> theme = ResolveTheme(*catalogue, r.theme, false, "trim");
    if (!theme) return 1;
    game::AuthoringSettings s;
    s.editorThemeIndex = *theme;
    s.editorMaxVerseCount = r.maxVerses;
    float duration = 999;  // as at the conductor's set-up
    int maxVerseCount = 0;
    // TrimThemeVerses edits the catalogue in place, so a full copy is kept to compare with
    // afterwards.
    const game::BeatCatalogueData before = *catalogue;
    if (!game::TrimThemeVerses(*catalogue, s, duration, maxVerseCount)) return 1;
    bool changed = false;
    const auto& was = before.listThemeBeats[size_t(*theme)].Beats;
    const auto& now = catalogue->listThemeBeats[size_t(*theme)].Beats;
    // Beats are compared by position, which relies on trimming shortening the verse lists without
    // adding beats.
    for (size_t i = 0; i < now.size(); ++i) changed = changed || was[i].VersePaths != now[i].VersePaths;
    // When no verse list changed, the file is not rewritten, so a catalogue formatted by hand
    // keeps its layout and the command still succeeds.
    if (!changed) {
        std::printf("%s: theme %d has at most %d verses; nothing to trim\n", path.c_str(), *theme, maxVerseCount);
        return 0;
    }
    if (!WriteAtomically(path, game::CatalogueFileText(*catalogue))) return 1;
    std::printf("%s: theme %d trimmed from %d to %d verses\n", path.c_str(), *theme, maxVerseCount, r.maxVerses);
    return 0;
}

int RunCheck(const std::string& catalogue, bool pathsOnly) {
    const std::string path = CataloguePath(catalogue);
    const std::optional<std::string> text = ReadFile(path);
    if (!text) return 1;
    // The check reads through ReadCatalogue rather than ReadForEditing, because it needs a report
    // with the problems and whatever could be used, not a yes or no on editing.
    const game::CatalogueReport report =
        game::ReadCatalogue(*text, path, pathsOnly ? game::CatalogueCheck::PathsOnly : game::CatalogueCheck::Full);
    for (const game::CatalogueProblem& p : report.Problems)
        std::printf("%s: %s\n", p.Level == engine::LogLevel::Error ? "error" : "warning", p.Text.c_str());
    size_t beats = 0;
    for (const game::ThemeBeat& t : report.Catalogue.listThemeBeats) beats += t.Beats.size();
    std::printf("%s: %zu themes, %zu beats usable; %zu problems\n", path.c_str(), report.Catalogue.listThemeBeats.size(),
                beats, report.Problems.size());
    // Warnings count as well as errors, so a catalogue with a single warning returns 1.
    return report.Problems.empty() ? 0 : 1;
}

int RunCheckPack(const std::string& folder, bool pathsOnly) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path pack = fs::path(folder).lexically_normal();
    const std::string name = (pack.filename().empty() ? pack.parent_path() : pack).filename().string();
    // The name is empty for a path such as "/", which has no last component to serve as a pack
    // name.
    if (name.empty() || !fs::is_directory(pack, ec)) {
        engine::Log::Error("check: " + folder + " is not a folder");
        return 1;
    }
    // ReadPack is given only a name, so the packs root has to be set to the folder's parent before
    // it is called. Making the path absolute first gives a bare name a parent: "night" run from
    // /work/packs sets the root to /work/packs.
    engine::Resources::SetPacksRoot(fs::absolute(pack, ec).parent_path().string());
    const game::CatalogueReport report =
        game::ReadPack(name, pathsOnly ? game::CatalogueCheck::PathsOnly : game::CatalogueCheck::Full);
    for (const game::CatalogueProblem& p : report.Problems)
        std::printf("%s: %s\n", p.Level == engine::LogLevel::Error ? "error" : "warning", p.Text.c_str());
    size_t beats = 0;
    for (const game::ThemeBeat& t : report.Catalogue.listThemeBeats) beats += t.Beats.size();
    // Only errors make a pack unusable, yet the exit code below counts warnings too. A pack with
    // one warning is therefore printed without the closing remark and still returns 1.
    const bool usable = std::none_of(report.Problems.begin(), report.Problems.end(),
                                     [](const auto& p) { return p.Level == engine::LogLevel::Error; });
    std::printf("pack %s: %zu themes, %zu beats; %zu problems%s\n", name.c_str(), report.Catalogue.listThemeBeats.size(),
                beats, report.Problems.size(), usable ? "" : "; the game leaves it out");
    return report.Problems.empty() ? 0 : 1;
}

}  // namespace author
