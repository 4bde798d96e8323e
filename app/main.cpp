// quiv: the game. In a window by default; --headless runs it without one.
#include <cstdlib>
#include <iostream>

#include "app/HeadlessHost.h"
#include "app/Options.h"
#include "app/WindowHost.h"

namespace {

// Libraries that size their thread pools by the number of cores, whatever the work:
// librsvg's (its filters, while sprites are rasterised) gets a few; Mesa's processor-drawn
// OpenGL (llvmpipe) none, as the window then draws with our own rasteriser (engine/gfx/Renderer.h).
// A value the player set stays.
void SizeLibraryThreads() {
    setenv("RAYON_NUM_THREADS", "4", 0);
    setenv("LP_NUM_THREADS", "0", 0);
}

}  // namespace

int main(int argc, char** argv) {
    SizeLibraryThreads();
    const app::ParseResult parsed = app::ParseOptions(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    const app::Options& options = *parsed.options;
    if (options.headless) return app::RunHeadless(options);

    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::cerr << "quiv: no display found (DISPLAY is not set).\n"
                     "Run it headless instead:  quiv --headless   (commands on standard input, see docs/automation.md)\n";
        return 1;
    }
    return app::RunWindow(options);
}
