// PopUp: a modal message over a dimmed backdrop with an optional
// confirmation. It scales in and out on unscaled time (it animates while the
// game's time scale is 0), hides the banner while open, and disables the
// button that opened it until it has closed. OnCallback runs the stored
// confirmation once.
//
//   popup.SetContent("Leave the stage?");
//   popup.SetCallback([] { GoHome(); });
//   popup.Show();              // yes -> OnCallback then Hide, no -> Hide
#pragma once
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/widgets/UIButton.h"

namespace game {

class PopUp : public engine::Component {
    QUIV_COMPONENT(PopUp)
public:
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Group> content;
    engine::Ref<engine::Label> txtContent;
    engine::Ref<UIButton> callButton;
    engine::Ref<UIButton> yesButton;
    engine::Event<> onShown;
    std::function<void()> onYesCallback;

    void Show();
    void Hide();
    void SetContent(const std::string& text);
    void SetCallback(std::function<void()> callback) { onYesCallback = std::move(callback); }
    void OnCallback();

    bool IsOpen() const { return bg && bg->GetObject().ActiveSelf(); }
    void ListFields(engine::FieldVisitor& f) override;
};

}  // namespace game
