/*
 * Runs one offline render through RenderMix and turns its report into progress, log messages and
 * an exit code.
 */
#include "tools/author/RenderCommand.h"

#include <chrono>
#include <cstdio>

#include "tools/author/MixRender.h"
#include "engine/core/Log.h"

namespace author {

int RunRender(const std::string& mixPath, const std::string& out) {
    const auto began = std::chrono::steady_clock::now();
    const RenderReport r = RenderMix(mixPath, out, [](double done) {
        // The carriage return redraws the same line; the cast truncates, so 0.999 shows as 99%.
        std::fprintf(stderr, "\rquiv-author render: %3d%%", int(done * 100));
        if (done >= 1) std::fprintf(stderr, "\n");
    });
    // Logged before the ok test, so a failed render still shows the warnings gathered until then.
    for (const std::string& w : r.warnings) engine::Log::Warning("quiv-author render: " + mixPath + ": " + w);
    if (!r.ok) {
        engine::Log::Error("quiv-author render: " + r.error);
        return 1;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::fprintf(stderr, "quiv-author render: %s: %.1f s of mix in %.2f s\n", out.c_str(), r.seconds, wall);
    return 0;
}

}  // namespace author
