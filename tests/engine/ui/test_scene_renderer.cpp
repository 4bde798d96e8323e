// The drawing pass, offscreen: world sprites, images, fills, raw images, labels,
// group alpha and viewport clipping, each sampled where it must be; and the UI
// system's screen rectangles and screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Group.h"
#include "engine/ui/Label.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/SceneRenderer.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/gfx/GfxTestSupport.h"
#include "tests/kit/TempDir.h"
#include "tests/engine/ui/UiTestKit.h"

namespace {
using engine::Color;
using engine::Object;
using engine::gfx::Rgba8;
using gfxtest::Near;

// Renders small scenes offscreen and checks single pixels against these colours. The fixture
// writes sprite files to a temporary folder and sets up a renderer, a texture cache and a camera
// over a black background; each fixture test then adds pieces, and those that check pixels call
// Frame to draw and read back. Sample points are the canvas positions divided by 4. The last test
// uses no fixture and checks UiSystem, which draws by itself when the engine steps.
constexpr Rgba8 kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255}, kMagenta{255, 0, 255, 255}, kGrey{128, 128, 128, 255};

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read at once.
void Write(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A quarter-size screen (270x480): canvas units are 4 pixels; the camera shows 25 pixels per world unit.
struct SceneRendererTest : ::testing::Test {
    kit::TempDir dir{"gfx-ui-scene"};
    uitest::Stage s;
    engine::gfx::Renderer renderer{270, 480, 1};
    // These two are built in SetUp, once the renderer is known to work. Being declared after the
    // renderer they use, they are also destroyed before it.
    std::unique_ptr<engine::gfx::TextureCache> textures;
    std::unique_ptr<engine::SceneRenderer> scene;

    void SetUp() override {
        // A fatal failure here also keeps the test body from running, so no test draws with a
        // renderer that did not start.
        ASSERT_TRUE(renderer.Ok());
        renderer.SetFont(std::make_shared<engine::gfx::Font>());
        Write(dir.File("red.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><rect width="32" height="32" fill="#ff0000"/></svg>)");
        Write(dir.File("halves.svg"),
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><rect width="32" height="32" fill="#ff0000"/><rect x="32" width="32" height="32" fill="#0000ff"/></svg>)");
        textures = std::make_unique<engine::gfx::TextureCache>(renderer, dir.path.string());
        scene = std::make_unique<engine::SceneRenderer>(s.engine, renderer, *textures);
        // Must agree with the renderer's 270x480, or the sample points would not match the layout.
        engine::Screen::SetSize({270, 480});
        Object& cam = s.engine.CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.SetLocalPosition({0, 0, -10});
        auto& c = cam.AddComponent<engine::Camera>();
        // The view is 19.2 world units high: 480 / 19.2 = 25 pixels per unit.
        c.OrthographicSize = 9.6f;
        c.BackgroundColor = Color::Black();
    }
    // The object must already have an Image, as the pointer is used unchecked. The image is
    // returned so that a caller can go on to set its fill.
    engine::Image& Flat(Object& o, Color c) {
        auto& i = *o.GetComponent<engine::Image>();
        i.Color = c;
        return i;
    }
    engine::gfx::Image Frame() {
        scene->Draw();
        return renderer.ReadPixels();
    }
};

TEST_F(SceneRendererTest, EachPieceIsDrawnWhereItBelongs) {
    // World: a blue 2x2 sprite at (-3, 5): screen [35, 85] x [90, 140].
    Object& lamp = s.engine.CreateObject("Lamp");
    // 135 - 3 * 25 = 60 and 240 - 5 * 25 = 115 give the centre in pixels.
    lamp.SetLocalPosition({-3, 5, 0});
    auto& sprite = lamp.AddComponent<engine::SpriteRenderer>();
    sprite.Size = {2, 2};
    sprite.Color = {0, 0, 1, 1};
    // UI (canvas units; screen = / 4): a green image over part of the sprite.
    Flat(s.Box("Green", {100, 100, 400, 400}), {0, 1, 0, 1});
    // A quarter radial fill, clockwise from the top: the top-right quadrant.
    auto& ring = Flat(s.Box("Ring", {600, 100, 400, 400}), {1, 1, 0, 1});
    // The ring covers 150..250 by 25..125 on screen with its centre at (200, 75); the three
    // samples at (225, 50), (175, 50) and (225, 100) each fall in a different quadrant.
    ring.Fill = engine::FillMethod::Radial360;
    ring.FillAmount = 0.25f;
    // A sprite file, and the right half of another through a raw image.
    s.Box("Red", {100, 1600, 200, 200}).GetComponent<engine::Image>()->Sprite = "red.svg";
    Object& half = s.Box("Half", {600, 1600, 200, 200}, nullptr, false);
    auto& raw = half.AddComponent<engine::RawImage>();
    raw.Texture = "halves.svg";
    // Starts halfway across the texture and takes half its width, so only the blue part is shown.
    raw.UvRect = {0.5f, 0, 0.5f, 1};
    // A label, big white letters in its box.
    Object& title = s.Box("Title", {100, 700, 880, 300}, nullptr, false);
    auto& label = title.AddComponent<engine::Label>();
    label.Text = "<b>HHH</b>";
    label.FontSize = 200;
    label.Alignment = engine::TextAlignment::MiddleCenter;

    const engine::gfx::Image img = Frame();
    // (60, 100) lies in both the sprite and the green image; (60, 135) is below the green one,
    // which ends at 125, but still on the sprite.
    EXPECT_TRUE(Near(img.At(60, 100), kGreen)) << "UI draws over the world";
    EXPECT_TRUE(Near(img.At(60, 135), kBlue));
    EXPECT_TRUE(Near(img.At(10, 10), kBlack));
    EXPECT_TRUE(Near(img.At(225, 50), kYellow));
    EXPECT_TRUE(Near(img.At(175, 50), kBlack)) << "top-left quadrant not filled";
    EXPECT_TRUE(Near(img.At(225, 100), kBlack)) << "bottom-right quadrant not filled";
    EXPECT_TRUE(Near(img.At(50, 425), kRed));
    EXPECT_TRUE(Near(img.At(175, 425), kBlue));
    // The label's box is 25..245 by 175..250 in pixels. The second count covers a larger area that
    // no other piece reaches, so equal counts mean that no letter sticks out of the box.
    const auto ink = gfxtest::CountInk(img, kBlack, 25, 175, 245, 250);
    const auto spread = gfxtest::CountInk(img, kBlack, 0, 150, 270, 275);
    EXPECT_GT(ink.inside, 500) << "the label's letters";
    EXPECT_EQ(spread.inside, ink.inside) << "nothing of the label outside its box";
}

TEST_F(SceneRendererTest, GroupsFadeTheirSubtreeAndViewportsClipTheirContent) {
    Object& panel = s.Box("Panel", {0, 1000, 540, 400}, nullptr, false);
    panel.AddComponent<engine::Group>().Alpha = 0.5f;
    Flat(s.Box("White", {100, 1100, 400, 200}, &panel), Color::White());

    Object& view = s.Box("View", {600, 1100, 400, 400}, nullptr, false);
    Object& content = s.Box("Content", {500, 1000, 600, 600}, &view);
    Flat(content, {1, 0, 1, 1});
    view.AddComponent<engine::ScrollView>().Content = &content;

    engine::gfx::Image img = Frame();
    // Half of white over black is 128. The alpha is set on the panel, not on the white image, so
    // it must come down from the parent.
    EXPECT_TRUE(Near(img.At(75, 300), kGrey, 3)) << "white at half alpha on black";
    EXPECT_TRUE(Near(img.At(200, 325), kMagenta));
    // On screen the view is 150..250 by 275..375 and the content 125..275 by 250..400. Both black
    // samples lie on the content but outside the view, one beyond its top-left corner and one
    // beyond its bottom right.
    EXPECT_TRUE(Near(img.At(140, 260), kBlack)) << "content outside the viewport is cut";
    EXPECT_TRUE(Near(img.At(260, 390), kBlack));

    // Two ways for a piece to vanish: a group alpha of 0, and an inactive object.
    panel.GetComponent<engine::Group>()->Alpha = 0;
    content.SetActive(false);
    img = Frame();
    EXPECT_TRUE(Near(img.At(75, 300), kBlack));
    EXPECT_TRUE(Near(img.At(200, 325), kBlack));
}

TEST_F(SceneRendererTest, SpritesGiveImagesTheirNativeSize) {
    Object& o = s.Box("Red", {0, 0, 10, 10});
    auto& image = *o.GetComponent<engine::Image>();
    image.Sprite = "halves.svg";
    image.SetNativeSize();
    const engine::Vec2 size = o.GetComponent<engine::UIRect>()->Size();
    // The file's 64x32 becomes the size in canvas units; the screen's quarter scale plays no part.
    EXPECT_EQ(size, (engine::Vec2{64, 32}));
    engine::LogCapture log;
    image.Sprite = "missing.svg";
    image.SetNativeSize();
    // A sprite that can't be loaded leaves the size as it was and is named in the log.
    EXPECT_EQ(o.GetComponent<engine::UIRect>()->Size(), (engine::Vec2{64, 32}));
    EXPECT_TRUE(log.Contains("missing.svg"));
}

TEST(UiSystemTest, ScreenRectsScreenshotsAndDrawingEachFrame) {
    kit::TempDir dir{"gfx-ui-system"};
    uitest::Stage s;
    Object& box = s.Box("Box", {100, 200, 300, 400});
    box.GetComponent<engine::Image>()->Color = {1, 0, 0, 1};
    {
        engine::UiSystem ui(s.engine);
        const auto rect = s.engine.ScreenRectOf(box);
        ASSERT_TRUE(rect);
        EXPECT_EQ(*rect, (engine::Rect{100, 200, 300, 400}));
        // An object with nothing to measure has no screen rectangle.
        EXPECT_FALSE(s.engine.ScreenRectOf(s.engine.CreateObject("Loose")));

        engine::LogCapture log;
        // Asking for a picture before a renderer is attached returns false and logs the reason.
        EXPECT_FALSE(ui.Screenshot(dir.File("none.png")));
        EXPECT_TRUE(log.Contains("no renderer"));

        engine::gfx::Renderer renderer(1080, 1920);
        ui.AttachRenderer(renderer, true);
        // One frame is enough to draw the box; (250, 400) is its centre.
        s.engine.Step();
        EXPECT_TRUE(Near(renderer.ReadPixels().At(250, 400), kRed)) << "drawn at the end of the frame";
        EXPECT_TRUE(ui.Screenshot(dir.File("shot.png")));
        EXPECT_GT(std::filesystem::file_size(dir.File("shot.png")), 0u);
        // The renderer is declared after the UI system and so is destroyed first; detaching keeps
        // the system from holding on to it.
        ui.DetachRenderer();
    }
    // The engine gets its rectangles from the UI system, so with that gone the same box has none,
    // although it still exists.
    EXPECT_FALSE(s.engine.ScreenRectOf(box)) << "the provider goes with the UI system";
}

}  // namespace
