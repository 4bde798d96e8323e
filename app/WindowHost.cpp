/*
 * Runs the game in a desktop window until the window closes, a command quits or a stop signal
 * arrives. The runtime is set up first, then the window and what draws into it, then the optional
 * command reader. One `frame` closure polls events, steps the engine and paces the loop; the main
 * loop calls it, and so can the automation while a command runs. Leaving the loop leads to one
 * shutdown, whose outcome decides the exit code.
 */
#include "app/WindowHost.h"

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
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Window.h"
#include "engine/gfx/WindowEvents.h"

namespace app {

int RunWindow(const Options& options) {
    engine::EngineConfig config;
    config.virtualClock = false;
    Runtime runtime(options, config, RealTimeAudioDevice(options));
    // Must come before Engine() and Audio(): a refused runtime returns early from its constructor,
    // so those accessors would dereference null pointers.
    if (!runtime.Refusal().empty()) {
        std::cerr << "quiv: " << runtime.Refusal() << "\n";
        return 1;
    }
    engine::Engine& e = runtime.Engine();
    engine::AudioSystem& audio = runtime.Audio();
    // The captured reference holds for the engine's whole life, as Runtime destroys the engine
    // before the audio system.
    e.SetClockSource([&audio] { return audio.ClockSeconds(); });

    auto window = engine::gfx::Window::Create("Quiv", options.window.w, options.window.h, options.fullscreen);
    if (!window) {
        std::cerr << "quiv: cannot open a window (see the log above). Run it headless instead:  quiv --headless\n";
        return 1;
    }
    engine::gfx::Renderer renderer(window->Handle());
    engine::gfx::WindowEvents events(*window);
    events.onAudioDeviceRemoved = [&audio](uint32_t device) { audio.DeviceRemoved(device); };
    Drawing drawing(runtime, renderer, true);
    if (options.verbose) {
        const double buffer = 1000.0 * audio.BufferFrames() / engine::AudioSystem::kRate;
        const double latency = 1000.0 * audio.LatencyFrames() / engine::AudioSystem::kRate;
        std::cerr << "quiv: audio buffer " << audio.BufferFrames() << " frames (" << buffer << " ms), loop latency L "
                  << audio.LatencyFrames() << " frames (" << latency << " ms)\n";
    }

    bool closing = false;
    // Pace frames to the target rate: a window drawn without a GPU has no vsync to wait on.
    auto nextFrame = std::chrono::steady_clock::now();
    auto frame = [&] {
        // Poll stands first so that window events are still taken when a signal is pending. Once
        // set, `closing` stays set, also when a command was running the frames.
        if (events.Poll(e) || StopSignal()) closing = true;
        if (closing) e.RequestQuit();
        e.Step();  // draws and shows the scene at the frame's end (one Present: a second would show the frame again)
        // Worked out anew each frame, so a changed target rate counts at once: at 60 frames per
        // second the period is about 16.7 ms.
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / e.GetClock().TargetFrameRate()));
        nextFrame += period;
        const auto now = std::chrono::steady_clock::now();
        // A lag of up to four periods (about 67 ms at 60) is kept, and the next frames skip the
        // sleep until it is made up.
        if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
        else if (now - nextFrame > 4 * period) nextFrame = now;  // fell far behind: do not race to catch up
    };

    std::unique_ptr<CommandReader> reader;
    std::unique_ptr<Automation> automation;
    if (options.automation) {
        std::shared_ptr<std::istream> script;
        if (options.script) {
            script = std::make_shared<std::ifstream>(*options.script);
            if (!*script) {
                std::cerr << "quiv: cannot read the script " << *options.script << "\n";
                return 2;
            }
        }
        reader = std::make_unique<CommandReader>(std::move(script));
        automation = std::make_unique<Automation>(runtime, frame);
        drawing.AddCommands(*automation);
        automation->Register("window", [&window](const Automation::Args&, nlohmann::ordered_json& a) -> std::string {
            const auto place = window->Place();
            const auto usable = window->UsableArea();
            const auto pixels = window->DrawableSize();
            a["place"] = {place.x, place.y, place.width, place.height};
            a["drawable"] = {pixels.width, pixels.height};
            a["usable"] = {usable.x, usable.y, usable.width, usable.height};
            a["fullscreen"] = window->IsFullscreen();
            return {};
        });
    }

    runtime.OpenFirstScreenSet();
    while (!closing && !e.QuitRequested() && !StopSignal()) {
        std::string line;
        bool tooLong = false;
        // Waiting commands run back to back, with no frame from this loop between them; it draws
        // once Next has no line to give.
        if (automation && reader->Next(line, tooLong)) {
            const std::string answer = tooLong ? LineReader::TooLongAnswer() : automation->Execute(line);
            if (!answer.empty()) std::cout << answer << '\n' << std::flush;
            if (automation->QuitRequested()) break;
            continue;
        }
        frame();
    }
    if (const int signal = StopSignal()) engine::Log::Info(StopSignalName(signal) + ": quitting");
    runtime.Shutdown();
    // Read only after Shutdown, which closes the take and sets the failure.
    if (!runtime.Failure().empty()) {
        std::cerr << "quiv: " << runtime.Failure() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app
