/*
 * Pack folders are turned into extra themes at the end of an already loaded catalogue. AddPacks
 * walks the sorted folder names and has ReadPack handle one at a time: the JSON is parsed, its
 * file paths are rewritten to content paths, and the result goes back to text for ReadCatalogue,
 * so packs and built-in content share one checker. Beat IDs are then shifted into the pack's own
 * range. A pack's themes are appended only after its whole report is known to hold no error, so a
 * failing pack leaves the catalogue untouched.
 */
#include "game/content/ContentPacks.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace game {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using engine::LogLevel;

// Warnings do not count, so a pack that only has warnings is still added.
bool HasError(const std::vector<CatalogueProblem>& problems) {
    return std::any_of(problems.begin(), problems.end(), [](const auto& p) { return p.Level == LogLevel::Error; });
}

// A pack path as written: refused when it could name a file outside the pack.
const char* PackPathProblem(const std::string& path) {
    if (path.find('\0') != std::string::npos) return "contains a NUL character";
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return "is absolute";
    // Compares whole path components: "a..b.png" passes, while "art/../b.png" is refused even
    // though it would resolve inside the pack.
    for (const auto& part : fs::path(path))
        if (part == "..") return "climbs out of the pack folder";
    return nullptr;
}

// Rewrites every path of the pack's catalogue to "packs/NAME/<path>". One that could name a file
// outside the pack stays as written, for the catalogue read to refuse, naming its entry.
void Rebase(Json& root, const std::string& prefix) {
    auto fix = [&](Json& member, const std::string&) {
        if (!member.is_string()) return;  // the catalogue read reports wrong types
        const std::string path = member.get<std::string>();
        if (path.empty() || PackPathProblem(path)) return;
        member = prefix + path;
    };
    // The is_object and contains tests must come first: operator[] on a mutable JSON object
    // inserts a null member for a missing key, which would change the text that is checked later.
    if (!root.is_object() || !root.contains("themes") || !root["themes"].is_array()) return;
    size_t t = 0;
    for (Json& theme : root["themes"]) {
        const std::string label = "theme " + std::to_string(t++);
        if (!theme.is_object()) continue;
        for (const char* key : {"background", "loudspeaker"})
            if (theme.contains(key)) fix(theme[key], label + " " + key);
        if (!theme.contains("beats") || !theme["beats"].is_array()) continue;
        size_t b = 0;
        for (Json& beat : theme["beats"]) {
            const std::string beatLabel = label + " beat " + std::to_string(b++);
            if (!beat.is_object()) continue;
            for (const char* key : {"iconOn", "iconOff", "humanIdle", "humanInActive", "animActive"})
                if (beat.contains(key)) fix(beat[key], beatLabel + " " + key);
            if (beat.contains("verses") && beat["verses"].is_array()) {
                size_t v = 0;
                for (Json& verse : beat["verses"]) fix(verse, beatLabel + " verse " + std::to_string(++v));
            }
        }
    }
}

}  // namespace

int PackFirstBeatId(const std::string& name) {
    // Saved IDs depend on these constants and on the byte order, so changing either moves existing
    // packs' beats. Reading bytes as unsigned char keeps non-ASCII names from hashing differently
    // where char is signed.
    uint32_t hash = 2166136261u;  // FNV-1a: the same range for a name on every machine and run
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    // An empty name leaves the hash at 2166136261, slot 36261, giving 363,610,000. The last slot
    // ends at 1,000,999,999, which still fits a 32-bit int.
    return kPackIdFirst + kPackIdSpan * int(hash % uint32_t(kPackIdSlots));
}

std::vector<std::string> PackNames() {
    std::vector<std::string> names;
    const std::string& root = engine::Resources::PacksRoot();
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) return names;
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.is_directory(ec)) names.push_back(entry.path().filename().string());
    // Directory iteration has no guaranteed order. Sorting fixes the order of the themes and which
    // of two packs with the same range is kept.
    std::sort(names.begin(), names.end());
    return names;
}

CatalogueReport ReadPack(const std::string& name, CatalogueCheck check) {
    CatalogueReport report;
    const std::string prefix = "packs/" + name + "/";
    const std::string source = prefix + "catalogue.json";
    if (!engine::Resources::Exists(source)) {
        report.Problems.push_back({LogLevel::Error, source + ": not found (a pack needs its own catalogue.json)"});
        return report;
    }
    const std::optional<std::string> text = engine::Resources::ReadText(source);
    if (!text) {
        report.Problems.push_back({LogLevel::Error, source + ": cannot be read"});
        return report;
    }
    // Too deep to parse safely: left for the catalogue read to refuse.
    Json root = engine::JsonDepthProblem(*text) ? Json(Json::value_t::discarded) : Json::parse(*text, nullptr, false);
    std::string rebased = *text;  // not JSON: the catalogue read says so
    if (!root.is_discarded()) {
        Rebase(root, prefix);
        rebased = root.dump();
    }
    report = ReadCatalogue(rebased, source, check, {}, true);  // a pack's loops last a beat at least
    const int first = PackFirstBeatId(name);
    for (ThemeBeat& theme : report.Catalogue.listThemeBeats)
        for (BeatItemData& beat : theme.Beats) {
            // IDs 0 to 9,999 fit; 10,000 would land on the first ID of the next slot. The error
            // makes AddPacks drop the pack, so leaving this beat's ID unshifted does no harm
            // there.
            if (beat.ID >= kPackIdSpan) {
                report.Problems.push_back({LogLevel::Error, source + ": theme \"" + theme.Name + "\" beat \"" + beat.Name +
                                                                "\": id " + std::to_string(beat.ID) + " is not below " +
                                                                std::to_string(kPackIdSpan)});
                continue;
            }
            // In slot 23 the range starts at 1,230,000, so beat 4 becomes 1,230,004.
            beat.ID = first + beat.ID;
        }
    return report;
}

void AddPacks(BeatCatalogueData& catalogue, CatalogueCheck check) {
    std::map<int, std::string> ranges;
    for (const std::string& name : PackNames()) {
        CatalogueReport report = ReadPack(name, check);
        for (const CatalogueProblem& p : report.Problems) engine::Log::Write(p.Level, p.Text);
        const std::string pack = "pack \"" + name + "\" (" + engine::Resources::PacksRoot() + "/" + name + ")";
        if (HasError(report.Problems)) {
            engine::Log::Error(pack + " is left out: it has errors (quiv-author check lists them)");
            continue;
        }
        // Range starts are whole multiples of the span apart, so two ranges are either identical
        // or disjoint and comparing starts is enough. Packs with errors were skipped above and
        // claim no range.
        const auto [it, isNew] = ranges.try_emplace(PackFirstBeatId(name), name);
        if (!isNew) {
            engine::Log::Error(pack + " is left out: its beat IDs would be those of pack \"" + it->second +
                               "\"; rename its folder");
            continue;
        }
        // Beats and performers are matched by index, so a theme without performers gets an empty
        // ThemeHuman; otherwise later packs' performers would slide onto the wrong themes.
        for (size_t t = 0; t < report.Catalogue.listThemeBeats.size(); ++t) {
            catalogue.listThemeBeats.push_back(std::move(report.Catalogue.listThemeBeats[t]));
            catalogue.listThemeHumans.push_back(t < report.Catalogue.listThemeHumans.size()
                                                    ? std::move(report.Catalogue.listThemeHumans[t])
                                                    : ThemeHuman{});
        }
        // The themes were moved out one by one, which leaves the vector's size, and so this count,
        // intact.
        engine::Log::Info(pack + ": " + std::to_string(report.Catalogue.listThemeBeats.size()) + " themes added");
    }
}

}  // namespace game
