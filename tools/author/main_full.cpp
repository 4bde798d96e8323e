// quiv-author-full: the whole authoring tool, every command run in its own process.
//
// quiv-author starts it, from the folder quiv-author itself is in, for every
// command but mix (which it runs itself, without loading the game's window,
// drawing and text libraries). It reads the same command line (CommandLine.h),
// so it can also be run by its own name.
#include "engine/core/Resources.h"
#include "tools/author/CatalogueCommands.h"
#include "tools/author/CommandLine.h"
#include "tools/author/MixCommand.h"
#include "tools/author/RenderCommand.h"

namespace {

// False (the reason logged) when the content folder given cannot be used.
bool UseContentDir(const std::string& folder) { return folder.empty() || engine::Resources::SetContentRoot(folder); }

int Run(const author::Command& c) {
    using Name = author::Command::Name;
    switch (c.name) {
        case Name::Mix:
            return author::RunMix(c.mix.inputs, c.mix.out, c.mix.raw);
        case Name::Render:
            return UseContentDir(c.render.contentDir) ? author::RunRender(c.render.mix, c.render.out) : 1;
        case Name::Fill:
            return UseContentDir(c.where.contentDir) ? author::RunFill(c.fill) : 1;
        case Name::Trim:
            return UseContentDir(c.where.contentDir) ? author::RunTrim(c.trim) : 1;
        case Name::Check:
            if (!c.check.pack.empty()) return author::RunCheckPack(c.check.pack, c.check.pathsOnly);
            return UseContentDir(c.where.contentDir) ? author::RunCheck(c.where.catalogue, c.check.pathsOnly) : 1;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    author::Command command;
    if (const std::optional<int> done = author::ParseCommandLine(argc, argv, command)) return *done;
    return Run(command);
}
