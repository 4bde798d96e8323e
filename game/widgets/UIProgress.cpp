/*
 * Drives a fill image and percent label from one requested amount. Immediate and tweened changes
 * both go through Show, which remembers the request and draws it capped by the limit, so SetLimit
 * can redraw without a new move.
 */
#include "game/widgets/UIProgress.h"

#include <algorithm>
#include <string>

namespace game {

void UIProgress::SetFillDirection(int direction) {
    if (!fill) return;
    const bool forward = direction == 0;
    fill->FillClockwise = forward;
    fill->FillReversed = !forward;
}

void UIProgress::Show(float amount) {
    target = amount;
    // An image's fill lives in 0..1; a target outside it (the cycle bar's 1 - verse) pins to the edge.
    amount = std::clamp(std::min(amount, limit), 0.0f, 1.0f);
    if (fill) fill->FillAmount = amount;
    // Truncated toward zero, as a percent counter reads.
    if (txtPercent) txtPercent->Text = std::to_string(int(amount * 100)) + "%";
}

void UIProgress::SetProgress(float amount, float duration, std::function<void()> callback) {
    // Written as a negation so that a NaN duration also takes the immediate path.
    if (!(duration > 0)) {
        Show(amount);
        return;
    }
    // Under a limit the drawn fill lags behind: with 0.8 reached and a limit of 0.5, the next move
    // starts from 0.8.
    const float from = limit < 1 ? target : FillAmount();
    engine::Ref<UIProgress> self = this;
    auto ref = GetEngine().Tweens().Value(GetObject(), from, amount, duration, [self](float f) {
        if (self) self->Show(f);
    });
    if (callback) ref.OnComplete(std::move(callback));
    tweenId = ref.Id();
}

void UIProgress::SetLimit(float l) {
    if (l == limit) return;
    limit = l;
    Show(target);
}

void UIProgress::StopAndReset() {
    if (tweenId == kNoTween) return;
    GetEngine().Tweens().Cancel(tweenId);
    // Cleared too, or a later SetLimit would draw the old amount again.
    target = 0;
    if (fill) fill->FillAmount = 0;
}

void UIProgress::ListFields(engine::FieldVisitor& f) {
    f.Ref("fill", fill);
    f.Ref("txtPercent", txtPercent);
    f.Value("tweenId", tweenId);
    f.Value("FillAmount", FillAmount());
}

}  // namespace game
