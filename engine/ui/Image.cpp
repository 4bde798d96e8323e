/*
 * Draws a sprite or flat colour over a rectangle, whole or cut by a fill. Draw hands an unfilled
 * image straight to DrawSprite; otherwise it multiplies in the context's alpha, has FillMesh build
 * screen triangles, and draws them with the sprite's texture. SetNativeSize is separate and only
 * resizes the object's UIRect.
 */
#include "engine/ui/Image.h"

#include "engine/core/Log.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/ui/UIRect.h"

namespace engine {

const char* FillMethodName(FillMethod m) {
    switch (m) {
        case FillMethod::None: return "None";
        case FillMethod::Horizontal: return "Horizontal";
        case FillMethod::Vertical: return "Vertical";
        case FillMethod::Radial360: return "Radial360";
    }
    return "None";
}

void Image::SetNativeSize() {
    if (Sprite.empty()) {
        Log::Warning("image " + GetObject().Path() + ": no sprite to take the size of");
        return;
    }
    const auto size = SpriteNativeSize(Sprite);
    if (!size) {
        Log::Warning("image " + GetObject().Path() + ": the size of " + Sprite + " is not known (no renderer, or the file cannot be read)");
        return;
    }
    // Reached only with a known size, so a failed lookup never touches the object's rectangle.
    EnsureRect(GetObject()).SetSize(*size);
}

gfx::Mesh Image::FillMesh(const Affine2& toScreen, Rect rect, engine::Color color) const {
    // The fill helpers work in a y-down box; build in one the size of the rect,
    // then map each vertex back to the rect (y up) and on to the screen. The two
    // flips cancel, so "clockwise" and "from the top" hold on screen.
    const Rect box{0, 0, rect.w, rect.h};
    gfx::Mesh m;
    switch (Fill) {
        case FillMethod::None: return m;
        case FillMethod::Horizontal:
            m = gfx::LinearFill(box, gfx::kFullUv, FillAmount, FillReversed ? gfx::FillOrigin::Right : gfx::FillOrigin::Left, color);
            break;
        case FillMethod::Vertical:
            m = gfx::LinearFill(box, gfx::kFullUv, FillAmount, FillReversed ? gfx::FillOrigin::Top : gfx::FillOrigin::Bottom, color);
            break;
        case FillMethod::Radial360: m = gfx::RadialFill(box, gfx::kFullUv, FillAmount, FillClockwise, color); break;
    }
    // With rect {10, 20, 100, 50}, the box's top-left (0, 0) becomes (10, 70) and its bottom-right
    // (100, 50) becomes (110, 20), before toScreen.
    for (gfx::Vertex& v : m.vertices) v.position = toScreen.Apply({rect.x + v.position.x, rect.y + rect.h - v.position.y});
    return m;
}

void Image::Draw(const DrawContext& context) const {
    if (Fill == FillMethod::None) {
        DrawSprite(context, Sprite, context.rect, Color);
        return;
    }
    engine::Color c = Color;
    c.a *= context.alpha;
    // The negated test also stops a NaN alpha.
    if (!(c.a > 0)) return;
    const gfx::Mesh m = FillMesh(context.toScreen, context.rect, c);
    if (m.Empty()) return;
    std::shared_ptr<gfx::Texture> texture;
    if (!Sprite.empty()) {
        // The texture is requested for the whole rectangle's screen size, measured along two edges
        // from one corner, so the request does not change while FillAmount moves.
        const gfx::Quad q = ScreenQuad(context.toScreen, context.rect);
        texture = context.textures.Get(Sprite, {(q[1] - q[0]).Length(), (q[3] - q[0]).Length()});
    }
    context.renderer.DrawMesh(m, texture.get());
}

void Image::ListFields(FieldVisitor& f) {
    f.Value("Sprite", Sprite);
    ListGraphicFields(f);
    f.Enum("Fill", FillMethodName(Fill));
    f.Value("FillAmount", FillAmount);
    f.Value("FillClockwise", FillClockwise);
    f.Value("FillReversed", FillReversed);
}

}  // namespace engine
