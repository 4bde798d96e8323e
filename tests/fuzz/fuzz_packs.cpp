// The pack layer: a pack's catalogue (its first line stands for a path a pack
// may name) is read, or left out with its problems, never thrown out of; and a
// content path into a pack resolves only to a file inside that pack's folder,
// whatever "..", link or odd name it holds. The pack holds a link that leads out
// and a folder of its own, so both ways are tried.
#include <filesystem>

#include "engine/core/Resources.h"
#include "game/content/ContentPacks.h"
#include "tests/fuzz/FuzzKit.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const std::string root = [] {
        const std::string packs = fuzz::Scratch() + "/packs";
        fuzz::Clear(packs + "/p/art");
        fuzz::WriteFile(packs + "/p/art/a.png", "not a picture");
        fs::create_symlink("/", packs + "/p/out");
        fs::create_symlink("art", packs + "/p/in");
        engine::Resources::SetPacksRoot(packs);
        return packs;
    }();
    static const fs::path home = fs::weakly_canonical(root + "/p");
    const std::string_view text = fuzz::Text(data, size);
    const size_t newline = text.find('\n');
    const std::string path(text.substr(0, newline));
    if (const auto file = engine::Resources::Path("packs/p/" + path)) {
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(*file, ec);
        if (!ec) {
            const auto [end, rest] = std::mismatch(home.begin(), home.end(), real.begin(), real.end());
            QUIV_FUZZ_CHECK(end == home.end(), "a pack's path stays in its folder");
        }
    }
    fuzz::WriteFile(root + "/p/catalogue.json", newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1));
    const game::CatalogueReport report = game::ReadPack("p", game::CatalogueCheck::PathsOnly);
    for (const auto& theme : report.Catalogue.listThemeBeats)
        for (const auto& beat : theme.Beats) QUIV_FUZZ_CHECK(beat.ID < 0 || beat.ID < game::kPackIdSpan + game::PackFirstBeatId("p"), "a pack's IDs in its range");
    return 0;
}
