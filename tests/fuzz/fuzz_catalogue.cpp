// The catalogue: any text gives a catalogue and its problems (paths checked
// against the shipped content); what the authoring tool parses, it writes back
// in a layout that parses to the same text.
#include "game/content/CatalogueLoader.h"
#include "tests/fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string_view text = fuzz::Text(data, size);
    const game::CatalogueReport report = game::ReadCatalogue(text, "catalogue.json", game::CatalogueCheck::PathsOnly);
    (void)game::CatalogueToJson(report.Catalogue).dump();
    std::vector<std::string> problems;
    if (const auto edited = game::ParseCatalogueForEditing(text, "catalogue.json", problems)) {
        const std::string written = game::CatalogueFileText(*edited);
        std::vector<std::string> again;
        const auto reread = game::ParseCatalogueForEditing(written, "catalogue.json", again);
        QUIV_FUZZ_CHECK(reread.has_value(), "what the tool writes, it reads");
        QUIV_FUZZ_CHECK(game::CatalogueFileText(*reread) == written, "a rewrite is stable");
    }
    return 0;
}
