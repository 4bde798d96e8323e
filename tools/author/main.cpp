// quiv-author: content authoring commands, one subcommand each.
//
//   quiv-author mix --out preview.wav a.ogg b.ogg
//   quiv-author render take.quivmix --out again.flac
//   quiv-author fill --theme pop --verse 0 --clips music/pop/beat_v1.wav,music/pop/bass_v1.wav
//   quiv-author trim --theme pop --max-verses 1
//   quiv-author check
//   quiv-author check PACK_FOLDER
//
// Each subcommand registers itself through one Add* function below.
#include <CLI/CLI.hpp>  // command line

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "tools/author/CatalogueCommands.h"
#include "tools/author/MixCommand.h"
#include "tools/author/RenderCommand.h"

namespace {

void AddMix(CLI::App& app, int& result) {
    struct Args {
        std::vector<std::string> inputs;
        std::string out;
        bool raw = false;
    };
    auto args = std::make_shared<Args>();
    CLI::App* mix = app.add_subcommand("mix", "Mix clips aligned at sample 0 into one WAV file (48 kHz stereo float), through the game's master bus");
    mix->add_option("--out", args->out, "The WAV file to write, as long as the longest clip")->required()->option_text("FILE.wav REQUIRED");
    mix->add_option("inputs", args->inputs, "Clips to mix (WAV, FLAC, Ogg Vorbis; any rate, resampled to 48 kHz)")->required();
    mix->add_flag("--raw", args->raw, "The plain sum of the clips, without the master bus (clamped only past full scale)");
    mix->callback([args, &result] { result = author::RunMix(args->inputs, args->out, args->raw); });
}

void AddRender(CLI::App& app, int& result) {
    struct Args {
        std::string mix, out, contentDir;
    };
    auto args = std::make_shared<Args>();
    CLI::App* render = app.add_subcommand(
        "render", "Render a mix file (.quivmix, saved beside each recording of the stage) offline, equal to its recording to the sample");
    render->add_option("mix", args->mix, "The mix file")->required()->option_text("MIX.quivmix");
    render->add_option("--out", args->out, "The sound file to write: .wav (32-bit float), .flac (24-bit) or .ogg (Vorbis)")
        ->required()
        ->option_text("FILE REQUIRED");
    render->add_option("--content-dir", args->contentDir, "The content folder whose catalogue the mix names (default: the build's)")
        ->option_text("DIR");
    render->callback([args, &result] {
        if (!args->contentDir.empty() && !engine::Resources::SetContentRoot(args->contentDir)) {
            result = 1;
            return;
        }
        result = author::RunRender(args->mix, args->out);
    });
}

// The options every catalogue command takes: which file, and which content folder its paths are in.
struct CatalogueOptions {
    std::string catalogue;
    std::string contentDir;
};

void AddCatalogueOptions(CLI::App* command, CatalogueOptions& options) {
    command->add_option("--catalogue", options.catalogue, "The catalogue file (default: catalogue.json of the content folder)")
        ->option_text("FILE");
    command->add_option("--content-dir", options.contentDir,
                        "The content folder the catalogue's paths are in (default: the build's; its generated/ is searched too)")
        ->option_text("DIR");
}

// "a,,b" is three entries: an empty one stands for its beat, so none may be dropped or shifted.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t at = 0;
    for (size_t comma; (comma = text.find(',', at)) != std::string::npos; at = comma + 1) items.push_back(text.substr(at, comma - at));
    items.push_back(text.substr(at));
    return items;
}

// False (the reason logged) when the content folder given cannot be used.
bool UseContentDir(const CatalogueOptions& options) {
    return options.contentDir.empty() || engine::Resources::SetContentRoot(options.contentDir);
}

void AddFill(CLI::App& app, int& result) {
    struct Args {
        CatalogueOptions where;
        std::string theme;
        int verse = 0;
        std::string clips, icons, idle, inactive, anims;  // comma lists, split by SplitList
    };
    auto args = std::make_shared<Args>();
    CLI::App* fill = app.add_subcommand(
        "fill", "Fill a theme's beats from lists of files (content paths, comma-separated); a list not given is left as it is");
    AddCatalogueOptions(fill, args->where);
    fill->add_option("--theme", args->theme, "Theme index (an index past the end appends themes) or name")->required()->option_text("T REQUIRED");
    CLI::Option* verse = fill->add_option("--verse", args->verse, "Verse slot the clips go into, from 0 (needed with --clips); later verses are dropped")
                                ->option_text("V");
    CLI::Option* clips = fill->add_option("--clips", args->clips, "One clip per beat; their number is the theme's beat count, later beats are dropped")
                               ->option_text("FILE,...");
    CLI::Option* icons = fill->add_option("--icons", args->icons, "Tile icons (iconOn), one per beat")->option_text("FILE,...");
    CLI::Option* idle = fill->add_option("--idle", args->idle, "Performer images with the beat placed (humanIdle), one per beat")
                              ->option_text("FILE,...");
    CLI::Option* inactive = fill->add_option("--inactive", args->inactive, "Performer muted images (humanInActive), one per beat")
                                  ->option_text("FILE,...");
    CLI::Option* anims = fill->add_option("--anims", args->anims, "Performer skeletons (animActive), one per beat")
                               ->option_text("FILE,...");
    fill->callback([=, &result] {
        if (!UseContentDir(args->where)) {
            result = 1;
            return;
        }
        author::FillRequest r;
        r.catalogue = args->where.catalogue;
        r.theme = args->theme;
        if (verse->count()) r.verse = args->verse;
        if (clips->count()) r.clips = SplitList(args->clips);
        if (icons->count()) r.icons = SplitList(args->icons);
        if (idle->count()) r.idle = SplitList(args->idle);
        if (inactive->count()) r.inactive = SplitList(args->inactive);
        if (anims->count()) r.anims = SplitList(args->anims);
        result = author::RunFill(r);
    });
}

void AddTrim(CLI::App& app, int& result) {
    struct Args {
        CatalogueOptions where;
        author::TrimRequest request;
    };
    auto args = std::make_shared<Args>();
    CLI::App* trim = app.add_subcommand("trim", "Cut every verse list of a theme down to a number of verses");
    AddCatalogueOptions(trim, args->where);
    trim->add_option("--theme", args->request.theme, "Theme index or name")->required()->option_text("T REQUIRED");
    trim->add_option("--max-verses", args->request.maxVerses, "Verses each beat keeps (at least 1)")->required()->option_text("N REQUIRED");
    trim->callback([args, &result] {
        args->request.catalogue = args->where.catalogue;
        result = UseContentDir(args->where) ? author::RunTrim(args->request) : 1;
    });
}

void AddCheck(CLI::App& app, int& result) {
    struct Args {
        CatalogueOptions where;
        bool pathsOnly = false;
        std::string pack;
    };
    auto args = std::make_shared<Args>();
    CLI::App* check = app.add_subcommand(
        "check", "Load the catalogue (or the content pack PACK) as the game does and list every problem (exit 1 if any)");
    AddCatalogueOptions(check, args->where);
    check->add_flag("--paths-only", args->pathsOnly, "Only check that every file is there; decode nothing");
    check->add_option("PACK", args->pack, "A content pack's folder (packs/NAME in the data folder) to check instead");
    check->callback([args, &result] {
        if (!args->pack.empty()) {
            result = author::RunCheckPack(args->pack, args->pathsOnly);
            return;
        }
        result = UseContentDir(args->where) ? author::RunCheck(args->where.catalogue, args->pathsOnly) : 1;
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"quiv-author: content tools for Quiv"};
    app.require_subcommand(1);
    int result = 0;
    AddMix(app, result);
    AddRender(app, result);
    AddFill(app, result);
    AddTrim(app, result);
    AddCheck(app, result);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help prints and ends well; a bad command line ends with 1.
        return app.exit(e) == 0 ? 0 : 1;
    }
    return result;
}
