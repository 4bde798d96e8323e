#include "game/scenery/ScrollingBg.h"

#include <cmath>

#include "engine/ui/UIRect.h"
#include "game/services/GlobalController.h"

namespace game {
namespace {
// Back within one repeat of the texture: the same picture, small numbers.
float Wrap(float x) { return std::isfinite(x) ? x - std::floor(x) : 0.0f; }
}  // namespace

void ScrollingBg::SetSpeedByTime(float s) {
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
        lastTargetPos = t->WorldPosition();
        isFollowingTarget = true;
    }
    moveRatio = targetFollowRatio * (texLength / GlobalController::ScreenResolution.x) / GlobalController::ScreenSize().x;
}

void ScrollingBg::OnFrame() {
    engine::RawImage* image = bg.Get();
    if (!image) return;
    engine::Rect& uv = image->UvRect;
    if (!target) {
        // Always along the texture's x, whatever the direction says.
        uv.x = Wrap(uv.x + moveSpeed);
        return;
    }
    if (!isFollowingTarget) return;
    const engine::Vec3 at = target->WorldPosition();
    targetGap = at - lastTargetPos;
    moveGap = scrollingDirection == Direction::Horizontal ? engine::Vec3{targetGap.x * moveRatio, 0, 0}
                                                          : engine::Vec3{0, targetGap.y * moveRatio, 0};
    uv.x = Wrap(uv.x + moveGap.x);
    uv.y = Wrap(uv.y + moveGap.y);
    lastTargetPos = at;
}

void ScrollingBg::ListFields(engine::FieldVisitor& f) {
    f.Value("moveSpeed", moveSpeed);
    f.Value("texLength", texLength);
    f.Value("xOffset", xOffset);
    f.Ref("bg", bg);
    f.Enum("scrollingDirection", Name(scrollingDirection));
    f.Ref("target", target);
    f.Value("targetFollowRatio", targetFollowRatio);
    f.Value("lastTargetPos", lastTargetPos);
    f.Value("isFollowingTarget", isFollowingTarget);
    f.Value("targetGap", targetGap);
    f.Value("moveGap", moveGap);
    f.Value("moveRatio", moveRatio);
    f.Value("NumTextures", NumTextures);
    if (const engine::RawImage* image = bg.Get()) f.Value("uvRect", image->UvRect);
}

}  // namespace game
