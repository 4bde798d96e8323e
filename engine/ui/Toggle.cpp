#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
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
    if (!sprite.empty()) image->Sprite = sprite;
}

void Toggle::Describe(Fields& f) const {
    f.Add("IsOn", isOn);
    f.Add("OnSprite", OnSprite);
    f.Add("OffSprite", OffSprite);
    f.Add("Interactable", Interactable);
    f.AddRef("Target", Target.Get());
}

}  // namespace engine
