// FollowState: what a scrolling background keeps of the object it follows
// (parallax), shared by ScrollingBg and ScrollingMesh so both step, show and
// list the same four values the same way.
//
//   follow.Start(target.WorldPosition());                  // at start, when there is a target
//   const engine::Vec3 move = follow.Step(target.WorldPosition(), direction, ratio);
#pragma once
#include "engine/core/FieldList.h"
#include "engine/core/Math.h"
#include "game/scenery/Direction.h"

namespace game {

struct FollowState {
    engine::Vec3 lastTargetPos;   // the target's position at the previous frame
    bool isFollowingTarget = false;
    engine::Vec3 targetGap;       // the target's movement since then
    engine::Vec3 moveGap;         // the texture movement applied this frame

    void Start(engine::Vec3 at) {
        lastTargetPos = at;
        isFollowingTarget = true;
    }

    // How far the texture moves for the target now at `at`: its movement since
    // the previous frame along `direction` only, times `ratio`.
    engine::Vec3 Step(engine::Vec3 at, Direction direction, float ratio) {
        targetGap = at - lastTargetPos;
        lastTargetPos = at;
        moveGap = direction == Direction::Horizontal ? engine::Vec3{targetGap.x * ratio, 0, 0}
                                                     : engine::Vec3{0, targetGap.y * ratio, 0};
        return moveGap;
    }

    // Listed inside the owner's own list, where its four fields stand.
    void ListFields(engine::FieldVisitor& f) const {
        f.Value("lastTargetPos", lastTargetPos);
        f.Value("isFollowingTarget", isFollowingTarget);
        f.Value("targetGap", targetGap);
        f.Value("moveGap", moveGap);
    }
};

}  // namespace game
