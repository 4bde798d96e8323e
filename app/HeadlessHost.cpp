#include "app/HeadlessHost.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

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

namespace {

// --headless --audio DEVICE: the game in real time on that output, without a window. Frames run at
// the target rate on the audio clock, as in a window; commands are taken between them.
int RunHeadlessRealTime(const Options& options) {
    engine::EngineConfig config;
    config.virtualClock = false;
    Runtime runtime(options, config, RealTimeAudioDevice(options));
    if (!runtime.Refusal().empty()) {
        std::cerr << "quiv: " << runtime.Refusal() << "\n";
        return 1;
    }
    engine::Engine& e = runtime.Engine();
    engine::AudioSystem& audio = runtime.Audio();
    e.SetClockSource([&audio] { return audio.ClockSeconds(); });
    std::shared_ptr<std::istream> script;
    if (options.script) {
        script = std::make_shared<std::ifstream>(*options.script);
        if (!*script) {
            std::cerr << "quiv: cannot read the script " << *options.script << "\n";
            return 2;
        }
    }
    auto nextFrame = std::chrono::steady_clock::now();
    auto frame = [&] {
        if (StopSignal()) e.RequestQuit();
        e.Step();
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / e.GetClock().TargetFrameRate()));
        nextFrame += period;
        const auto now = std::chrono::steady_clock::now();
        if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
        else if (now - nextFrame > 4 * period) nextFrame = now;  // fell far behind: do not race to catch up
    };
    Automation automation(runtime, frame);
    engine::gfx::Renderer renderer(options.screen.w, options.screen.h);
    Drawing drawing(runtime, renderer, false);
    drawing.AddCommands(automation);
    runtime.OpenFirstScreenSet();
    CommandReader reader(std::move(script));
    while (!automation.QuitRequested() && !e.QuitRequested() && !StopSignal()) {
        std::string line;
        bool tooLong = false;
        if (reader.Next(line, tooLong)) {
            const std::string answer = tooLong ? LineReader::TooLongAnswer() : automation.Execute(line);
            if (!answer.empty()) std::cout << answer << '\n' << std::flush;
            continue;
        }
        if (reader.Ended()) break;
        frame();
    }
    if (const int signal = StopSignal()) engine::Log::Info(StopSignalName(signal) + ": quitting");
    runtime.Shutdown();
    if (!runtime.Failure().empty()) {
        std::cerr << "quiv: " << runtime.Failure() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunHeadless(const Options& options) {
    if (options.audio) return RunHeadlessRealTime(options);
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
