// The pressable button driven through the real event system: taps, drags, scroll hand-off, press look.
#include <gtest/gtest.h>

#include "engine/sdk/Haptics.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiSystem.h"
#include "game/services/Extensions.h"
#include "game/services/GlobalController.h"
#include "game/widgets/UIButton.h"
#include "tests/engine/ui/UiTestKit.h"

namespace {
using engine::PointerAction;
using game::UIButton;

// Drives a button with pushed pointer events and engine steps, so a press travels the same path as
// a player's touch, and counts the presses that come out. The fixture builds one button and adds a
// listener; Touch plays a whole gesture, while tests that check a moment within one push Down,
// Move and Up themselves. An event takes effect in the Step after it, so the checks follow a step.
// The last two tests build their own stage to cover a button inside a scroll list and the snap
// offset of a list's child.
class UIButtonTest : public ::testing::Test {
protected:
    UIButtonTest() {
        button = &stage.Box("Button", {440, 860, 200, 200}).AddComponent<UIButton>();
        button->onPress.AddListener([this] { ++presses; });
        stage.engine.Step();
    }
    // Presses at the button's centre, moves by (dx, dy) in steps, releases there.
    void Touch(float dx, float dy, int steps = 4) {
        // The start {540, 960} is the centre of the fixture's box: 440 + 200/2 and 860 + 200/2. A
        // test that moves the button must not rely on Touch to hit it.
        auto& in = stage.engine.GetInput();
        in.PushPointer(PointerAction::Down, {540, 960});
        stage.engine.Step();
        for (int i = 1; i <= steps; ++i) {
            // With dx = 100 and the default 4 steps the finger passes 25, 50, 75 and 100, one
            // frame each, so the last move already stands at the release point.
            in.PushPointer(PointerAction::Move, {540 + dx * float(i) / float(steps), 960 + dy * float(i) / float(steps)});
            stage.engine.Step();
        }
        in.PushPointer(PointerAction::Up, {540 + dx, 960 + dy});
        stage.engine.Step();
    }
    // The stage must be declared before the UI system, which is built on its engine and has to be
    // destroyed first.
    uitest::Stage stage;
    engine::UiSystem ui{stage.engine};
    UIButton* button = nullptr;
    int presses = 0;
};

TEST_F(UIButtonTest, MovementBelowTheThresholdIsATapFromItOnADrag) {
    // The limit lies between 99 and 100 on either axis, and 100 itself already counts as a drag.
    struct Case { float dx, dy; int presses; } cases[] = {{0, 0, 1}, {99, 0, 1}, {0, -99, 1}, {100, 0, 0}, {0, 100, 0}};
    int expected = 0;
    for (const auto& c : cases) {
        // A drag past the button's edge is released outside it: keep the moves inside by widening the button.
        button->GetObject().GetComponent<engine::UIRect>()->SizeDelta = {400, 400};
        Touch(c.dx, c.dy);
        // The press counter runs on through all the cases, so the expected value is a running
        // total: 1, 2, 3, 3, 3.
        expected += c.presses;
        EXPECT_EQ(presses, expected) << "moved " << c.dx << "," << c.dy;
    }
}

TEST_F(UIButtonTest, ATapIsFeltWhenVibrationIsOnAndADragIsNot) {
    std::vector<engine::sdk::Haptic> felt;
    engine::sdk::Haptics::Get().SetDevice([&](engine::sdk::Haptic p) { felt.push_back(p); });
    button->GetObject().GetComponent<engine::UIRect>()->SizeDelta = {400, 400};
    // The drag case runs with vibration on, so its missing pulse can only come from the movement.
    // At 150 the finger is still inside the widened button, whose half width is 200.
    struct Case { bool vibration; float dx; size_t pulses; } cases[] = {{true, 0, 1}, {true, 150, 0}, {false, 0, 0}};
    for (const auto& c : cases) {
        felt.clear();
        game::GlobalController::IsHapticOn = c.vibration;
        Touch(c.dx, 0);
        EXPECT_EQ(felt.size(), c.pulses) << "vibration " << c.vibration << ", moved " << c.dx;
        if (!felt.empty()) {
            EXPECT_EQ(felt[0], engine::sdk::Haptic::Light);
        }
    }
    // The flag and the haptics device are global and outlive this test, and the device holds a
    // reference to the local list, so both are put back before the list is gone.
    game::GlobalController::IsHapticOn = false;
    engine::sdk::Haptics::Get().Reset();
}

TEST_F(UIButtonTest, PressLookSinksAndShrinksOnUnscaledTimeAndSpringsBack) {
    engine::Object& pic = button->GetObject();
    const float restY = pic.LocalPosition().y;
    // With the time scale at 0 scaled time stands still, so a look that ran on it would still be
    // at rest after ten frames.
    stage.engine.GetClock().SetTimeScale(0);
    stage.engine.GetInput().PushPointer(PointerAction::Down, {540, 960});
    stage.engine.StepFrames(10);
    EXPECT_NEAR(pic.LocalPosition().y, restY - 5, 1e-4);
    EXPECT_NEAR(pic.LocalScale().x, 0.98f, 1e-5);
    stage.engine.GetInput().PushPointer(PointerAction::Up, {540, 960});
    stage.engine.StepFrames(10);
    EXPECT_NEAR(pic.LocalPosition().y, restY, 1e-4);
    EXPECT_NEAR(pic.LocalScale().x, 1, 1e-5);
    EXPECT_EQ(presses, 1);
}

TEST_F(UIButtonTest, PressingAgainDuringTheReleaseStartsFromRest) {
    engine::Object& pic = button->GetObject();
    const float restY = pic.LocalPosition().y;
    auto& in = stage.engine.GetInput();
    in.PushPointer(PointerAction::Down, {540, 960});
    stage.engine.StepFrames(10);
    in.PushPointer(PointerAction::Up, {540, 960});
    // The release must still be running here. If the second press took the current place as its
    // rest, a button 2.5 below would end 7.5 below instead of 5.
    stage.engine.StepFrames(2);  // half-way back up
    in.PushPointer(PointerAction::Down, {540, 960});
    stage.engine.StepFrames(10);
    EXPECT_NEAR(pic.LocalPosition().y, restY - 5, 1e-4) << "not 5 below a half-raised place";
}

TEST_F(UIButtonTest, LongDragReleasesTheLookWhileDownAndOneTimeButtonIsUsedUpByADrag) {
    int ups = 0;
    button->onFingerUp.AddListener([&] { ++ups; });
    // Half of 1000 is 500, so the finger 450 away is still over the button and the early release
    // comes from the distance, not from leaving it.
    button->GetObject().GetComponent<engine::UIRect>()->SizeDelta = {1000, 1000};
    button->IsOneTimeInteractable = true;
    auto& in = stage.engine.GetInput();
    in.PushPointer(PointerAction::Down, {540, 960});
    stage.engine.Step();
    in.PushPointer(PointerAction::Move, {540, 960 + 450});
    stage.engine.Step();
    EXPECT_EQ(ups, 1) << "released past 400 px with the finger still down";
    in.PushPointer(PointerAction::Up, {540, 960 + 450});
    stage.engine.Step();
    // The real release raises the event a second time, so a listener of onFingerUp can be called
    // twice for one touch.
    EXPECT_EQ(ups, 2);
    EXPECT_TRUE(button->isTapped);
    Touch(0, 0);
    EXPECT_EQ(presses, 0) << "a one-time button whose first touch was a drag never fires";
}

TEST_F(UIButtonTest, SecondTapOfAOneTimeButtonDoesNothing) {
    button->IsOneTimeInteractable = true;
    Touch(0, 0);
    Touch(0, 0);
    EXPECT_EQ(presses, 1);
}

TEST(UIButtonInListTest, DraggingAButtonScrollsItsListAndDoesNotFire) {
    uitest::Stage stage;
    engine::UiSystem ui{stage.engine};
    engine::Object& view = stage.Box("List", {0, 0, 1080, 1920}, nullptr, false);
    auto& scroll = view.AddComponent<engine::ScrollView>();
    scroll.Horizontal = false;
    // Without inertia the list does not coast on after the finger lifts, so the final position
    // comes from the drag itself.
    scroll.Inertia = false;
    engine::Object& content = stage.engine.CreateObject("Content", &scroll.ViewportObject());
    auto& rect = content.AddComponent<engine::UIRect>();
    rect.SizeDelta = {1080, 6000};
    scroll.Content = &content;
    engine::Object& card = stage.engine.CreateObject("Card", &content);
    card.AddComponent<engine::UIRect>().SizeDelta = {600, 300};
    card.AddComponent<engine::Image>();
    auto& button = card.AddComponent<UIButton>();
    button.draggableRoot = &scroll;
    int presses = 0;
    button.onPress.AddListener([&] { ++presses; });
    // One frame has to run before the card's screen rectangle is read, since the touch points are
    // taken from it.
    stage.engine.Step();
    const engine::Rect at = *stage.engine.ScreenRectOf(card);
    const float before = content.LocalPosition().y;
    auto& in = stage.engine.GetInput();
    in.PushPointer(PointerAction::Down, at.Center());
    stage.engine.Step();
    for (int i = 1; i <= 6; ++i) {
        // Screen y grows downward, so the finger climbs 50 a frame to 300 in all, while the
        // content's local y grows. The check asks only for more than 100 of that.
        in.PushPointer(PointerAction::Move, {at.Center().x, at.Center().y - 50.0f * float(i)});
        stage.engine.Step();
    }
    in.PushPointer(PointerAction::Up, {at.Center().x, at.Center().y - 300});
    stage.engine.Step();
    EXPECT_EQ(presses, 0);
    EXPECT_GT(content.LocalPosition().y, before + 100) << "dragging up scrolls the list up";
}

TEST(ScrollSnapTest, ChildComesToTheViewportOrigin) {
    uitest::Stage stage;
    engine::Object& view = stage.Box("List", {0, 0, 1080, 1920});
    auto& scroll = view.AddComponent<engine::ScrollView>();
    engine::Object& viewport = scroll.ViewportObject();
    engine::Object& child = stage.engine.CreateObject("Card", &viewport);
    // The expected offset is the negated sum of both local positions. In the second case x is -(10
    // + 100) = -110 and y is -(-20 - 300) = 320.
    struct Case { engine::Vec3 viewport, child; engine::Vec2 expected; } cases[] = {
        {{0, 0, 0}, {0, -450, 0}, {0, 450}}, {{10, -20, 0}, {100, -300, 0}, {-110, 320}}};
    for (const auto& c : cases) {
        viewport.SetLocalPosition(c.viewport);
        child.SetLocalPosition(c.child);
        EXPECT_EQ(game::Extensions::GetSnapToPositionToBringChildIntoView(scroll, child), c.expected);
    }
}

}  // namespace
