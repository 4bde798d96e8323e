// SceneRenderer: the drawing pass. Each Draw clears the frame to the main
// camera's background colour, draws the world pieces (sprites, world effects)
// through the main camera, back to front by DrawOrder, then farther first
// (larger z), then tree order; then every canvas (by SortingOrder, ties in
// tree order) depth-first, siblings in order, each object's pieces in
// component order, with the alpha of the groups above multiplied in and
// scroll view viewports clipping what is below them. Then it presents.
// It also gives Image::SetNativeSize the sizes of sprite files.
//
//   engine::gfx::TextureCache sprites(renderer, engine::Resources::ContentRoot());
//   engine::SceneRenderer scene(engine, renderer, sprites);
//   scene.Draw();
//   scene.Screenshot("shot.png");
#pragma once
#include <string>

#include "engine/core/Math.h"

namespace engine::gfx {
class Renderer;
class TextureCache;
}  // namespace engine::gfx

namespace engine {

class Canvas;
class Engine;
class Object;
struct UiFrame;

class SceneRenderer {
public:
    SceneRenderer(Engine& engine, gfx::Renderer& renderer, gfx::TextureCache& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The frame as the tree is now. The screen size should match the renderer's output.
    void Draw();
    // Draws, then saves the frame as PNG; false (logged) when it cannot be written.
    bool Screenshot(const std::string& path);

    gfx::Renderer& Renderer() { return renderer; }
    gfx::TextureCache& Textures() { return textures; }

private:
    void DrawWorld();
    void DrawCanvas(Canvas& canvas);
    void DrawNode(Object& o, const UiFrame& frame, float alpha);

    Engine& engine;
    gfx::Renderer& renderer;
    gfx::TextureCache& textures;
    bool reportedSize = false;
};

}  // namespace engine
