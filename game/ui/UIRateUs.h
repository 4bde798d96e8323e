// UIRateUs: the rating dialog, offered until the first rating of the
// installation ("RateUs" = 1 for good). Four or five stars close it and run
// OnRatePositive (and store "RateGame" = 1); one to three thank the player
// and run OnClose. The chosen stars stay lit while it fades (0.2 s wait, 0.2 s fade).
//
//   GameUIController::Instance()->ShowRateUs(onClose, onRatePositive);
//   star k's button -> OnStarChosen(k)
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Group.h"
#include "engine/ui/Label.h"

namespace game {

class UIRateUs : public engine::Component {
    QUIV_COMPONENT(UIRateUs)
public:
    engine::Ref<engine::Group> canvas;
    engine::Ref<engine::Object> content;
    engine::Ref<engine::Label> txtSay;
    std::vector<engine::Ref<engine::Object>> stars;
    std::function<void()> OnClose;
    std::function<void()> OnRatePositive;

    void Show();
    void OnStarChosen(int rate);
    void Close(bool positive);

    void ListFields(engine::FieldVisitor& f) override;
};

}  // namespace game
