// SoloLook: the picture of a performer's headphone toggle, lit while that
// performer's solo is the running one and grey otherwise. The toggle's own
// on/off state stays what the performer sets (it flips with every tap and is
// off both after a drop and while soloed), so the layout gives the toggle no
// sprites of its own and this picks the picture from the solo instead.
//
//   auto& look = toggleObject.AddComponent<game::SoloLook>();
//   look.human = &performer;
//   look.target = &image;
//   look.LitSprite = "sprites/ui/toggle_headphone_on.svg";
//   look.GreySprite = "sprites/ui/toggle_headphone_off.svg";
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

namespace game {

class HumanItem;

class SoloLook : public engine::Component {
    QUIV_COMPONENT(SoloLook)
public:
    engine::Ref<HumanItem> human;
    engine::Ref<engine::Image> target;
    std::string LitSprite, GreySprite;

    // Shows the picture for the solo as it is now (also done every frame).
    void Show();
    bool Lit() const;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override { Show(); }
    void OnEnabled() override { Show(); }  // the setting bar comes back with a new beat
    void OnLateFrame() override { Show(); }
};

}  // namespace game
