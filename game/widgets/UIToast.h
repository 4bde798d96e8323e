// UIToast: a short message that shows over the screen and fades out by
// itself; it never takes the pointer, so play goes on under it. A new message
// replaces the one on show and starts its time again.
//
// Layout: the toast's object carries a Group (its alpha, input off) and the
// label below it; hidden (alpha 0) until the first message.
//
//   toast.Show("Watch a video to unlock");
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Group.h"
#include "engine/ui/Label.h"

namespace game {

class UIToast : public engine::Component {
    QUIV_COMPONENT(UIToast)
public:
    static constexpr float kFadeInSeconds = 0.12f;

    engine::Ref<engine::Group> group;
    engine::Ref<engine::Label> label;
    float HoldSeconds = 1.6f;  // fully shown, after the fade in
    float FadeSeconds = 0.35f;

    void Show(const std::string& text);
    // What it says (the last message), and whether any of it is on screen now.
    const std::string& Message() const { return message; }
    bool IsShowing() const { return group && group->Alpha > 0; }

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;

private:
    std::string message;
};

}  // namespace game
