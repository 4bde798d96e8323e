// Scroll views: dragging the content, clamping, normalised positions, inertia, forwarded drags.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/UiTestKit.h"

namespace {
using engine::Object;
using engine::Vec2;
using uitest::Down;
using uitest::Move;
using uitest::Up;

// A card that hands its drags on to a scroll view, as the game's buttons do.
class Forwarder : public engine::Component, public engine::BeginDragHandler, public engine::DragHandler, public engine::EndDragHandler {
    QUIV_COMPONENT(Forwarder)
public:
    // Set by the test after the component is added; while it is empty the three handlers below do
    // nothing.
    engine::Ref<engine::ScrollView> root;
    // Begin, drag and end are all passed on with the event data untouched, so the scroll view sees
    // the whole gesture as if it had been started on it directly.
    void OnBeginDrag(const engine::PointerEventData& e) override { if (root) root->OnBeginDrag(e); }
    void OnDrag(const engine::PointerEventData& e) override { if (root) root->OnDrag(e); }
    void OnEndDrag(const engine::PointerEventData& e) override { if (root) root->OnEndDrag(e); }
};

// The viewport is 400 by 400 and the content 1200 tall, which leaves 800 to scroll; the numbers in
// the tests below follow from that. Members are built in order: the event system and both objects
// need the stage above them.
struct ScrollViewTest : ::testing::Test {
    std::vector<Vec2> changes;  // first, so it outlives the engine
    uitest::Stage s;
    engine::EventSystem events{s.engine};
    Object& view = s.Box("View", {100, 100, 400, 400});
    Object& content = s.engine.CreateObject("Content", &view);
    engine::ScrollView& scroll = view.AddComponent<engine::ScrollView>();

    void SetUp() override {
        // A list 1200 tall hanging from the viewport's top-left corner.
        auto& r = content.AddComponent<engine::UIRect>();
        // With anchors and pivot all at the top-left corner, the content rests at local y 0, and y
        // then equals the distance scrolled down the list.
        r.AnchorMin = r.AnchorMax = r.Pivot = {0, 1};
        r.SizeDelta = {400, 1200};
        content.AddComponent<engine::Image>();
        scroll.Content = &content;
        // Without coasting, a released drag leaves the content exactly where the finger put it, so
        // positions can be checked against plain sums.
        scroll.Inertia = false;
        scroll.OnValueChanged.Add([this](Vec2 p) { changes.push_back(p); });
    }
    // One move covers the whole way. Pointer y grows downwards and local y upwards, so a drag from
    // 400 to 200 raises the content by 200.
    void Drag(Vec2 from, Vec2 to) { events.Process({Down(from.x, from.y), Move(to.x, to.y), Up(to.x, to.y)}); }
    float Y() const { return content.LocalPosition().y; }
};

TEST_F(ScrollViewTest, DraggingMovesTheContentWithTheFingerWithinItsBounds) {
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1, 1e-5f) << "top shown";
    Drag({300, 400}, {300, 200});
    EXPECT_NEAR(Y(), 200, 1e-3f);
    // 1 is the top and 0 the bottom: 1 - 200 / 800 = 0.75.
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.75f, 1e-5f);
    EXPECT_EQ(content.LocalPosition().x, 0) << "the content is as wide as the viewport";
    // Drags add up: 200 from before plus 300 gives 500.
    Drag({300, 450}, {300, 150});
    EXPECT_NEAR(Y(), 500, 1e-3f);
    // 500 + 370 would be 870, but the range ends at 1200 - 400 = 800.
    Drag({300, 480}, {300, 110});  // past the end: stops with the bottom at the viewport's bottom
    EXPECT_NEAR(Y(), 800, 1e-3f);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0, 1e-5f);
    // Three drags of 380 each are needed to get back: 800, 420, 40, then the last is cut off at 0.
    Drag({300, 110}, {300, 490});
    Drag({300, 110}, {300, 490});
    Drag({300, 110}, {300, 490});
    EXPECT_NEAR(Y(), 0, 1e-3f) << "and at the top it stops at the top";
    // Stops the test here when nothing was reported, since front() and back() need an element.
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.front().y, 0.75f, 1e-5f);
    EXPECT_NEAR(changes.back().y, 1, 1e-5f);
}

TEST_F(ScrollViewTest, DisabledAxesAndASmallContentDoNotMove) {
    auto& r = *content.GetComponent<engine::UIRect>();
    r.SizeDelta = {1200, 1200};
    scroll.Vertical = false;
    // The finger moves 100 on both axes, but with Vertical off the upward half is dropped.
    Drag({300, 400}, {200, 300});
    EXPECT_NEAR(content.LocalPosition().x, -100, 1e-3f);
    EXPECT_EQ(Y(), 0);
    // The horizontal position counts from the left edge: 100 / (1200 - 400) = 0.125.
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0.125f, 1e-5f);
    scroll.Vertical = true;
    // A height of 300 in a viewport of 400 leaves no vertical range, so the position must come out
    // as a plain 0 and not as a division by zero.
    r.SizeDelta = {1200, 300};  // shorter than the viewport
    Drag({300, 400}, {300, 200});
    EXPECT_EQ(Y(), 0);
    EXPECT_EQ(scroll.VerticalNormalizedPosition(), 0);
    scroll.SetEnabled(false);
    // An enabled view would have taken x from -100 to -300 here.
    Drag({300, 400}, {100, 400});
    EXPECT_NEAR(content.LocalPosition().x, -100, 1e-3f) << "a disabled scroll view does not move";
}

TEST_F(ScrollViewTest, NormalisedPositionsSetTheContentPlace) {
    // Each pair is the value set and the local y expected, (1 - n) * 800, with n first limited to
    // 0..1. The order matters, as the count below depends on which values move the content.
    const std::pair<float, float> cases[] = {{1, 0}, {0.5f, 400}, {0, 800}, {-3, 800}, {2, 0}, {0.25f, 600}};
    for (auto [n, y] : cases) {
        scroll.SetVerticalNormalizedPosition(n);
        EXPECT_NEAR(Y(), y, 1e-3f) << n;
    }
    EXPECT_EQ(changes.size(), 4u) << "1 at the start and -3 after 0 are no changes";
}

TEST_F(ScrollViewTest, ReleasedContentCoastsAndSlowsDownWithInertia) {
    scroll.Inertia = true;
    // Inertia needs time between moves, so the pointer goes through the engine's input with a step
    // after each event, not through one Process call.
    auto& input = s.engine.GetInput();
    input.PushPointer(engine::PointerAction::Down, {300, 480});
    s.engine.Step();
    for (int i = 1; i <= 8; ++i) {
        // Eight moves of 20 end at 320, where the finger also lifts, so the release itself adds no
        // distance to the 160.
        input.PushPointer(engine::PointerAction::Move, {300, 480 - 20.0f * float(i)});
        s.engine.Step();
    }
    input.PushPointer(engine::PointerAction::Up, {300, 320});
    s.engine.Step();
    const float released = Y();
    EXPECT_NEAR(released, 160, 25) << "the last frame already coasts";
    EXPECT_GT(scroll.Velocity().y, 0);
    // The huge first value lets the first coasting step pass the comparison; later steps are held
    // against the one before.
    float previous = released, lastStep = 1e9f;
    for (int i = 0; i < 240; ++i) {
        s.engine.Step();
        const float step = Y() - previous;
        EXPECT_GE(step, 0);
        EXPECT_LE(step, lastStep + 1e-3f) << "slowing down, frame " << i;
        lastStep = step;
        previous = Y();
    }
    EXPECT_GT(Y(), released + 50);
    EXPECT_LE(Y(), 800);
    // Compared exactly: a velocity that just kept shrinking would fail, it has to reach zero
    // within the 240 frames.
    EXPECT_EQ(scroll.Velocity().y, 0) << "it comes to rest";
}

TEST_F(ScrollViewTest, ADragStartedOnACardThatForwardsItScrollsTheList) {
    // The card is a child of the content and covers the point where the drag starts, so the drag
    // reaches the list through Forwarder.
    Object& card = s.Box("Card", {120, 120, 200, 200}, &content);
    card.AddComponent<Forwarder>().root = &scroll;
    Drag({200, 300}, {200, 150});
    EXPECT_NEAR(Y(), 150, 1e-3f);
}

}  // namespace
