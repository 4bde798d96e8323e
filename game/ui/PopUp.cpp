/*
 * Opens and closes a modal message whose closing finishes only when the fade does. Until then the
 * backdrop stays active, so IsOpen remains true, the calling button stays disabled and the banner
 * hidden. The confirmation is stored separately and runs through OnCallback, which does not close
 * the pop-up.
 */
#include "game/ui/PopUp.h"

#include "game/services/GlobalController.h"

namespace game {
namespace {
const engine::Vec3 kSmall = engine::Vec3::One() * (1.0f / 1.1f);
}

void PopUp::Show() {
    if (callButton) callButton->SetEnabled(false);
    if (bg) {
        bg->GetObject().SetActive(true);
        bg->Color = {0, 0, 0, 0.8f};
    }
    engine::TweenSystem& tweens = GetEngine().Tweens();
    if (content) {
        content->SetTakesInput(true);
        content->GetObject().SetLocalScale(kSmall);
    }
    onShown.Invoke();
    if (content) {
        tweens.Scale(content->GetObject(), engine::Vec3::One(), 0.1).Ease(engine::Ease::OutQuad).Unscaled();
        tweens.Alpha(content->GetObject(), 1, 0.05).Unscaled();
    }
    if (auto* global = GlobalController::Instance()) global->HideBanner();
}

void PopUp::Hide() {
    engine::TweenSystem& tweens = GetEngine().Tweens();
    if (content) {
        tweens.Scale(content->GetObject(), kSmall, 0.1).Ease(engine::Ease::OutQuad).Unscaled();
        content->SetTakesInput(false);
    }
    if (bg) bg->Color = {0, 0, 0, 0};
    // The tween's callback holds its own Refs and not this, so it does not need the pop-up to
    // exist when it fires.
    engine::Ref<engine::Image> back = bg;
    engine::Ref<UIButton> caller = callButton;
    auto closed = [back, caller] {
        if (back) back->GetObject().SetActive(false);
        if (caller) caller->SetEnabled(true);
        if (auto* global = GlobalController::Instance()) global->ShowBanner();
    };
    if (content) tweens.Alpha(content->GetObject(), 0, 0.1).Unscaled().OnComplete(closed);
    else closed();
}

void PopUp::SetContent(const std::string& text) {
    if (txtContent) txtContent->Text = text;
}

void PopUp::OnCallback() {
    if (!onYesCallback) return;
    // Taken out of the member before it runs, so the action can store a new confirmation without
    // having it cleared afterwards, and a nested call cannot run it twice.
    auto action = std::move(onYesCallback);
    onYesCallback = nullptr;
    action();
}

void PopUp::ListFields(engine::FieldVisitor& f) {
    f.Ref("bg", bg);
    f.Ref("content", content);
    f.Ref("txtContent", txtContent);
    f.Ref("callButton", callButton);
    f.Ref("yesButton", yesButton);
    f.Value("txtContentText", txtContent ? txtContent->Text : std::string());
    f.Value("hasCallback", bool(onYesCallback));
    f.Value("open", IsOpen());
    f.Value("alpha", content ? content->Alpha : 0.0f);
}

}  // namespace game
