// CatalogueLoader: content/catalogue.json to a BeatCatalogueData, and back.
//
// The game loads the catalogue once at start. Every entry is checked: a theme
// or beat with a missing or wrong-typed field, a file that is not there, a beat
// without a first verse or a theme without beats is reported with the file and
// the entry named, e.g.
//   catalogue.json: theme "pop" beat 4 ("bass"): verse 1 file music/pop/bass_v1.wav not found (beat left out)
// and left out; the rest loads. A beat left out keeps its place in its theme
// (BeatItemData::LeftOut), so the IDs of the beats after it do not move. A
// beat's ID is its "id"; a beat without one is known by its place in the file
// (as before beats had ids), and an ID used twice leaves the later beat out. A file that cannot be read or parsed gives an
// empty catalogue and an error. docs/content.md describes the format.
//
//   game::BeatCatalogueData cat = game::LoadCatalogue();             // the game: lengths and skeletons, no samples
//   auto report = game::ReadCatalogue(text, "catalogue.json", game::CatalogueCheck::PathsOnly);
//   for (const auto& p : report.Problems) std::puts(p.Text.c_str());
//
// The authoring tool edits the file through ParseCatalogueForEditing, which
// keeps every entry as written, and CatalogueFileText, which writes it back in
// one stable layout (2-space indent, members in a fixed order).
//
// One thread at a time (the game reads it on the loading worker; clips and skeletons load
// through the engine's caches).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/JsonRecord.h"  // the engine's JSON type (nlohmann::ordered_json)
#include "engine/core/Log.h"
#include "game/content/BeatCatalogue.h"

namespace game {

enum class CatalogueCheck {
    PathsOnly,  // resolve every path and check the file is there; nothing decoded
    Lengths,    // the game's: also read every clip's length from its header (no samples), decode the
                // skeletons to check the animations and skins the stage asks for, then let them go;
                // the loops and skeletons are decoded when their theme's stage opens (ThemeClips.h,
                // BeatController::SetUp)
    Full,       // as Lengths, keeping the skeletons, and decode every clip too
};

struct CatalogueProblem {
    engine::LogLevel Level;  // Error: its entry was left out (or nothing loaded); Warning: kept
    std::string Text;        // names the file and the entry
};

struct CatalogueReport {
    BeatCatalogueData Catalogue;  // the entries that passed
    std::vector<CatalogueProblem> Problems;
};

// Reads a catalogue from the content folder, logging every problem.
// `progress`, when given, hears the share of themes read so far (0 to 1; on the reading thread).
BeatCatalogueData LoadCatalogue(const std::string& relativePath = "catalogue.json",
                                CatalogueCheck check = CatalogueCheck::Lengths,
                                const std::function<void(float)>& progress = {});
// Checks a catalogue text; `source` names it in the messages. Logs no lines of
// its own (the decoders log why a file they were given is unusable). A loop whose
// header claims more than its file holds is unusable in any read; with
// `loopsFillABeat` (packs), a loop shorter than a beat of its theme (at its bpm;
// a quarter second without one) is a problem too: the stage's clock runs once
// per its shortest loop.
CatalogueReport ReadCatalogue(std::string_view text, const std::string& source, CatalogueCheck check,
                              const std::function<void(float)>& progress = {}, bool loopsFillABeat = false);

// For editing: every entry as written (empty paths and any number of performers
// allowed, nothing resolved), or nullopt when the text is not JSON, a member has
// the wrong type or is unknown (a rewrite would lose it); `problems` says which.
std::optional<BeatCatalogueData> ParseCatalogueForEditing(std::string_view text, const std::string& source,
                                                          std::vector<std::string>& problems);
// The file's JSON, and its text: what ParseCatalogueForEditing reads back unchanged.
nlohmann::ordered_json CatalogueFileJson(const BeatCatalogueData& catalogue);
std::string CatalogueFileText(const BeatCatalogueData& catalogue);

// For the automation command `catalogue`: every theme with its performers and
// beats (ID, verse files, each verse's length in samples at 48 kHz or null
// when not known, IsVideo).
nlohmann::ordered_json CatalogueToJson(const BeatCatalogueData& catalogue);

}  // namespace game
