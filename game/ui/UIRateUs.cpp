/*
 * Opens the rating dialog, takes the chosen stars and closes it. Both outcomes of OnStarChosen go
 * through Close, which records the rating, fades the dialog out and then runs one of the two
 * callbacks. The shared flag GlobalController::IsRated keeps Show from opening it again.
 */
#include "game/ui/UIRateUs.h"

#include "engine/core/PrefStore.h"
#include "game/services/GlobalController.h"

namespace game {

void UIRateUs::Show() {
    if (GlobalController::IsRated) return;
    GetObject().SetActive(true);
    engine::TweenSystem& tweens = GetEngine().Tweens();
    if (content) content->SetLocalScale(engine::Vec3::One() * 0.6f);
    if (canvas) {
        engine::Ref<engine::Group> dialog = canvas;
        // Stars can be pressed only once the dialog has fully faded in.
        tweens.Alpha(canvas->GetObject(), 1, 0.2).OnComplete([dialog] { if (dialog) dialog->SetTakesInput(true); });
    }
    if (content) tweens.Scale(*content, engine::Vec3::One(), 0.2);
}

void UIRateUs::OnStarChosen(int rate) {
    if (rate >= 4) {
        Close(true);
        if (auto* global = GlobalController::Instance()) global->RateGame();
        else {
            // Without a GlobalController to call, the rating is recorded here directly.
            GlobalController::IsRated = true;
            engine::Prefs().SetInt("RateGame", 1);
        }
    } else {
        if (txtSay) txtSay->SetTr("Thank you for your rating!");
        if (canvas) canvas->SetTakesInput(false);
        Close(false);
    }
    // Index 0 is the first star, so a rate of 3 leaves indices 0 to 2 lit.
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i]) stars[i]->SetActive(int(i) < rate);
}

void UIRateUs::Close(bool positive) {
    GlobalController::IsRated = true;
    engine::Prefs().SetInt("RateUs", 1);
    if (canvas) canvas->SetTakesInput(false);  // on its way out: a second tap must not close it twice
    engine::Ref<UIRateUs> self = this;
    auto done = [self, positive] {
        // The dialog may be destroyed during the fade. Otherwise it is hidden before the action
        // runs, so the action finds it closed.
        if (!self) return;
        self->GetObject().SetActive(false);
        const auto& action = positive ? self->OnRatePositive : self->OnClose;
        if (action) action();
    };
    // Without a canvas there is no fade to wait for, so the callback runs at once.
    if (canvas) GetEngine().Tweens().Alpha(canvas->GetObject(), 0, 0.2).Delay(0.2).OnComplete(done);
    else done();
}

void UIRateUs::ListFields(engine::FieldVisitor& f) {
    f.Ref("canvas", canvas);
    f.Ref("content", content);
    f.Ref("txtSay", txtSay);
    f.Refs("stars", stars);
    int lit = 0;
    for (const auto& s : stars) lit += s && s->ActiveSelf() ? 1 : 0;
    f.Value("starsShown", lit);
    f.Value("txtSayText", txtSay ? txtSay->Text : std::string());
    f.Value("alpha", canvas ? canvas->Alpha : 0.0f);
    f.Value("IsRated", GlobalController::IsRated);
}

}  // namespace game
