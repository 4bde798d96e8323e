// Two-look toggles and text input fields.
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiTestKit.h"

namespace {
using engine::Object;
using uitest::Down;
using uitest::Up;

// The toggle starts on, without any call to set it; the first set to false in each test is
// therefore a real change.
struct ToggleTest : ::testing::Test {
    std::vector<bool> heard;  // first, so it outlives the engine's teardown hooks
    uitest::Stage s;
    engine::EventSystem events{s.engine};
    Object& obj = s.Box("Solo", {100, 100, 200, 100});
    engine::Toggle& toggle = obj.AddComponent<engine::Toggle>();
    // The copy test reads "on.svg" without setting the toggle first, so the look has to be in
    // place once this step is done.
    void SetUp() override {
        toggle.OnSprite = "on.svg";
        toggle.OffSprite = "off.svg";
        toggle.OnValueChanged.Add([this](bool on) { heard.push_back(on); });
        s.engine.Step();
    }
    // Reads the sprite from the Image on the toggle's own object, which must exist as the pointer
    // is not checked.
    const std::string& Look() const { return obj.GetComponent<engine::Image>()->Sprite; }
    void Tap() { events.Process({Down(150, 150), Up(150, 150)}); }
};

TEST_F(ToggleTest, SettingFromCodeChangesTheLookAndNotifiesOnlyWhenAsked) {
    toggle.SetIsOn(false);
    EXPECT_EQ(Look(), "off.svg");
    toggle.SetIsOn(false);  // no change, no event
    // Changes the sprite like SetIsOn but leaves the listeners out.
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_EQ(Look(), "on.svg");
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_EQ(Look(), "off.svg");
    // Four calls, one entry: the first was a notified change, the second changed nothing, the last
    // two were silent.
    EXPECT_EQ(heard, (std::vector<bool>{false}));
}

TEST_F(ToggleTest, ATapFlipsItAndReportsTheNewValue) {
    Tap();
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(Look(), "off.svg");
    Tap();
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    // Two ways to block a tap, tried one at a time: Interactable is put back before the component
    // is disabled.
    toggle.Interactable = false;
    Tap();
    toggle.Interactable = true;
    toggle.SetEnabled(false);
    Tap();
    EXPECT_TRUE(toggle.IsOn());
    // The value alone would not show a fault, since two flips bring it back to on; the count of
    // events does.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ToggleTest, ACopyTargetsItsOwnImageAndStartsWithoutListeners) {
    // Points at the original's image, so the copy has to redirect this to its own or the set below
    // would repaint the original.
    toggle.Target = obj.GetComponent<engine::Image>();
    Object& copy = s.engine.Copy(obj, &s.root);
    auto& t = *copy.GetComponent<engine::Toggle>();
    t.SetIsOn(false);
    EXPECT_EQ(copy.GetComponent<engine::Image>()->Sprite, "off.svg");
    EXPECT_EQ(Look(), "on.svg");
    // The copy did change, so a listener carried over from the original would have been heard.
    EXPECT_TRUE(heard.empty());
}

struct InputFieldTest : ::testing::Test {
    std::vector<std::string> changed, submitted, ended;  // first, so they outlive the engine's teardown hooks
    uitest::Stage s;
    engine::EventSystem events{s.engine};
    Object& obj = s.Box("Level", {100, 100, 400, 100});
    engine::Label& label = obj.AddComponent<engine::Label>();
    engine::InputField& field = obj.AddComponent<engine::InputField>();
    void SetUp() override {
        field.Placeholder = "Level";
        field.OnValueChanged.Add([this](const std::string& t) { changed.push_back(t); });
        field.OnSubmit.Add([this](const std::string& t) { submitted.push_back(t); });
        field.OnEndEdit.Add([this](const std::string& t) { ended.push_back(t); });
    }
    // Sends one key per frame, by key name; each key is handled before the next is pushed.
    void Keys(std::initializer_list<const char*> keys) {
        for (const char* k : keys) {
            s.engine.GetInput().PushKey(k);
            s.engine.Step();
        }
    }
};

TEST_F(InputFieldTest, TypingNeedsFocusAndSubmitLeavesTheField) {
    // SetUp gives the placeholder after the field is added; the label is read once a frame has
    // run.
    s.engine.Step();
    EXPECT_EQ(label.Text, "Level") << "the placeholder shows while empty";
    Keys({"1"});
    EXPECT_EQ(field.Text(), "") << "not focused";
    events.Process({Down(150, 150), Up(150, 150)});
    EXPECT_TRUE(field.IsFocused());
    Keys({"1", "2", "backspace", "7", "space", "a"});
    EXPECT_EQ(field.Text(), "17 a");
    EXPECT_EQ(label.Text, "17 a");
    // Each edit reports the whole text, deletions too: "12" goes back to "1" on backspace.
    EXPECT_EQ(changed, (std::vector<std::string>{"1", "12", "1", "17", "17 ", "17 a"}));
    // Return submits and also ends the edit, so both lists get the text and focus is gone.
    Keys({"return"});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(submitted, (std::vector<std::string>{"17 a"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"17 a"}));
    Keys({"x"});
    EXPECT_EQ(field.Text(), "17 a");
}

TEST_F(InputFieldTest, IntegerFieldsFilterAndLimitAndPressingElsewhereLeaves) {
    field.ContentType = engine::InputContent::Integer;
    field.CharacterLimit = 3;
    s.Box("Elsewhere", {600, 600, 100, 100});
    // Text set from code is filtered too: the letter goes, and the leading minus counts as one of
    // the three characters.
    field.SetText("-4a5");
    EXPECT_EQ(field.Text(), "-45");
    // Emptied first because "-45" already fills the limit and would block the typing below.
    field.SetTextWithoutNotify("");
    events.Process({Down(150, 150), Up(150, 150)});
    // "a" is no digit, "-" is refused after the first place, the keypad key gives a plain 3, and
    // "4" is over the limit.
    Keys({"a", "1", "-", "2", "keypad 3", "4"});
    EXPECT_EQ(field.Text(), "123");
    // A press on another object takes the focus away and ends the edit, reporting the text once.
    events.Process({Down(650, 650), Up(650, 650)});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"123"}));
    Keys({"backspace"});
    EXPECT_EQ(field.Text(), "123");
    // Multi-byte characters count as one and are removed whole.
    field.ContentType = engine::InputContent::Standard;
    // The limit of 3 still holds, and these two characters take six bytes in UTF-8, so a limit
    // counted in bytes would cut them.
    field.SetText("关卡");
    field.Focus();
    Keys({"backspace"});
    EXPECT_EQ(field.Text(), "关");
}

}  // namespace
