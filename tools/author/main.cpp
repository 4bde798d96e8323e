// quiv-author: content authoring commands, one subcommand each.
//
//   quiv-author mix --out preview.wav a.ogg b.ogg
//   quiv-author render take.quivmix --out again.flac
//   quiv-author fill --theme pop --verse 0 --clips music/pop/beat_v1.wav,music/pop/bass_v1.wav
//   quiv-author trim --theme pop --max-verses 1
//   quiv-author check
//   quiv-author check PACK_FOLDER
//
// This program runs mix itself and is linked with engine_base alone, so a mix
// starts without loading the hundred libraries of the window, drawing and
// text (a third of a short mix's time went there). Every other command needs
// the game: once its command line is found good, quiv-author-full, from the
// folder this program is in (never from PATH or the current folder), replaces
// this process with the same arguments, so its output and exit code are the
// command's own.
#include <unistd.h>  // execv

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "tools/author/CommandLine.h"
#include "tools/author/MixCommand.h"

namespace {

constexpr const char* kFullTool = "quiv-author-full";

// Replaces this process with quiv-author-full; returns 1, the reason logged, only when that cannot be done.
int HandOver(char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        engine::Log::Error(std::string("quiv-author: cannot find its own folder (/proc/self/exe): ") + ec.message());
        return 1;
    }
    const std::string full = (self.parent_path() / kFullTool).string();
    execv(full.c_str(), argv);
    engine::Log::Error("quiv-author: cannot start " + full + ": " + std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    author::Command command;
    if (const std::optional<int> done = author::ParseCommandLine(argc, argv, command)) return *done;
    if (command.name == author::Command::Name::Mix) return author::RunMix(command.mix.inputs, command.mix.out, command.mix.raw);
    return HandOver(argv);
}
