#include "app/HeadlessHost.h"

#include <fstream>
#include <iostream>

#include "app/Automation.h"
#include "app/Drawing.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"

namespace app {

int RunHeadless(const Options& options, std::istream& in, std::ostream& out) {
    Runtime runtime(options);
    if (!runtime.Refusal().empty()) {
        std::cerr << "quiv: " << runtime.Refusal() << "\n";
        return 1;
    }
    Automation automation(runtime);
    // Headless frames are drawn only when a screenshot asks for one.
    engine::gfx::Renderer renderer(options.screen.w, options.screen.h);
    Drawing drawing(runtime, renderer, false);
    drawing.AddCommands(automation);
    runtime.OpenFirstScreenSet();
    LineReader reader;
    bool tooLong = false;
    for (std::string line; !automation.QuitRequested() && reader.Next(in, line, tooLong);) {
        const std::string answer = tooLong ? LineReader::TooLongAnswer() : automation.Execute(line);
        if (!answer.empty()) out << answer << '\n' << std::flush;
        if (runtime.Engine().QuitRequested()) break;
    }
    runtime.Shutdown();
    if (!runtime.Failure().empty()) {
        std::cerr << "quiv: " << runtime.Failure() << "\n";
        return 1;
    }
    return 0;
}

int RunHeadless(const Options& options) {
    if (options.script) {
        std::ifstream file(*options.script);
        if (!file) {
            std::cerr << "quiv: cannot read the script " << *options.script << "\n";
            return 2;
        }
        return RunHeadless(options, file, std::cout);
    }
    return RunHeadless(options, std::cin, std::cout);
}

}  // namespace app
