/*
 * Builds the CLI11 parser for five subcommands and has it write straight into the caller's
 * Command. Each Add function binds its options to fields by reference and leaves a callback that
 * records which command was chosen, so nothing is filled in until ParseCommandLine calls parse.
 * Fill is the exception: its lists are held as text first and split in its callback. Fill, trim
 * and check share command.where for the catalogue and content folder.
 */
#include "tools/author/CommandLine.h"

#include <CLI/CLI.hpp>  // command line

#include <memory>

namespace author {
namespace {

void AddMix(CLI::App& app, Command& command) {
    Command::Mix& args = command.mix;
    CLI::App* mix = app.add_subcommand("mix", "Mix clips aligned at sample 0 into one WAV file (48 kHz stereo float), through the game's master bus");
    mix->add_option("--out", args.out, "The WAV file to write, as long as the longest clip")->required()->option_text("FILE.wav REQUIRED");
    // A name without dashes makes this positional, and since it is bound to a vector it takes one
    // or more files; required() refuses an empty list.
    mix->add_option("inputs", args.inputs, "Clips to mix (WAV, FLAC, Ogg Vorbis; any rate, resampled to 48 kHz)")->required();
    mix->add_flag("--raw", args.raw, "The plain sum of the clips, without the master bus (clamped only past full scale)");
    mix->callback([&command] { command.name = Command::Name::Mix; });
}

void AddRender(CLI::App& app, Command& command) {
    Command::Render& args = command.render;
    CLI::App* render = app.add_subcommand(
        "render", "Render a mix file (.quivmix, saved beside each recording of the stage) offline, equal to its recording to the sample");
    render->add_option("mix", args.mix, "The mix file")->required()->option_text("MIX.quivmix");
    render->add_option("--out", args.out, "The sound file to write: .wav (32-bit float), .flac (24-bit) or .ogg (Vorbis)")
        ->required()
        ->option_text("FILE REQUIRED");
    // Render keeps its content folder in its own field, not in command.where, so whoever runs the
    // command must read the one that belongs to it.
    render->add_option("--content-dir", args.contentDir, "The content folder whose catalogue the mix names (default: the build's)")
        ->option_text("DIR");
    render->callback([&command] { command.name = Command::Name::Render; });
}

// The options are kept by reference, so the object passed in must outlive the parse. A field stays
// empty when its option is not given.
void AddCatalogueOptions(CLI::App* subcommand, CatalogueOptions& options) {
    subcommand->add_option("--catalogue", options.catalogue, "The catalogue file (default: catalogue.json of the content folder)")
        ->option_text("FILE");
    subcommand->add_option("--content-dir", options.contentDir,
                           "The content folder the catalogue's paths are in (default: the build's; its generated/ is searched too)")
        ->option_text("DIR");
}

// "a,,b" is three entries: an empty one stands for its beat, so none may be dropped or shifted.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t at = 0;
    for (size_t comma; (comma = text.find(',', at)) != std::string::npos; at = comma + 1) items.push_back(text.substr(at, comma - at));
    // The piece after the last comma is added even when empty: "a," gives "a" and "", and a text
    // with no comma, even an empty one, gives one entry.
    items.push_back(text.substr(at));
    return items;
}

void AddFill(CLI::App& app, Command& command) {
    struct Lists {
        int verse = 0;
        std::string clips, icons, idle, inactive, anims;  // comma lists, split by SplitList
    };
    // The callback runs during parse, after this function has returned, so the values the options
    // write to must live on the heap; the callback's copy of the pointer keeps them alive.
    auto args = std::make_shared<Lists>();
    CLI::App* fill = app.add_subcommand(
        "fill", "Fill a theme's beats from lists of files (content paths, comma-separated); a list not given is left as it is");
    AddCatalogueOptions(fill, command.where);
    fill->add_option("--theme", command.fill.theme, "Theme index (an index past the end appends themes) or name")->required()->option_text("T REQUIRED");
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
    // Copies the shared pointer and the Option pointers, which belong to the app, while command is
    // held by reference so that the results reach the caller.
    fill->callback([=, &command] {
        command.name = Command::Name::Fill;
        FillRequest& r = command.fill;
        // RunFill receives only the fill request, so the shared --catalogue value has to be copied
        // into it here.
        r.catalogue = command.where.catalogue;
        // count() tells an option that was given from one left out: "--verse 0" sets the verse,
        // though 0 is also the default. The same test keeps an absent list from becoming a list of
        // one empty entry.
        if (verse->count()) r.verse = args->verse;
        if (clips->count()) r.clips = SplitList(args->clips);
        if (icons->count()) r.icons = SplitList(args->icons);
        if (idle->count()) r.idle = SplitList(args->idle);
        if (inactive->count()) r.inactive = SplitList(args->inactive);
        if (anims->count()) r.anims = SplitList(args->anims);
    });
}

void AddTrim(CLI::App& app, Command& command) {
    CLI::App* trim = app.add_subcommand("trim", "Cut every verse list of a theme down to a number of verses");
    AddCatalogueOptions(trim, command.where);
    trim->add_option("--theme", command.trim.theme, "Theme index or name")->required()->option_text("T REQUIRED");
    trim->add_option("--max-verses", command.trim.maxVerses, "Verses each beat keeps (at least 1)")->required()->option_text("N REQUIRED");
    trim->callback([&command] {
        command.name = Command::Name::Trim;
        // As with fill, RunTrim sees only its own request.
        command.trim.catalogue = command.where.catalogue;
    });
}

void AddCheck(CLI::App& app, Command& command) {
    CLI::App* check = app.add_subcommand(
        "check", "Load the catalogue (or the content pack PACK) as the game does and list every problem (exit 1 if any)");
    AddCatalogueOptions(check, command.where);
    check->add_flag("--paths-only", command.check.pathsOnly, "Only check that every file is there; decode nothing");
    // Optional: when it is given, quiv-author-full checks the pack and uses neither --catalogue
    // nor --content-dir.
    check->add_option("PACK", command.check.pack, "A content pack's folder (packs/NAME in the data folder) to check instead");
    check->callback([&command] { command.name = Command::Name::Check; });
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, Command& command) {
    CLI::App app{"quiv-author: content tools for Quiv"};
    // Exactly one subcommand must be given; none at all counts as a bad command line.
    app.require_subcommand(1);
    AddMix(app, command);
    AddRender(app, command);
    AddFill(app, command);
    AddTrim(app, command);
    AddCheck(app, command);
    try {
        // Stores the values, then runs the chosen subcommand's callback. Help and errors both
        // arrive as exceptions; exit() prints the message, and CLI11's various error codes are all
        // reduced to 1.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help prints and ends well; a bad command line ends with 1.
        return app.exit(e) == 0 ? 0 : 1;
    }
    // Only now does command.name mean anything, as it starts out as Mix before any parsing.
    return std::nullopt;
}

}  // namespace author
