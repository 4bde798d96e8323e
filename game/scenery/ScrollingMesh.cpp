#include "game/scenery/ScrollingMesh.h"

#include "game/scenery/ParallaxStep.h"

namespace game {

void ScrollingMesh::OnStarted() {
    engine::Object* t = target.Get();
    if (!t) return;
    lastTargetPos = t->WorldPosition();
    isFollowingTarget = true;
    engine::MeshRenderer* renderer = meshRenderer.Get();
    meshMat = renderer ? renderer->SharedMaterial : nullptr;
    const std::vector<std::string> names = meshMat ? meshMat->TexturePropertyNames() : std::vector<std::string>{};
    texName = names.empty() ? "" : names.front();
    const float scaleX = renderer ? renderer->GetObject().LocalScale().x : 1;
    moveRatio = ParallaxRatio(targetFollowRatio, scaleX);
    textureOffset = meshMat ? meshMat->GetTextureOffset(texName) : engine::Vec2{};
}

void ScrollingMesh::OnFrame() {
    if (!isFollowingTarget) return;
    engine::Object* t = target.Get();
    if (!t) return;
    moveGap = ParallaxStep(t->WorldPosition(), lastTargetPos, targetGap, scrollingDirection, moveRatio);
    textureOffset = {WrapRepeat(textureOffset.x + moveGap.x), WrapRepeat(textureOffset.y + moveGap.y)};
    if (meshMat) meshMat->SetTextureOffset(texName, textureOffset);
}

void ScrollingMesh::ListFields(engine::FieldVisitor& f) {
    f.Ref("meshRenderer", meshRenderer);
    f.Enum("scrollingDirection", Name(scrollingDirection));
    f.Ref("target", target);
    f.Value("targetFollowRatio", targetFollowRatio);
    f.Value("lastTargetPos", lastTargetPos);
    f.Value("isFollowingTarget", isFollowingTarget);
    f.Value("targetGap", targetGap);
    f.Value("moveGap", moveGap);
    f.Value("moveRatio", moveRatio);
    f.Value("texName", texName);
    f.Value("textureOffset", textureOffset);
}

}  // namespace game
