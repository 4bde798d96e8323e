// ScrollingBg: scrolls the texture of a raw image with a repeating texture,
// at a constant rate (no target: moveSpeed texture units added every frame)
// or in step with an object in the world (parallax: the target's movement
// along scrollingDirection, times moveRatio). Follow mode is decided once, at
// start; a target assigned later moves nothing until follow.isFollowingTarget
// and follow.lastTargetPos are set.
//
// The texture rectangle's position is kept within one repeat (0 up to 1):
// stepping back by a whole texture leaves the picture exactly as it was, so
// the scroll shows no jump at any speed, in either direction, and its numbers
// never grow large enough to lose precision.
//
//   auto& scroll = background.AddComponent<game::ScrollingBg>();
//   scroll.bg = &background.GetComponent<engine::RawImage>();   // with Repeat on
//   scroll.SetSpeedByTime(60);                                 // UI units a second
#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/RawImage.h"
#include "game/scenery/Direction.h"
#include "game/scenery/FollowState.h"

namespace game {

class ScrollingBg : public engine::Component {
    QUIV_COMPONENT(ScrollingBg)
public:
    float moveSpeed = 128;
    float texLength = 1280;
    float xOffset = 0;
    engine::Ref<engine::RawImage> bg;
    Direction scrollingDirection = Direction::Horizontal;
    engine::Ref<engine::Object> target;
    float targetFollowRatio = 1;
    float moveRatio = 0;
    int NumTextures = 1;

    // Its properties lastTargetPos, isFollowingTarget, targetGap and moveGap, read and written in place.
    FollowState follow;

    // moveSpeed for `s` UI units a second: the per-frame step of a frame as long as a fixed step.
    void SetSpeedByTime(float s);
    void SetNumTextures(int num);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnFrame() override;
};

}  // namespace game
