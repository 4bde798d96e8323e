// quiv-author: content authoring commands, one subcommand each.
//
//   quiv-author mix --out preview.wav a.ogg b.ogg
//
// Each subcommand registers itself through one Add* function below.
#include <CLI/CLI.hpp>  // command line

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tools/author/MixCommand.h"

namespace {

void AddMix(CLI::App& app, int& result) {
    struct Args {
        std::vector<std::string> inputs;
        std::string out;
    };
    auto args = std::make_shared<Args>();
    CLI::App* mix = app.add_subcommand("mix", "Mix clips aligned at sample 0 into one WAV file (48 kHz stereo float)");
    mix->add_option("--out", args->out, "The WAV file to write")->required();
    mix->add_option("inputs", args->inputs, "Clips to mix (WAV, FLAC, Ogg Vorbis)")->required();
    mix->callback([args, &result] { result = author::RunMix(args->inputs, args->out); });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"quiv-author: content tools for Quiv"};
    app.require_subcommand(1);
    int result = 0;
    AddMix(app, result);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help prints and ends well; a bad command line ends with 1.
        return app.exit(e) == 0 ? 0 : 1;
    }
    return result;
}
