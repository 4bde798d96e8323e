// Drawable: a component that puts something on screen. The scene renderer
// walks the tree and calls Draw on every active, enabled drawable with the
// frame it is drawn in: world pieces (sprites, world effects) through the
// main camera, then each canvas's pieces in tree order.
//
//   class Marker : public engine::Component, public engine::Drawable {
//       void Draw(const engine::DrawContext& c) const override {
//           c.renderer.DrawQuad(nullptr, engine::ScreenQuad(c.toScreen, c.rect), engine::gfx::UvCorners(), engine::Color::White());
//       }
//   };
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/anim/Affine2.h"
#include "engine/core/Math.h"
#include "engine/gfx/Geometry.h"

namespace engine::gfx {
class Renderer;
class TextureCache;
}  // namespace engine::gfx

namespace engine {

struct DrawContext {
    gfx::Renderer& renderer;
    gfx::TextureCache& textures;
    Affine2 toScreen;   // the object's own units (y up) to screen pixels
    Rect rect;          // UI pieces: the layout rectangle in those units; world pieces: empty
    float alpha = 1;    // product of the groups above (1 in the world)
};

class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw(const DrawContext& context) const = 0;
    // World pieces are drawn by this order (higher on top), then farther first (larger z), then in tree order.
    virtual int DrawOrder() const { return 0; }
};

// The screen corners of a rectangle given in y-up units, in the renderer's quad order.
gfx::Quad ScreenQuad(const Affine2& toScreen, Rect rect);
// A sprite (none: a flat colour) drawn over a rectangle, its alpha times the context's; an SVG is
// rasterised at the size it is shown. With `repeat`, a uv rectangle past 0..1 shows the texture
// again beyond its edges (gfx::RepeatPieces); without, the edge texels stretch.
void DrawSprite(const DrawContext& context, const std::string& path, Rect rect, Color color, Rect uv = gfx::kFullUv,
                bool repeat = false);


// The natural size of a sprite file (an SVG's width and height, a raster's
// pixels), from the renderer's texture cache; set by the scene renderer.
// Without one, or for a bad file, none.
using SpriteSizeLookup = std::function<std::optional<Vec2>(const std::string& path)>;
void SetSpriteSizeLookup(SpriteSizeLookup lookup);
std::optional<Vec2> SpriteNativeSize(const std::string& path);

}  // namespace engine
