// Toggle: a two-look switch. It shows OnSprite or OffSprite on its target
// image (the Image on its own object unless set) by IsOn; a tap (click) flips
// it and raises OnValueChanged with the new value. Setting the value from code
// changes the look at once; SetIsOn raises the event when the value changes,
// SetIsOnWithoutNotify never does.
//
//   auto& solo = obj.AddComponent<engine::Toggle>();
//   solo.OnSprite = "sprites/ui/headphone_on.svg";
//   solo.OffSprite = "sprites/ui/headphone_off.svg";
//   solo.OnValueChanged.Add([this](bool on) { PlaySingle(); });
//   solo.SetIsOnWithoutNotify(false);
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Signal.h"

namespace engine {

class Toggle : public Component, public PointerClickHandler {
    QUIV_COMPONENT(Toggle)
public:
    Ref<Image> Target;
    std::string OnSprite, OffSprite;
    bool Interactable = true;
    Signal<bool> OnValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData& e) override;
    void ListFields(FieldVisitor& f) override;

protected:
    void OnCreated() override { ShowLook(); }
    void OnStarted() override { ShowLook(); }  // sprites set after the component was added

private:
    void ShowLook();
    bool isOn = true;
};

}  // namespace engine
