// The command line of quiv-author, read in one place.
//
// Two programs read it: quiv-author itself (main.cpp), which runs mix in its
// own process and loads only engine_base, and quiv-author-full beside it
// (full_main.cpp), the whole tool on the game, which quiv-author starts in its
// place for every other command, with the same arguments. Both parse with this
// one definition, so help, messages and exit codes are the same whichever runs,
// and a bad command line is refused before anything heavy is started.
//
//   author::Command command;
//   if (const std::optional<int> done = author::ParseCommandLine(argc, argv, command)) return *done;
//   if (command.name == author::Command::Name::Mix) ...
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/author/CatalogueCommands.h"

namespace author {

// Which content folder and catalogue file a catalogue command (fill, trim, check) works on.
struct CatalogueOptions {
    std::string catalogue;   // "" for catalogue.json of the content folder
    std::string contentDir;  // "" for the build's (or the installed) content folder
};

struct Command {
    enum class Name { Mix, Render, Fill, Trim, Check };
    Name name = Name::Mix;

    struct Mix {
        std::vector<std::string> inputs;
        std::string out;
        bool raw = false;
    } mix;
    struct Render {
        std::string mix, out, contentDir;
    } render;
    CatalogueOptions where;  // fill, trim and check
    FillRequest fill;
    TrimRequest trim;
    struct Check {
        bool pathsOnly = false;
        std::string pack;  // a content pack's folder to check instead of the catalogue
    } check;
};

// Reads argv into command. Empty when one command is to run; otherwise the exit code to end with now
// (0 after --help, 1 for a bad command line, its message already printed).
std::optional<int> ParseCommandLine(int argc, char** argv, Command& command);

}  // namespace author
