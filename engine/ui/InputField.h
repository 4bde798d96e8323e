// InputField: a line of text the player types. A tap focuses it; while
// focused, each key press of the frame edits the text: a printable key (one
// character, "space", "keypad N") is inserted at the end, "backspace" removes
// the last character, "return"/"enter" submits (OnSubmit, then the field is
// left), "escape" leaves it. Leaving (also by pressing somewhere else) raises
// OnEndEdit. Every change of the text raises OnValueChanged. Integer fields
// take digits and a leading minus only. The text shows in TextLabel (the
// Label on this object unless set); while it is empty the placeholder shows,
// in PlaceholderLabel when set (its object is shown only then), else in TextLabel.
// Keys come from the engine's Input; several keys in one frame are taken in a
// fixed order (control keys, then characters).
//
//   auto& level = obj.AddComponent<engine::InputField>();
//   level.ContentType = engine::InputContent::Integer;
//   level.Placeholder = "Level";
//   level.OnValueChanged.Add([this](const std::string&) { OnLevelInput(); });
#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Signal.h"

namespace engine {

enum class InputContent { Standard, Integer };

class InputField : public Component, public PointerClickHandler, public SelectHandler, public DeselectHandler {
    QUIV_COMPONENT(InputField)
public:
    Ref<Label> TextLabel;
    Ref<Label> PlaceholderLabel;
    std::string Placeholder;
    int CharacterLimit = 0;  // characters; 0: no limit
    InputContent ContentType = InputContent::Standard;
    bool Interactable = true;
    Signal<const std::string&> OnValueChanged;
    Signal<const std::string&> OnSubmit;
    Signal<const std::string&> OnEndEdit;

    const std::string& Text() const { return text; }
    void SetText(std::string value);               // filtered and cut like typing; raises OnValueChanged when it changes
    void SetTextWithoutNotify(std::string value);
    bool IsFocused() const { return focused; }
    void Focus();
    void Blur();                                   // raises OnEndEdit when it was focused
    // One key press (a key name as the hosts push them) while focused; ignored otherwise.
    void TypeKey(std::string_view key);

    void OnPointerClick(const PointerEventData& e) override;
    void OnSelect(const PointerEventData&) override {}
    void OnDeselect(const PointerEventData&) override { Blur(); }
    void ListFields(FieldVisitor& f) override;

protected:
    void OnCreated() override { Show(); }
    void OnStarted() override { Show(); }  // a placeholder set after the component was added
    void OnFrame() override;
    void OnDisabled() override { Blur(); }

private:
    std::string Filtered(std::string_view value) const;
    void Show();

    std::string text;
    bool focused = false;
};

}  // namespace engine
