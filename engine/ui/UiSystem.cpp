/*
 * Connects the UI layer to an engine for as long as this object lives. It supplies the screen
 * rectangles, and between attaching and detaching a renderer it owns the texture cache and the
 * scene that draw.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/gfx/TextureCache.h"
#include "engine/ui/SceneRenderer.h"
#include "engine/ui/UILayout.h"

namespace engine {

UiSystem::UiSystem(Engine& e) : engine(e), events(e) {
    engine.SetScreenRectProvider([](const Object& o) { return ScreenRectOf(o); });
}

UiSystem::~UiSystem() {
    DetachRenderer();
    engine.SetScreenRectProvider({});
}

void UiSystem::AttachRenderer(gfx::Renderer& renderer, bool drawEveryFrame) {
    // Attaching again replaces the old renderer, so two draw systems are never registered at once.
    DetachRenderer();
    textures = std::make_unique<gfx::TextureCache>(renderer, Resources::ContentRoot());
    scene = std::make_unique<SceneRenderer>(engine, renderer, *textures);
    if (drawEveryFrame) drawSystem = engine.AddSystem(Engine::Phase::FrameEnd, [this] { scene->Draw(); });
}

void UiSystem::DetachRenderer() {
    // Removed before the scene goes, because the callback draws through it; 0 means none is
    // registered.
    if (drawSystem) engine.RemoveSystem(drawSystem);
    drawSystem = 0;
    scene.reset();     // before the textures it draws with
    textures.reset();
}

bool UiSystem::Screenshot(const std::string& path) {
    if (!scene) {
        Log::Error("screenshot " + path + ": nothing draws in this run (no renderer)");
        return false;
    }
    return scene->Screenshot(path);
}

}  // namespace engine
