// Pointer events: what is hit, bubbling, groups, click rules, drags, enter/leave, world colliders.
#include <gtest/gtest.h>

#include "engine/ui/Camera.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/Group.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/SpriteRenderer.h"
#include "tests/engine/ui/UiTestKit.h"

namespace {
using engine::Object;
using engine::Vec2;
using uitest::Down;
using uitest::Move;
using uitest::Presser;
using uitest::Recorder;
using uitest::Up;
using Lines = std::vector<std::string>;

// Feeds pointer samples to an EventSystem and compares the lines that handler components leave in
// a journal. Recorder and Presser components write "name:event" through uitest::journal, which
// points at this fixture's log for the length of a test; Take hands the lines over and empties the
// log, so each expectation covers what happened since the last one. Pointer state carries over
// between Feed calls: an object entered in one call is not entered again in the next. The event
// system is declared after the stage because it is built on the stage's engine.
struct EventSystemTest : ::testing::Test {
    uitest::Stage s;
    engine::EventSystem events{s.engine};
    Lines log;
    void SetUp() override { uitest::journal = &log; }
    // The journal is shared by all handlers and outlives the fixture, so it must not keep pointing
    // at a log that is about to be destroyed.
    void TearDown() override { uitest::journal = nullptr; }
    Lines Take() { return std::exchange(log, {}); }
    // Goes straight to Process without running an engine frame; all samples of one call are
    // handled as a single batch, in order.
    void Feed(std::initializer_list<engine::PointerSample> samples) { events.Process(std::vector<engine::PointerSample>(samples)); }
    // Gives "-" when nothing is hit, so a table of cases can hold misses and names alike.
    std::string HitName(Vec2 p) {
        Object* o = events.Raycast(p).object;
        return o ? o->Name() : "-";
    }
};

TEST_F(EventSystemTest, TheTopmostPieceInDrawOrderIsHit) {
    Object& back = s.Box("Back", {100, 100, 400, 400});
    s.Box("Front", {300, 300, 400, 400});          // a later sibling draws over an earlier one
    s.Box("Child", {150, 150, 100, 100}, &back);    // a child draws over its parent
    Object& label = s.Box("NoInput", {600, 600, 50, 50});
    // The label's image still draws, but the pointer passes through it: (620, 620) lies in its box
    // and reports Front.
    label.GetComponent<engine::Image>()->RaycastTarget = false;
    Object& hidden = s.Box("Hidden", {0, 0, 1080, 90});
    hidden.GetComponent<engine::Image>()->SetEnabled(false);
    // A second canvas with a higher sorting order is on top, though earlier in the tree it would not be.
    Object& overlayRoot = s.engine.CreateObject("Overlay");
    overlayRoot.SetSiblingIndex(0);
    overlayRoot.AddComponent<engine::Canvas>().SortingOrder = 5;
    Object& popup = s.engine.CreateObject("Popup", &overlayRoot);
    popup.AddComponent<engine::UIRect>().SizeDelta = {100, 100};
    // The position counts from the canvas centre with y up: (310, 110) is (850, 850) on screen, so
    // the popup covers 800..900 both ways, exactly the box of UnderPopup.
    popup.SetLocalPosition({-540 + 850, 960 - 850, 0});
    popup.AddComponent<engine::Image>();
    s.Box("UnderPopup", {800, 800, 100, 100});

    const std::pair<Vec2, const char*> cases[] = {
        {{120, 120}, "Back"},   {{200, 200}, "Child"},     {{450, 450}, "Front"},   {{650, 650}, "Front"},
        {{620, 620}, "Front"},  {{40, 40}, "-"},           {{850, 850}, "Popup"},   {{890, 890}, "Popup"},
        {{1000, 1800}, "-"},
    };
    // (450, 450) lies in both Back and Front and goes to the later sibling; (40, 40) lies only in
    // the box of the disabled image and hits nothing.
    for (auto& [p, name] : cases) EXPECT_EQ(HitName(p), name) << p.x << "," << p.y;
    EXPECT_TRUE(events.Raycast({200, 200}).ui);
}

TEST_F(EventSystemTest, GroupsLetTouchesThroughOrKeepTheirSubtreeFromResponding) {
    Object& parent = s.Box("Parent", {0, 0, 1080, 1920});
    parent.AddComponent<Presser>("parent");
    Object& below = s.Box("Below", {100, 100, 300, 300}, &parent);
    below.AddComponent<Presser>("below");
    Object& cover = s.Box("Cover", {0, 0, 600, 600}, &parent);
    cover.AddComponent<Presser>("cover");
    Object& inner = s.Box("Inner", {50, 50, 100, 100}, &cover);
    inner.AddComponent<Presser>("inner");
    auto& group = cover.AddComponent<engine::Group>();

    Feed({Down(200, 200), Up(200, 200)});
    // (200, 200) is inside Parent, Below and Cover but outside Inner, so the topmost handler, the
    // cover, takes the whole press.
    EXPECT_EQ(Take(), (Lines{"cover:down", "cover:up", "cover:click"}));

    group.BlocksRaycasts = false;  // the cover lets touches through to what lies beneath
    EXPECT_EQ(HitName({200, 200}), "Below");
    EXPECT_EQ(HitName({80, 80}), "Parent") << "its children do not take input either";
    Feed({Down(200, 200), Up(200, 200)});
    EXPECT_EQ(Take(), (Lines{"below:down", "below:up", "below:click"}));

    group.BlocksRaycasts = true;
    group.Interactable = false;  // still covers, but nothing in it responds; the parent above does
    // The raycast ignores Interactable and still finds Inner; only the search for a handler skips
    // the group's subtree.
    EXPECT_EQ(HitName({80, 80}), "Inner");
    Feed({Down(80, 80), Up(80, 80), Down(200, 200), Up(200, 200)});
    // Inner and Cover are both in the group, so both presses climb to Parent. Below gets nothing,
    // though it lies under the second point: events go up the parents of the hit object, not down
    // to what it covers.
    EXPECT_EQ(Take(), (Lines{"parent:down", "parent:up", "parent:click", "parent:down", "parent:up", "parent:click"}));

    group.SetEnabled(false);  // a disabled group changes nothing
    Feed({Down(80, 80), Up(80, 80)});
    EXPECT_EQ(Take(), (Lines{"inner:down", "inner:up", "inner:click"}));
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestEnabledHandler) {
    Object& button = s.Box("Button", {100, 100, 400, 200});
    auto& outer = button.AddComponent<Recorder>("button");
    Object& icon = s.Box("Icon", {120, 120, 50, 50}, &button);  // an image without handlers
    auto& iconHandler = icon.AddComponent<Presser>("icon");
    iconHandler.SetEnabled(false);  // a disabled component gets nothing; bubbling goes on above it

    Feed({Down(140, 140), Up(140, 140)});
    // The enter comes first because this is the pointer's first visit to the button. The icon has
    // no working handler, so the press climbs one level.
    EXPECT_EQ(Take(), (Lines{"button:enter", "button:down", "button:up", "button:click"}));
    EXPECT_EQ(outer.last.CurrentRaycast.Get(), &icon) << "the handler sees the object actually hit";
    // PointerPress names the object whose handler took the press, which can be an ancestor of the
    // object hit.
    EXPECT_EQ(outer.last.PointerPress.Get(), &button);

    iconHandler.SetEnabled(true);
    Feed({Down(140, 140), Up(140, 140)});
    // With its handler back, the icon takes the press and the button hears nothing: bubbling ends
    // at the first object that handles the event.
    EXPECT_EQ(Take(), (Lines{"icon:down", "icon:up", "icon:click"}));

    // Every handler component of the object gets the event.
    button.AddComponent<Recorder>("second");
    Feed({Down(400, 200), Up(400, 200)});
    // (400, 200) is on the button but off the icon. Handlers on one object run in the order they
    // were added. The second one gets no enter, since the pointer was already inside when it was
    // added.
    EXPECT_EQ(Take(), (Lines{"button:down", "second:down", "button:up", "second:up", "button:click", "second:click"}));
}

TEST_F(EventSystemTest, ClickOnlyWhenReleasedOverTheObjectThatGotTheDown) {
    s.Box("A", {100, 100, 200, 200}).AddComponent<Presser>("a");
    s.Box("B", {500, 100, 200, 200}).AddComponent<Presser>("b");
    Feed({Down(150, 150), Move(600, 150), Up(600, 150)});
    // The up follows the press, not the pointer: it is released over B, yet B records nothing.
    EXPECT_EQ(Take(), (Lines{"a:down", "a:up"})) << "up goes to the pressed object, no click";
    Feed({Down(150, 150), Move(600, 150), Move(160, 160), Up(160, 160)});
    EXPECT_EQ(Take(), (Lines{"a:down", "a:up", "a:click"})) << "back over it: a click (no drag handler)";
    Feed({Down(900, 900), Up(150, 150)});
    // Without a down on A, a release over A gives it neither an up nor a click.
    EXPECT_EQ(Take(), Lines{}) << "pressed over nothing";
}

TEST_F(EventSystemTest, ADragBeginsAtTheThresholdAndStillClicksWhenTheSameObjectTakesBoth) {
    struct Case {
        Vec2 to;
        bool drags;
    };
    // The threshold is a straight-line distance of 10 pixels, itself included: (507, 507) is about
    // 9.9 away and stays a click, while (506, 508) is exactly 10 away and drags.
    const Case cases[] = {{{509, 500}, false}, {{510, 500}, true}, {{500, 491}, false}, {{500, 490}, true},
                          {{507, 507}, false}, {{506, 508}, true}};
    s.Box("Tile", {0, 0, 1080, 1920}).AddComponent<Recorder>("t");
    // Brings the pointer onto the tile first, so that its enter line is thrown away here instead
    // of turning up in the first case.
    Feed({Move(500, 500)});
    Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << "," << c.to.y);
        Feed({Down(500, 500), Move(c.to.x, c.to.y), Up(c.to.x, c.to.y)});
        // The release is at the same spot as the move, so it adds no drag of its own.
        if (c.drags) EXPECT_EQ(Take(), (Lines{"t:down", "t:begin", "t:drag", "t:end", "t:up", "t:click"}));
        else EXPECT_EQ(Take(), (Lines{"t:down", "t:up", "t:click"}));
    }
    // Each move past the start is one drag; the release's own last stretch is one more.
    Feed({Down(500, 500), Move(520, 500), Move(540, 500), Up(560, 500)});
    EXPECT_EQ(Take(), (Lines{"t:down", "t:begin", "t:drag", "t:drag", "t:drag", "t:end", "t:up", "t:click"}));
}

TEST_F(EventSystemTest, ADragTakenByAParentReleasesThePressedChildWithoutAClick) {
    Object& list = s.Box("List", {0, 0, 1080, 1920});
    list.AddComponent<Recorder>("list");
    // A Presser handles no drags, so the search for a drag handler climbs from the card to the
    // list.
    s.Box("Card", {100, 100, 300, 300}, &list).AddComponent<Presser>("card");
    Feed({Down(200, 200), Move(200, 260), Move(200, 300), Up(200, 300)});
    // The move of 60 pixels starts the drag; the card gets its up at that moment, between begin
    // and the first drag. The release at (200, 300) is still over the card, but its press has
    // already ended, so no click follows.
    EXPECT_EQ(Take(), (Lines{"list:enter", "card:down", "list:begin", "card:up", "list:drag", "list:drag", "list:end"}));
}

TEST_F(EventSystemTest, EnterAndLeaveFollowTheObjectsUnderThePointer) {
    Object& panel = s.Box("Panel", {100, 100, 800, 400});
    panel.AddComponent<Recorder>("panel");
    s.Box("A", {150, 150, 100, 100}, &panel).AddComponent<Recorder>("a");
    s.Box("B", {400, 150, 100, 100}, &panel).AddComponent<Recorder>("b");
    Feed({Move(10, 10)});
    EXPECT_EQ(Take(), Lines{});
    Feed({Move(200, 200)});
    // Ancestors are entered before their children.
    EXPECT_EQ(Take(), (Lines{"panel:enter", "a:enter"}));
    Feed({Move(210, 200)});
    EXPECT_EQ(Take(), Lines{});
    Feed({Move(450, 200)});
    // Both boxes are inside the panel, so moving from one to the other neither leaves nor enters
    // the panel.
    EXPECT_EQ(Take(), (Lines{"a:leave", "b:enter"}));
    Feed({Move(700, 400)});
    EXPECT_EQ(Take(), (Lines{"b:leave"}));
    Feed({Move(1000, 1000)});
    EXPECT_EQ(Take(), (Lines{"panel:leave"}));
}

// Adds a main camera at 100 pixels per world unit, so world (x, y) appears at (540 + 100x, 960 -
// 100y). SetUp must call the base version, or the handlers would have no journal to write to.
struct WorldEventsTest : EventSystemTest {
    Object& camObj = s.engine.CreateObject("Camera");
    void SetUp() override {
        EventSystemTest::SetUp();
        camObj.SetTag("MainCamera");
        camObj.SetLocalPosition({0, 0, -10});
        camObj.AddComponent<engine::Camera>().OrthographicSize = 9.6f;  // 100 pixels per world unit
    }
    // The 2x2 collider covers 200x200 pixels around the position. The sprite is there for its
    // sorting order, which ranks overlapping performers.
    Object& Performer(const std::string& name, engine::Vec3 at, int order = 0) {
        Object& o = s.engine.CreateObject(name);
        o.SetTag("Human");
        o.SetLocalPosition(at);
        o.AddComponent<engine::BoxCollider2D>().Size = {2, 2};
        o.AddComponent<engine::SpriteRenderer>().SortingOrder = order;
        o.AddComponent<Recorder>(name);
        return o;
    }
};

TEST_F(WorldEventsTest, WorldCollidersAreHitThroughTheCameraWhenNoUiIs) {
    Performer("left", {-3, 0, 0});
    Object& deep = Performer("deep", {0, 0, 5});
    Performer("near", {0.5f, 0, 0});
    Performer("front", {3, 0, 2}, 1);
    Performer("back", {3.5f, 0, 0}, 0);
    s.engine.CreateObject("Round", nullptr).AddComponent<engine::CircleCollider2D>().Radius = 1;
    s.engine.FindByPath("Round")->SetLocalPosition({0, 6, 0});
    const std::pair<Vec2, const char*> cases[] = {
        {{240, 960}, "left"},  {{450, 960}, "deep"},  {{560, 960}, "near"},   {{860, 960}, "front"},
        {{940, 960}, "back"},  {{540, 360}, "Round"}, {{620, 280}, "-"},      {{540, 1500}, "-"},
    };
    // At (560, 960) deep and near overlap with equal sorting orders, and the one closer to the
    // camera wins. At (860, 960) front wins over back although it is farther away, because its
    // order is higher. (620, 280) is inside the circle's bounding square but about 113 pixels from
    // its centre, beyond the radius of 100.
    for (auto& [p, name] : cases) EXPECT_EQ(HitName(p), name) << p.x << "," << p.y;
    EXPECT_FALSE(events.Raycast({240, 960}).ui);

    // UI above the world takes the touch.
    s.Box("Bar", {0, 900, 300, 120});
    EXPECT_EQ(HitName({240, 960}), "Bar");

    // The pointer's world position comes through the main camera.
    Feed({Down(450, 880)});
    auto& rec = *deep.GetComponent<Recorder>();
    // (450 - 540) / 100 = -0.9, and (960 - 880) / 100 = 0.8 with y turned upwards.
    EXPECT_NEAR(rec.last.WorldPosition.x, -0.9f, 1e-4f);
    EXPECT_NEAR(rec.last.WorldPosition.y, 0.8f, 1e-4f);
    EXPECT_NEAR(rec.last.WorldPosition.z, 0, 1e-4f);
}

TEST_F(WorldEventsTest, ADragHandlerSeesTheObjectUnderThePointerAtRelease) {
    Object& performer = Performer("human", {2, -3, 0});
    Object& tile = s.Box("Tile", {100, 1600, 150, 150});
    auto& rec = tile.AddComponent<Recorder>("tile");
    Feed({Down(170, 1670), Move(400, 1500), Move(740, 1260)});
    // Drops the lines from the press and the drag so far; only the release is of interest.
    Take();
    Feed({Up(740, 1260)});
    // World (2, -3) is the release point (740, 1260). The tile still gets end and up, but no
    // click, as the pointer is over another object.
    EXPECT_EQ(Take(), (Lines{"tile:end", "tile:up"}));
    EXPECT_EQ(rec.last.CurrentRaycast.Get(), &performer);
    // The press raycast keeps the object hit at the down, so a handler can tell where the drag
    // came from as well as where it was dropped.
    EXPECT_EQ(rec.last.PressRaycast.Get(), &tile);
    EXPECT_EQ(rec.last.CurrentRaycast->Tag(), "Human");
}

TEST_F(EventSystemTest, PointerSamplesArriveThroughTheFrameAndSurviveDestroyedTargets) {
    Object& a = s.Box("A", {100, 100, 200, 200});
    a.AddComponent<Presser>("a");
    // Queued samples are handled when the engine steps, unlike those from Feed.
    s.engine.GetInput().PushPointer(engine::PointerAction::Down, {150, 150});
    s.engine.Step();
    EXPECT_EQ(Take(), (Lines{"a:down"}));
    EXPECT_TRUE(events.Pointer().Pressed);
    s.engine.Destroy(a);
    s.engine.Step();
    s.engine.GetInput().PushPointer(engine::PointerAction::Up, {150, 150});
    s.engine.Step();
    // The release finds its pressed object gone: no handler is called, but the pressed state must
    // still be cleared or the pointer would stay down.
    EXPECT_EQ(Take(), Lines{});
    EXPECT_FALSE(events.Pointer().Pressed);
}

TEST_F(EventSystemTest, AScrollViewportHidesItsContentOutsideFromThePointer) {
    Object& view = s.Box("View", {100, 100, 400, 400});
    Object& content = s.Box("Content", {100, 100, 400, 1200}, &view);
    s.Box("Inside", {150, 150, 100, 100}, &content);
    s.Box("Outside", {150, 800, 100, 100}, &content);
    auto& scroll = view.AddComponent<engine::ScrollView>();
    scroll.Content = &content;
    EXPECT_EQ(HitName({200, 200}), "Inside");
    // The point is inside both Content and Outside, but below the view's bottom edge at 500; with
    // clipping off the same point reaches Outside.
    EXPECT_EQ(HitName({200, 850}), "-");
    scroll.ClipContent = false;
    EXPECT_EQ(HitName({200, 850}), "Outside");
}

}  // namespace
