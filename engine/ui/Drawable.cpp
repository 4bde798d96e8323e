/*
 * Draws sprites as textured quads on screen and answers what size a sprite file naturally has.
 * DrawSprite fades the colour by the context's alpha, fetches a texture fitted to the shown size,
 * then draws one quad or, for a repeating uv, one per piece. The size question goes to a single
 * process-wide function that has to be installed first.
 */
#include "engine/ui/Drawable.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/ui/UILayout.h"

namespace engine {

gfx::Quad ScreenQuad(const Affine2& toScreen, Rect rect) {
    const auto c = Corners(toScreen, rect);
    return {c[0], c[1], c[2], c[3]};
}

void DrawSprite(const DrawContext& context, const std::string& path, Rect rect, Color color, Rect uv, bool repeat) {
    color.a *= context.alpha;
    // The negated test also drops a NaN alpha.
    if (rect.w == 0 || rect.h == 0 || !(color.a > 0)) return;
    const gfx::Quad q = ScreenQuad(context.toScreen, rect);
    std::shared_ptr<gfx::Texture> texture;
    // If uv.w is 0.5 and the quad is 100 pixels wide, the whole sprite would span 200, so 200 is
    // requested. An empty path leaves the texture null.
    if (!path.empty()) {
        // The texture is rasterised at the shown size of the whole sprite, not of the uv part shown.
        const Vec2 shown{(q[1] - q[0]).Length() / (uv.w != 0 ? std::fabs(uv.w) : 1), (q[3] - q[0]).Length() / (uv.h != 0 ? std::fabs(uv.h) : 1)};
        texture = context.textures.Get(path, shown);
    }
    const bool inside = uv.x >= 0 && uv.y >= 0 && uv.x + uv.w <= 1 && uv.y + uv.h <= 1;
    if (!repeat || inside) {
        context.renderer.DrawQuad(texture.get(), q, gfx::UvCorners(uv), color);
        return;
    }
    thread_local std::vector<gfx::RepeatPiece> pieces;  // kept: a scrolling background allocates nothing per frame
    pieces.clear();
    // When the rectangle can't be split into pieces, it is still drawn, as a single quad with the
    // uv as given.
    if (!gfx::RepeatPieces(rect, uv, pieces)) {
        context.renderer.DrawQuad(texture.get(), q, gfx::UvCorners(uv), color);
        return;
    }
    for (const gfx::RepeatPiece& p : pieces)
        context.renderer.DrawQuad(texture.get(), ScreenQuad(context.toScreen, p.rect), gfx::UvCorners(p.uv), color);
}

namespace {
SpriteSizeLookup& Lookup() {
    static SpriteSizeLookup lookup;
    return lookup;
}
}  // namespace

void SetSpriteSizeLookup(SpriteSizeLookup lookup) { Lookup() = std::move(lookup); }

std::optional<Vec2> SpriteNativeSize(const std::string& path) {
    // Calling an empty std::function would throw.
    if (!Lookup()) return std::nullopt;
    return Lookup()(path);
}

}  // namespace engine
