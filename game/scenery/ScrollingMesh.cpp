/*
 * Turns a target's movement into a texture offset on a material. OnStarted looks up the material,
 * its first texture property, the ratio and the current offset; OnFrame adds each step from
 * FollowState to that remembered offset and writes it back. The offset is not read from the
 * material again after the start, so a value set elsewhere is overwritten by the next step.
 */
#include "game/scenery/ScrollingMesh.h"

#include "game/scenery/ParallaxStep.h"

namespace game {

void ScrollingMesh::OnStarted() {
    engine::Object* t = target.Get();
    if (!t) return;
    follow.Start(t->WorldPosition());
    engine::MeshRenderer* renderer = meshRenderer.Get();
    meshMat = renderer ? renderer->SharedMaterial : nullptr;
    const std::vector<std::string> names = meshMat ? meshMat->TexturePropertyNames() : std::vector<std::string>{};
    texName = names.empty() ? "" : names.front();
    const float scaleX = renderer ? renderer->GetObject().LocalScale().x : 1;
    moveRatio = ParallaxRatio(targetFollowRatio, scaleX);
    // Starting from the material's present offset keeps the picture from jumping at the first
    // step.
    textureOffset = meshMat ? meshMat->GetTextureOffset(texName) : engine::Vec2{};
}

void ScrollingMesh::OnFrame() {
    if (!follow.isFollowingTarget) return;
    engine::Object* t = target.Get();
    if (!t) return;
    const engine::Vec3 move = follow.Step(t->WorldPosition(), scrollingDirection, moveRatio);
    textureOffset = {WrapRepeat(textureOffset.x + move.x), WrapRepeat(textureOffset.y + move.y)};
    if (meshMat) meshMat->SetTextureOffset(texName, textureOffset);
}

void ScrollingMesh::ListFields(engine::FieldVisitor& f) {
    f.Ref("meshRenderer", meshRenderer);
    f.Enum("scrollingDirection", Name(scrollingDirection));
    f.Ref("target", target);
    f.Value("targetFollowRatio", targetFollowRatio);
    follow.ListFields(f);
    f.Value("moveRatio", moveRatio);
    f.Value("texName", texName);
    f.Value("textureOffset", textureOffset);
}

}  // namespace game
