// UiSystem: the UI layer wired into an engine for a host. It runs the event
// system (pointer events at the start of each frame) and gives the engine the
// screen rectangles of objects (the automation `tree` and `click`). With a
// renderer attached it draws the scene at the end of every frame (or only on
// request, for headless runs) and takes screenshots.
//
//   engine::UiSystem ui(engine);                  // must not outlive the engine
//   ui.AttachRenderer(renderer, /*drawEveryFrame=*/false);
//   ui.Screenshot("shot.png");                    // draws the current state, saves it
#pragma once
#include <memory>
#include <string>

#include "engine/ui/EventSystem.h"

namespace engine::gfx {
class Renderer;
class TextureCache;
}  // namespace engine::gfx

namespace engine {

class Engine;
class SceneRenderer;

class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    EventSystem& Events() { return events; }
    // Sprites load from the content root (engine::Resources). The renderer must outlive the attachment.
    void AttachRenderer(gfx::Renderer& renderer, bool drawEveryFrame);
    void DetachRenderer();
    SceneRenderer* Scene() { return scene.get(); }
    // False (logged) without a renderer or when the file cannot be written.
    bool Screenshot(const std::string& path);

private:
    Engine& engine;
    EventSystem events;
    std::unique_ptr<gfx::TextureCache> textures;
    std::unique_ptr<SceneRenderer> scene;
    int drawSystem = 0;
};

}  // namespace engine
