/*
 * Switches between two states on a click or from code, and shows the sprite that matches the
 * state.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    // The look changes before the event, so listeners find the switch already updated.
    ShowLook();
    OnValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    ShowLook();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!Interactable || !IsActiveAndEnabled()) return;
    SetIsOn(!isOn);
}

void Toggle::ShowLook() {
    Image* image = Target ? Target.Get() : GetObject().GetComponent<Image>();
    if (!image) return;
    const std::string& sprite = isOn ? OnSprite : OffSprite;
    // An empty sprite name leaves the image as it is.
    if (!sprite.empty()) image->Sprite = sprite;
}

void Toggle::ListFields(FieldVisitor& f) {
    f.Value("IsOn", isOn);
    f.Value("OnSprite", OnSprite);
    f.Value("OffSprite", OffSprite);
    f.Value("Interactable", Interactable);
    f.Ref("Target", Target);
}

}  // namespace engine
