// ScrollingMesh: scrolls the texture of a mesh's material in step with a
// moving object (parallax), along one axis. Without a target it stays idle
// for good. The material is the renderer's shared one, so every mesh that
// uses it scrolls together. The offset is kept within one repeat of the
// texture, which looks the same and never loses precision.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/MeshRenderer.h"
#include "game/scenery/Direction.h"
#include "game/scenery/FollowState.h"

namespace game {

class ScrollingMesh : public engine::Component {
    QUIV_COMPONENT(ScrollingMesh)
public:
    engine::Ref<engine::MeshRenderer> meshRenderer;
    Direction scrollingDirection = Direction::Horizontal;
    engine::Ref<engine::Object> target;
    float targetFollowRatio = 1;
    float moveRatio = 0;
    FollowState follow;  // lastTargetPos, isFollowingTarget, targetGap, moveGap

    const std::shared_ptr<engine::Material>& MeshMat() const { return meshMat; }
    const std::string& TexName() const { return texName; }
    engine::Vec2 TextureOffset() const { return textureOffset; }

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    std::shared_ptr<engine::Material> meshMat;
    std::string texName;
    engine::Vec2 textureOffset;
};

}  // namespace game
