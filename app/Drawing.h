// Drawing: what the hosts show of a run: the scene drawn into a renderer (the
// window's, or an offscreen one of --screen size for headless screenshots),
// with the font of the run, and the `screenshot FILE.png` command.
#pragma once
#include <memory>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/gfx/Renderer.h"

namespace app {

class Drawing {
public:
    // everyFrame: the scene is drawn at the end of every frame (a window); otherwise
    // only when a screenshot asks for it (headless).
    Drawing(Runtime& runtime, engine::gfx::Renderer& renderer, bool everyFrame);
    ~Drawing();
    void AddCommands(Automation& automation);

private:
    Runtime& runtime;
    engine::gfx::Renderer& renderer;
};

}  // namespace app
