// UISettings: the settings dialog, three switches (sound, music, vibration)
// that take effect and are stored ("IsSoundOn", "IsBgmOn", "IsHapticOn") the
// moment they are flipped. It does not open once a level has ended; opening
// asks for an interstitial and the medium rectangle, closing brings the banner back.
// Its language control shows the language in use and, pressed, steps to the
// next choice (the desktop's, then each language in its own name), shown at
// once and stored ("Language", game/services/Language.h).
#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/Group.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"

namespace game {

class UISettings : public engine::Component {
    QUIV_COMPONENT(UISettings)
public:
    engine::Ref<engine::Toggle> tgSound, tgBgm, tgHaptic;
    engine::Ref<engine::Group> canvas;
    engine::Ref<engine::Label> txtLanguage;

    void Show();
    void Hide();
    void OnToggleSound(bool isOn);
    void OnToggleBgm(bool isOn);
    void OnToggleHaptic(bool isOn);
    void OnNextLanguage();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;

private:
    void ShowLanguage();
};

}  // namespace game
