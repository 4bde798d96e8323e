// quiv: the game. In a window by default; --headless runs it without one.
#include <cstdlib>
#include <iostream>

#include "app/HeadlessHost.h"
#include "app/Options.h"
#include "app/Runtime.h"
#include "app/StopSignals.h"
#include "app/WindowHost.h"

int main(int argc, char** argv) {
    app::SizeLibraryThreads();
    app::InstallStopSignals();  // before SDL, which would otherwise take SIGINT and SIGTERM for itself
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
