// UIProgress: a bar whose fill image runs from 0 to 1, with an optional percent
// label. The stage's cycle bar and the splash's loading bar. The fill moves by
// a value tween, so several SetProgress calls in a row each run to their end
// (an earlier move is not cut short); StopAndReset stops the last one.
//
//   auto& bar = obj.AddComponent<game::UIProgress>();
//   bar.fill = &fillImage;                    // Radial360, Horizontal or Vertical
//   bar.SetProgress(1, 6, [] { AllowScene(); });
//   bar.SetFillDirection(1);                  // counter-clockwise (linear: from the far end)
//   bar.StopAndReset();                       // empty again
#pragma once
#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace game {

class UIProgress : public engine::Component {
    QUIV_COMPONENT(UIProgress)
public:
    static constexpr int kNoTween = -999;

    engine::Ref<engine::Image> fill;        // drawn with its fill amount
    engine::Ref<engine::Label> txtPercent;  // optional: "42%"

    // 0: the fill runs clockwise (linear fills: from their start edge); otherwise the other way.
    void SetFillDirection(int direction);
    // Moves the fill to `amount` over `duration` seconds, then calls `callback` (may be empty).
    // A duration of 0 or less sets the amount at once and never calls the callback.
    void SetProgress(float amount, float duration, std::function<void()> callback = {});
    // Stops the last fill move and empties the bar; nothing when no move was ever started.
    void StopAndReset();
    // The most the bar shows (1 by default): a fill move runs on, but what is drawn stops at the
    // limit until it rises (the splash's bar never runs ahead of the loading).
    void SetLimit(float limit);
    float Limit() const { return limit; }

    int TweenId() const { return tweenId; }
    float FillAmount() const { return fill ? fill->FillAmount : 0.0f; }

    void ListFields(engine::FieldVisitor& f) override;

private:
    void Show(float amount);

    int tweenId = kNoTween;
    float limit = 1;
    float target = 0;  // what the fill move has reached, before the limit
};

}  // namespace game
