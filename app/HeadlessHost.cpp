#include "app/HeadlessHost.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/Automation.h"
#include "app/CommandReader.h"
#include "app/Drawing.h"
#include "app/Runtime.h"
#include "app/StopSignals.h"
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
    // Standard input may keep the game waiting for ever (a terminal, a pipe): it is read on a thread
    // of its own, so a stop signal is seen while no line comes. A script or a stream never waits.
    std::unique_ptr<CommandReader> waiting = &in == &std::cin ? std::make_unique<CommandReader>() : nullptr;
    LineReader reader;
    while (!automation.QuitRequested() && !runtime.Engine().QuitRequested() && !StopSignal()) {
        std::string line;
        bool tooLong = false;
        if (waiting) {
            if (!waiting->Wait(line, tooLong, std::chrono::milliseconds(50))) {
                if (waiting->Ended()) break;
                continue;
            }
        } else if (!reader.Next(in, line, tooLong)) {
            break;
        }
        const std::string answer = tooLong ? LineReader::TooLongAnswer() : automation.Execute(line);
        if (!answer.empty()) out << answer << '\n' << std::flush;
    }
    if (const int signal = StopSignal()) engine::Log::Info(StopSignalName(signal) + ": quitting");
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
