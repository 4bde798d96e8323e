#include "app/WindowHost.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/Automation.h"
#include "app/Drawing.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Window.h"
#include "engine/gfx/WindowEvents.h"

namespace app {
namespace {

// Lines of the protocol arrive on a reader thread and are run between frames.
class CommandReader {
public:
    explicit CommandReader(std::istream& in) : thread([this, &in] {
        for (std::string line; std::getline(in, line);) {
            std::lock_guard lock(mutex);
            lines.push_back(std::move(line));
        }
        ended = true;
    }) {}
    ~CommandReader() { thread.detach(); }  // a blocked read of stdin cannot be interrupted
    bool Next(std::string& line) {
        std::lock_guard lock(mutex);
        if (lines.empty()) return false;
        line = std::move(lines.front());
        lines.pop_front();
        return true;
    }
    bool Ended() {
        std::lock_guard lock(mutex);
        return ended && lines.empty();
    }

private:
    std::mutex mutex;
    std::deque<std::string> lines;
    std::atomic<bool> ended{false};
    std::thread thread;
};

}  // namespace

int RunWindow(const Options& options) {
    engine::EngineConfig config;
    config.virtualClock = false;
    Runtime runtime(options, config, engine::AudioConfig::Sdl);
    engine::Engine& e = runtime.Engine();
    engine::AudioSystem& audio = runtime.Audio();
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
        if (events.Poll(e)) closing = true;
        if (closing) e.RequestQuit();
        e.Step();  // draws the scene at the frame's end
        renderer.Present();
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / e.GetClock().TargetFrameRate()));
        nextFrame += period;
        const auto now = std::chrono::steady_clock::now();
        if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
        else if (now - nextFrame > 4 * period) nextFrame = now;  // fell far behind: do not race to catch up
    };

    std::ifstream scriptFile;
    std::unique_ptr<CommandReader> reader;
    std::unique_ptr<Automation> automation;
    if (options.automation) {
        std::istream* in = &std::cin;
        if (options.script) {
            scriptFile.open(*options.script);
            if (!scriptFile) {
                std::cerr << "quiv: cannot read the script " << *options.script << "\n";
                return 2;
            }
            in = &scriptFile;
        }
        reader = std::make_unique<CommandReader>(*in);
        automation = std::make_unique<Automation>(runtime, frame);
        drawing.AddCommands(*automation);
    }

    runtime.OpenFirstScreenSet();
    while (!closing && !e.QuitRequested()) {
        std::string line;
        if (automation && reader->Next(line)) {
            const std::string answer = automation->Execute(line);
            if (!answer.empty()) std::cout << answer << '\n' << std::flush;
            if (automation->QuitRequested()) break;
            continue;
        }
        frame();
    }
    runtime.Shutdown();
    return 0;
}

}  // namespace app
