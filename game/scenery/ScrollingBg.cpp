/*
 * Moves a raw image's texture rectangle a little each frame. OnStarted measures the image and
 * derives moveRatio, and OnFrame then adds either the fixed moveSpeed or the step that FollowState
 * works out from the target's movement. Each sum passes through WrapRepeat before it is stored.
 */
#include "game/scenery/ScrollingBg.h"

#include "engine/ui/UIRect.h"
#include "game/scenery/ParallaxStep.h"

namespace game {

void ScrollingBg::SetSpeedByTime(float s) {
    // Dividing by texLength turns units into texture repeats: 60 units a second, a fixed step of
    // 0.02 s and a length of 1280 give about 0.00094 a frame. A later change of texLength does not
    // update moveSpeed.
    moveSpeed = float(GetEngine().GetClock().FixedDelta()) * (1 / texLength) * s;
}

void ScrollingBg::SetNumTextures(int num) {
    NumTextures = num;
    xOffset = num > 0 ? 1.0f / float(num) : 0.0f;
}

void ScrollingBg::OnStarted() {
    if (engine::RawImage* image = bg.Get())
        if (const auto* rect = image->GetObject().GetComponent<engine::UIRect>()) {
            const engine::Vec2 size = rect->Size();
            texLength = scrollingDirection == Direction::Horizontal ? size.x : size.y;
        }
    if (engine::Object* t = target.Get()) {
        follow.Start(t->WorldPosition());
    }
    // Comes after the measuring above, since the ratio depends on texLength.
    moveRatio = ParallaxRatio(targetFollowRatio, texLength);
}

void ScrollingBg::OnFrame() {
    engine::RawImage* image = bg.Get();
    if (!image) return;
    // A reference, so the writes below land in the image itself.
    engine::Rect& uv = image->UvRect;
    if (!target) {
        // Always along the texture's x, whatever the direction says.
        uv.x = WrapRepeat(uv.x + moveSpeed);
        return;
    }
    if (!follow.isFollowingTarget) return;
    const engine::Vec3 move = follow.Step(target->WorldPosition(), scrollingDirection, moveRatio);
    uv.x = WrapRepeat(uv.x + move.x);
    uv.y = WrapRepeat(uv.y + move.y);
}

void ScrollingBg::ListFields(engine::FieldVisitor& f) {
    f.Value("moveSpeed", moveSpeed);
    f.Value("texLength", texLength);
    f.Value("xOffset", xOffset);
    f.Ref("bg", bg);
    f.Enum("scrollingDirection", Name(scrollingDirection));
    f.Ref("target", target);
    f.Value("targetFollowRatio", targetFollowRatio);
    follow.ListFields(f);
    f.Value("moveRatio", moveRatio);
    f.Value("NumTextures", NumTextures);
    if (const engine::RawImage* image = bg.Get()) f.Value("uvRect", image->UvRect);
}

}  // namespace game
