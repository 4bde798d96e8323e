#include "game/scenery/ScrollingMesh.h"

#include <cmath>

#include "game/services/GlobalController.h"

namespace game {
namespace {
float Wrap(float x) { return std::isfinite(x) ? x - std::floor(x) : 0.0f; }
}  // namespace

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
    moveRatio = targetFollowRatio * (scaleX / GlobalController::ScreenResolution.x) / GlobalController::ScreenSize().x;
    textureOffset = meshMat ? meshMat->GetTextureOffset(texName) : engine::Vec2{};
}

void ScrollingMesh::OnFrame() {
    if (!isFollowingTarget) return;
    engine::Object* t = target.Get();
    if (!t) return;
    const engine::Vec3 at = t->WorldPosition();
    targetGap = at - lastTargetPos;
    moveGap = scrollingDirection == Direction::Horizontal ? engine::Vec3{targetGap.x * moveRatio, 0, 0}
                                                          : engine::Vec3{0, targetGap.y * moveRatio, 0};
    textureOffset = {Wrap(textureOffset.x + moveGap.x), Wrap(textureOffset.y + moveGap.y)};
    if (meshMat) meshMat->SetTextureOffset(texName, textureOffset);
    lastTargetPos = at;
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
