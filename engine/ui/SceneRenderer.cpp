/*
 * Draws a whole frame in a fixed order: clear, world pieces, canvases, present. World pieces are
 * gathered into one list and sorted, because their order cuts across the tree, while canvases are
 * walked recursively, passing frame and alpha down from parent to child. Both paths hand each
 * drawable a context with its transform to the screen, so drawables need not know which path
 * called them.
 */
#include "engine/ui/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Drawable.h"
#include "engine/ui/Group.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UILayout.h"

namespace engine {
namespace {

// Calls fn in component order for the active components that are also Drawable; the cast finds
// them, as Component itself is not a Drawable.
template <class Fn>
void ForEachDrawable(const Object& o, Fn fn) {
    for (auto& c : o.Components())
        if (c->IsActiveAndEnabled())
            if (const Drawable* d = dynamic_cast<const Drawable*>(c.get())) fn(*d);
}

}  // namespace

SceneRenderer::SceneRenderer(Engine& e, gfx::Renderer& r, gfx::TextureCache& t) : engine(e), renderer(r), textures(t) {
    SetSpriteSizeLookup([this](const std::string& path) { return textures.NativeSize(path); });
}

// The lookup set in the constructor captures this, so it must be removed before the renderer goes
// away.
SceneRenderer::~SceneRenderer() { SetSpriteSizeLookup({}); }

void SceneRenderer::Draw() {
    const gfx::PixelSize out = renderer.OutputSize();
    const Vec2 screen = engine.ScreenSize();
    // Warns once in this renderer's lifetime, so a lasting mismatch does not fill the log every
    // frame.
    if (!reportedSize && (float(out.width) != screen.x || float(out.height) != screen.y)) {
        Log::Warning("drawing: the screen is " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " but the renderer draws " +
                     std::to_string(out.width) + "x" + std::to_string(out.height) + "; the picture is cut or leaves a border");
        reportedSize = true;
    }
    const Camera* main = Camera::Main(engine);
    renderer.Clear(main ? main->BackgroundColor : Color{0.1f, 0.1f, 0.12f, 1});
    DrawWorld();
    for (Canvas* c : CanvasesInDrawOrder(engine)) DrawCanvas(*c);
    renderer.Present();
}

void SceneRenderer::DrawWorld() {
    struct Item {
        const Drawable* drawable;
        const Object* object;
        int order;
        float z;
        size_t index;
    };
    std::vector<Item> items;
    VisitWorldObjects(engine, [&](Object& o) {
        ForEachDrawable(o, [&](const Drawable& d) { items.push_back({&d, &o, d.DrawOrder(), 0, items.size()}); });
    });
    for (Item& i : items) i.z = i.object->WorldPosition().z;
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        // std::sort is not stable, so the visit index settles ties and keeps equal pieces from
        // swapping between frames.
        return a.index < b.index;
    });
    const CameraView view = Camera::MainView(engine);
    for (const Item& i : items) {
        // In perspective a piece needs a positive distance: with the camera at z -10, pieces at
        // -10 or below are skipped.
        if (!view.Orthographic && i.z - view.Position.z <= 0) continue;  // behind the camera
        // World pieces get an empty rect and alpha 1; groups and scroll clipping act only in
        // DrawNode.
        const DrawContext ctx{renderer, textures, view.WorldToScreenAt(i.z) * WorldAffineOf(*i.object), {}, 1};
        i.drawable->Draw(ctx);
    }
}

void SceneRenderer::DrawCanvas(Canvas& canvas) { DrawNode(canvas.GetObject(), CanvasFrame(canvas), 1); }

void SceneRenderer::DrawNode(Object& o, const UiFrame& frame, float alpha) {
    // Alpha is passed by value, so a group affects its own object and descendants but not its
    // siblings. A group of 0.5 inside another of 0.5 draws at 0.25.
    for (const Group* g : o.GetComponents<Group>())
        if (g->IsActiveAndEnabled()) alpha *= std::clamp(g->Alpha, 0.0f, 1.0f);
    if (!(alpha > 0)) return;  // a faded group hides its whole subtree
    const Affine2 toScreen = frame.canvas->CanvasToScreenAffine() * frame.toCanvas;
    const DrawContext ctx{renderer, textures, toScreen, frame.rect, alpha};
    ForEachDrawable(o, [&](const Drawable& d) { d.Draw(ctx); });
    if (o.ChildCount() == 0) return;
    const bool clip = ScrollView::ClipsAt(o);
    // Pushed after the object's own pieces are drawn, so only its children are clipped. Every push
    // needs the pop below, so do not return in between.
    if (clip) renderer.PushClip(Bounds(Corners(toScreen, frame.rect)));
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        Object& child = *o.Child(i);
        if (child.ActiveInHierarchy() && !child.IsPendingDestroy()) DrawNode(child, ChildFrame(frame, child), alpha);
    }
    if (clip) renderer.PopClip();
}

bool SceneRenderer::Screenshot(const std::string& path) {
    Draw();
    return renderer.SavePng(path);
}

}  // namespace engine
