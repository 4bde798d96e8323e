/*
 * Shows a message by fading its group in, holding it and fading it out, with both fades queued at
 * once as tweens on the toast's object.
 */
#include "game/widgets/UIToast.h"

namespace game {

void UIToast::OnCreated() {
    if (!group) group = GetObject().GetComponent<engine::Group>();
    if (group) {
        group->SetTakesInput(false);
        if (message.empty()) group->Alpha = 0;
    }
}

void UIToast::Show(const std::string& text) {
    message = text;
    if (label) label->Text = text;
    if (!group) return;
    engine::Object& o = GetObject();
    auto& tweens = GetEngine().Tweens();
    // Otherwise the previous message's waiting fade-out would hide the new one early.
    tweens.Cancel(o);
    // On unscaled time: a message must go away even while the game is paused.
    tweens.Alpha(o, 1, kFadeInSeconds).Unscaled();
    // The delay includes the fade in: by default it starts at 1.72 s and ends at 2.07 s.
    tweens.Alpha(o, 0, FadeSeconds).Delay(kFadeInSeconds + HoldSeconds).Unscaled();
}

void UIToast::ListFields(engine::FieldVisitor& f) {
    f.Ref("group", group);
    f.Ref("label", label);
    f.Value("HoldSeconds", HoldSeconds);
    f.Value("FadeSeconds", FadeSeconds);
    f.Value("message", message);
    f.Value("showing", IsShowing());
}

}  // namespace game
