// The keyboard focus over the controls in front: arrows to the nearest control
// that way, Tab and Shift+Tab round the draw order, Enter pressing as a tap does;
// a panel over the controls takes the focus and gives it back when it goes; a
// control in a scroll list is scrolled into view; a focus that yields takes no key.
#include "engine/ui/FocusWalker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Group.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestKit.h"

namespace {
using engine::Object;
using engine::Rect;

class Standing : public engine::FocusWalker {
    QUIV_COMPONENT(Standing)
public:
    bool aside = false;

protected:
    bool Yields() const override { return aside; }
};

struct FocusWalkerTest : ::testing::Test {
    std::vector<std::string> heard;  // first, so it outlives the engine
    uitest::Stage s;
    engine::UiSystem ui{s.engine};
    Standing& walker = s.root.AddComponent<Standing>();

    // Four controls in a square, a switch below them.
    Object& a = Control("A", {100, 100, 200, 200});
    Object& b = Control("B", {700, 100, 200, 200});
    Object& c = Control("C", {100, 700, 200, 200});
    Object& d = Control("D", {700, 700, 200, 200});
    Object& sw = s.Box("Switch", {400, 1200, 200, 100});
    engine::Toggle& toggle = sw.AddComponent<engine::Toggle>();
    Object& label = s.Box("Label", {400, 1400, 200, 100});  // no handler: not a control

    void SetUp() override {
        uitest::journal = &heard;
        s.engine.Step();
    }
    void TearDown() override { uitest::journal = nullptr; }

    Object& Control(const std::string& name, Rect at, Object* parent = nullptr) {
        Object& o = s.Box(name, at, parent);
        o.AddComponent<uitest::Presser>(name);
        return o;
    }
    // A key, then the frame's look at the end of that frame.
    void Key(const char* name) {
        walker.Press(name);
        s.engine.Step();
    }
    bool Framed(const Object& o) const {
        const Object* frame = o.Find("KeyFocus");
        return frame && frame->ActiveInHierarchy();
    }
};

TEST_F(FocusWalkerTest, ArrowsTakeTheNearestControlThatWayTabGoesRoundAndEnterPressesAsATapDoes) {
    // The first key only shows the focus, on the first control; nothing is pressed.
    EXPECT_EQ(walker.Focused(), nullptr);
    Key("return");
    ASSERT_EQ(walker.Focused(), &a);
    EXPECT_TRUE(Framed(a));
    EXPECT_TRUE(heard.empty());

    const struct {
        const char* key;
        Object* to;
    } steps[] = {{"right", &b}, {"down", &d}, {"left", &c}, {"up", &a}, {"left", &a} /* none that way */,
                 {"tab", &b},   {"tab", &c},  {"tab", &d},  {"tab", &sw}, {"tab", &a} /* round */,
                 {"shift+tab", &sw}, {"up", &c} /* C and D as near: the first */};
    for (const auto& step : steps) {
        Key(step.key);
        ASSERT_EQ(walker.Focused(), step.to) << step.key << " to " << step.to->Name();
        EXPECT_TRUE(Framed(*step.to));
    }
    EXPECT_FALSE(Framed(a)) << "one frame, on the focused control";
    const Rect item = *s.engine.ScreenRectOf(c), ring = *s.engine.ScreenRectOf(*c.Find("KeyFocus"));
    EXPECT_LT(ring.x, item.x);
    EXPECT_GT(ring.x + ring.w, item.x + item.w);

    Key("return");
    EXPECT_EQ(heard, (std::vector<std::string>{"C:down", "C:up", "C:click"}));
    Key("keypad enter");
    EXPECT_EQ(heard.size(), 6u);
    Key("down");
    Key("down");  // the switch; the label below it is no control
    ASSERT_EQ(walker.Focused(), &sw);
    ASSERT_TRUE(toggle.IsOn());
    Key("return");
    EXPECT_FALSE(toggle.IsOn()) << "a switch flips";
    EXPECT_FALSE(walker.Press("escape")) << "not one of the walker's keys";
}

TEST_F(FocusWalkerTest, APanelOverTheControlsTakesTheFocusAndGivesItBackWhenItGoes) {
    Object& panel = s.Box("Panel", {0, 0, 1080, 1920}, nullptr);  // a backdrop over everything
    auto& group = panel.AddComponent<engine::Group>();
    Object& yes = Control("Yes", {200, 800, 300, 150}, &panel);
    Object& no = Control("No", {600, 800, 300, 150}, &panel);
    panel.SetActive(false);
    Key("tab");
    Key("tab");
    ASSERT_EQ(walker.Focused(), &b);

    // On its way in (shown, not taking input yet) it already covers B: the frame leaves B and waits.
    panel.SetActive(true);
    group.Alpha = 0.5f;
    group.SetTakesInput(false);
    s.engine.Step();
    EXPECT_EQ(walker.Focused(), nullptr);
    EXPECT_FALSE(Framed(b));
    EXPECT_TRUE(walker.Controls().empty());

    // In: its first control; Tab stays within it.
    group.Alpha = 1;
    group.SetTakesInput(true);
    s.engine.Step();
    EXPECT_EQ(walker.Focused(), &yes);
    EXPECT_TRUE(Framed(yes));
    Key("tab");
    EXPECT_EQ(walker.Focused(), &no);
    Key("tab");
    EXPECT_EQ(walker.Focused(), &yes);
    EXPECT_EQ(walker.Controls(), (std::vector<Object*>{&yes, &no}));

    // Gone: back to the control it came over.
    panel.SetActive(false);
    s.engine.Step();
    EXPECT_EQ(walker.Focused(), &b);
    EXPECT_TRUE(Framed(b));

    // A control that goes gives the focus to the nearest control of its panel (not the switch,
    // nearer but elsewhere), else to the first.
    Object& row = s.Box("Row", {100, 1550, 880, 200}, nullptr, false);
    Object& buy = Control("Buy", {100, 1550, 200, 200}, &row);
    Object& wear = Control("Wear", {780, 1550, 200, 200}, &row);
    s.engine.Step();
    for (int i = 0; i < 8 && walker.Focused() != &buy; ++i) Key("tab");
    ASSERT_EQ(walker.Focused(), &buy);
    buy.SetActive(false);
    s.engine.Step();
    EXPECT_EQ(walker.Focused(), &wear);
    row.SetActive(false);
    s.engine.Step();
    EXPECT_EQ(walker.Focused(), &a);

    // A group that takes no input closes its controls to the focus, as to the pointer.
    a.AddComponent<engine::Group>().SetTakesInput(false);
    s.engine.Step();
    EXPECT_EQ(walker.Focused(), &b);
    EXPECT_EQ(walker.Controls(), (std::vector<Object*>{&b, &c, &d, &sw}));
}

TEST_F(FocusWalkerTest, AControlOutOfItsListsViewIsReachedAndScrolledIntoView) {
    // A list of six cards, 200 tall, in a 400-tall viewport: two shown.
    for (Object* o : {&a, &b, &c, &d, &sw}) o->SetActive(false);
    Object& view = s.Box("View", {300, 300, 400, 400});
    auto& scroll = view.AddComponent<engine::ScrollView>();
    Object& content = s.engine.CreateObject("Content", &view);
    auto& r = content.AddComponent<engine::UIRect>();
    r.AnchorMin = r.AnchorMax = r.Pivot = {0, 1};
    r.SizeDelta = {400, 1200};
    scroll.Content = &content;
    scroll.Inertia = false;
    std::vector<Object*> cards;
    for (int i = 0; i < 6; ++i) {
        Object& card = Control("Card_" + std::to_string(i), {300, 300 + 200.0f * float(i), 400, 200}, &content);
        cards.push_back(&card);
    }
    s.engine.Step();
    ASSERT_EQ(walker.Controls().size(), 6u) << "the cards out of view count while the list is in reach";
    const Rect shown = *s.engine.ScreenRectOf(view);
    auto inView = [&](const Object& o) {
        const Rect at = *s.engine.ScreenRectOf(o);
        return at.y >= shown.y - 0.5f && at.y + at.h <= shown.y + shown.h + 0.5f;
    };
    Key("tab");
    ASSERT_EQ(walker.Focused(), cards[0]);
    for (int i = 1; i < 6; ++i) {
        Key("down");
        ASSERT_EQ(walker.Focused(), cards[size_t(i)]) << i;
        EXPECT_TRUE(inView(*cards[size_t(i)])) << "scrolled to card " << i;
    }
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0, 1e-3) << "the end of the list";
    Key("shift+tab");
    Key("shift+tab");
    Key("shift+tab");
    EXPECT_EQ(walker.Focused(), cards[2]);
    EXPECT_TRUE(inView(*cards[2]));
    EXPECT_TRUE(inView(*cards[3])) << "scrolled the least: the card below stays in view";
    Key("return");
    EXPECT_EQ(heard, (std::vector<std::string>{"Card_2:down", "Card_2:up", "Card_2:click"}));
}

TEST_F(FocusWalkerTest, WhileItYieldsItTakesNoKeyAndShowsNoFrame) {
    Key("tab");
    ASSERT_EQ(walker.Focused(), &a);
    walker.aside = true;
    s.engine.Step();
    EXPECT_FALSE(Framed(a));
    EXPECT_FALSE(walker.Press("tab"));
    EXPECT_FALSE(walker.Press("return"));
    EXPECT_TRUE(heard.empty());
    // Back, it starts afresh on the first control.
    walker.aside = false;
    s.engine.Step();
    EXPECT_EQ(walker.Focused(), &a);
    EXPECT_TRUE(Framed(a));
    EXPECT_TRUE(walker.Press("right"));
    EXPECT_EQ(walker.Focused(), &b);
}

}  // namespace
