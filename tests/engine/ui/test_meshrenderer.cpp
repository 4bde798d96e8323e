// A world mesh with per-vertex colours, tinted by its material, drawn through the main camera.
#include "engine/ui/MeshRenderer.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/ui/Camera.h"
#include "engine/ui/SceneRenderer.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {

// Draws one coloured square through the main camera into a 100x100 image and reads pixels back.
// The engine owns the scene, SceneRenderer draws it into the renderer, and ReadPixels gives the
// result; a second draw repeats this with a half-transparent material.
TEST(MeshRendererTest, VertexColoursAreDrawnTintedByTheMaterialsColour) {
    engine::Engine e;
    e.SetScreenSize({100, 100});
    engine::Object& cam = e.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0, 0, -10});
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.OrthographicSize = 5;  // 10 pixels per world unit
    camera.BackgroundColor = engine::Color::Black();
    engine::gfx::Renderer renderer(100, 100, 1);
    engine::gfx::TextureCache textures(renderer, ".");
    engine::SceneRenderer scene(e, renderer, textures);

    // A square 6 units across: red on the left, blue on the right.
    auto mesh = std::make_shared<engine::gfx::Mesh>(engine::gfx::Polygon(
        {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}, {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}}));
    auto& plane = e.CreateObject("Plane").AddComponent<engine::MeshRenderer>();
    plane.Mesh = mesh;
    e.Step();
    scene.Draw();
    engine::gfx::Image img = renderer.ReadPixels();
    // The square covers pixels 20 to 80, so x = 23 is about 5% of the way from red to blue: 242
    // red and 13 blue.
    EXPECT_TRUE(gfxtest::Near(img.At(23, 50), {242, 0, 13, 255}, 20)) << "red at the left edge";
    EXPECT_TRUE(gfxtest::Near(img.At(77, 50), {13, 0, 242, 255}, 20)) << "blue at the right edge";
    EXPECT_EQ(img.At(10, 50), (engine::gfx::Rgba8{0, 0, 0, 255})) << "nothing outside";

    plane.GetMaterial().SetColor("_Color", {1, 1, 1, 0.5f});
    // No engine step lies between: the changed colour must show in the next draw. Half alpha over
    // black halves 242 to 121, while the image itself stays opaque.
    scene.Draw();
    img = renderer.ReadPixels();
    EXPECT_TRUE(gfxtest::Near(img.At(23, 50), {121, 0, 6, 255}, 12)) << "half through the material's colour";
}

}  // namespace
