/*
 * Loads shared skeleton assets and plays them. On each frame the animation state moves on, is
 * applied to the skeleton, and the world transforms are recomputed, in that order. Drawing then
 * rebuilds a draw list from the posed skeleton and sends it to the renderer as textured quads or
 * plain coloured meshes. Time scale and colour live both in the player and in the live state or
 * skeleton, so they can be set before an asset arrives.
 */
#include "engine/ui/SkeletonPlayer.h"

#include <map>
#include <mutex>

#include "engine/anim/SkeletonLoader.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"

namespace engine {

// Gives null when the path does not resolve or the load fails. A failure is not remembered, so the
// next call tries again.
std::shared_ptr<const SkeletonData> LoadSkeleton(const std::string& relativePath) {
    // Shared while anyone holds it, like clips: performers of one beat share one asset.
    static std::map<std::string, std::weak_ptr<const SkeletonData>> cache;
    static std::mutex mutex;  // the loading worker reads the catalogue's skeletons
    // Held through the load as well, so two threads asking for one path cannot both load it.
    std::lock_guard lock(mutex);
    if (auto hit = cache[relativePath].lock()) return hit;
    auto path = Resources::Path(relativePath);
    if (!path) return nullptr;
    auto data = LoadSkeletonData(*path);
    if (data) cache[relativePath] = data;
    return data;
}

void SkeletonPlayer::SetDataAsset(std::shared_ptr<const SkeletonData> d) {
    data = std::move(d);
    Initialize();
}

void SkeletonPlayer::Initialize() {
    // Read before the resets, because both getters prefer the live objects, which may have been
    // changed directly.
    const Color keep = GetColor();
    const float scale = TimeScale();
    skeleton.reset();
    state.reset();
    if (!data) return;
    skeleton = std::make_unique<Skeleton>(data);
    skeleton->Color = keep;
    state = std::make_unique<AnimationState>(data);
    state->TimeScale = scale;
    if (!StartingAnimation.empty()) state->SetAnimation(0, StartingAnimation, StartingLoop);
    // Poses at once, so a draw before the first Advance already shows the starting animation.
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
}

std::string SkeletonPlayer::CurrentAnimationName() const {
    if (!state) return {};
    auto entry = state->GetCurrent(0);
    return entry ? std::string(entry->AnimationName()) : std::string();
}

void SkeletonPlayer::SetCurrentAnimationName(const std::string& name) {
    // An empty name is ignored; it does not stop the current animation.
    if (state && !name.empty()) state->SetAnimation(0, name, StartingLoop);
}

void SkeletonPlayer::Clear() {
    if (state) state->ClearTracks();
}

void SkeletonPlayer::Advance(float dt) {
    if (!state || !skeleton) return;
    state->Update(dt);
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
}

void SkeletonPlayer::OnFrame() { Advance(float(Time::Delta())); }

void SkeletonPlayer::SetTimeScale(float scale) {
    // Kept here too, so a scale set before the asset reaches the state through Initialize.
    timeScale = scale;
    if (state) state->TimeScale = scale;
}

void SkeletonPlayer::SetColor(Color c) {
    color = c;
    if (skeleton) skeleton->Color = c;
}

const DrawList& SkeletonPlayer::Pose() {
    // DrawPose refills this same list, so the returned reference holds this pose only until the
    // next call of either.
    drawList.Clear();
    if (skeleton) skeleton->BuildDrawList(drawList);
    return drawList;
}

void SkeletonPlayer::DrawPose(const DrawContext& context, const Affine2& toSkeleton) const {
    if (!skeleton) return;
    drawList.Clear();
    skeleton->BuildDrawList(drawList);
    // The right-hand map applies first: skeleton units to context units, then to the screen.
    const Affine2 toScreen = context.toScreen * toSkeleton;
    gfx::Mesh mesh;
    for (const DrawItem& item : drawList.Items) {
        const auto points = drawList.VerticesOf(item);
        Color color = item.Color;
        // An item at alpha 0.5 in a context at 0.5 is drawn at 0.25.
        color.a *= context.alpha;
        if (color.a <= 0) continue;
        if (item.Kind == AttachmentKind::Sprite) {
            // Corners TL, TR, BR, BL in skeleton space map straight onto the renderer's quad order.
            gfx::Quad corners;
            for (size_t i = 0; i < 4 && i < points.size(); ++i) corners[i] = toScreen.Apply(points[i]);
            // Lengths of the top and left edges on screen, which stay right when the sprite is
            // turned.
            const Vec2 shown{(corners[1] - corners[0]).Length(), (corners[3] - corners[0]).Length()};
            auto texture = context.textures.Get(std::string(item.SpritePath), shown);
            context.renderer.DrawQuad(texture.get(), corners, gfx::UvCorners(), color);
            continue;
        }
        // One mesh per polygon, reusing the buffers.
        mesh.vertices.clear();
        mesh.indices.clear();
        for (const Vec2& p : points) mesh.vertices.push_back({toScreen.Apply(p), color, {}});
        // Copied unchanged, so they must count from this item's own first vertex.
        for (uint16_t index : item.Triangles) mesh.indices.push_back(index);
        context.renderer.DrawMesh(mesh, nullptr);
    }
}

void SkeletonAnimation::Draw(const DrawContext& context) const {
    DrawPose(context, Affine2::FromParts({0, 0}, 0, {Scale, Scale}));
}

void SkeletonGraphic::Draw(const DrawContext& context) const {
    const Rect r = context.rect;
    // With y up, r.y is the bottom edge: {-100, -200, 200, 400} puts the origin at (0, -200).
    DrawPose(context, Affine2::FromParts({r.x + r.w / 2, r.y}, 0, {Scale, Scale}));
}

void SkeletonPlayer::ListFields(FieldVisitor& f) {
    f.Value("StartingAnimation", StartingAnimation);
    f.Value("CurrentAnimation", CurrentAnimationName());
    f.Value("TimeScale", TimeScale());
    f.Value("Alpha", GetAlpha());
}

}  // namespace engine
