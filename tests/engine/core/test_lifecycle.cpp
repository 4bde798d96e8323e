// Lifecycle order, activation, deferred destruction and handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {
using engine::Engine;
using engine::Object;

// Points at the running test's log from SetUp to TearDown and is null outside that span, so a
// probe whose hook runs without a test around it writes nothing instead of following a stale
// pointer.
std::vector<std::string>* journal = nullptr;

// Turns its hooks into "label:hook" lines in one shared journal, so the order across several
// objects can be compared as a single list.
class Probe : public engine::Component {
    QUIV_COMPONENT(Probe)
public:
    std::string label;
    explicit Probe(std::string l = "") : label(std::move(l)) {}

protected:
    void Note(const char* what) { if (journal) journal->push_back(label + ":" + what); }
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnStarted() override { Note("started"); }
    void OnFrame() override { Note("frame"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    // Hands over the lines gathered since the previous call and empties the log, so an expectation
    // covers just the steps between two calls. Calling it without using the result throws away the
    // setup noise.
    std::vector<std::string> Take() { auto out = log; log.clear(); return out; }
    std::vector<std::string> log;
};

TEST_F(LifecycleTest, ScreenSetRunsEveryCreatedHookBeforeAnyStartedAndStartsBeforeFirstFrame) {
    Engine e;
    e.RegisterScreenSet("Set", [](Engine& en) {
        Object& a = en.CreateObject("A");
        a.AddComponent<Probe>("a");
        // B is a child of A while C stands at the root, so the expected order shows creation order
        // holding across both levels.
        Object& b = en.CreateObject("B", &a);
        b.AddComponent<Probe>("b");
        en.CreateObject("C").AddComponent<Probe>("c");
    });
    e.OpenScreenSetNow("Set");
    // Created and enabled come as a pair while the builder adds the component. No started hook may
    // show up yet, because no step has run.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a:created", "a:enabled", "b:created", "b:enabled", "c:created",
                                                "c:enabled"}));
    e.Step();
    // The first step runs the started hooks of the whole set before the first frame hook, so a
    // frame hook can rely on its neighbours having started.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a:started", "b:started", "c:started", "a:frame", "b:frame", "c:frame"}));
    EXPECT_EQ(e.ActiveScreenSet(), "Set");
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivatedAndEnabledEachTime) {
    Engine e;
    Object& parent = e.CreateObject("Parent");
    // The parent goes inactive before the child exists, so the child is inactive in the hierarchy
    // from its first moment and adding the probe runs no hook.
    parent.SetActive(false);
    Object& child = e.CreateObject("Child", &parent);
    child.AddComponent<Probe>("p");
    e.Step();
    EXPECT_TRUE(Take().empty());
    parent.SetActive(true);
    // The created hook that was held back runs now, inside SetActive and without a step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p:created", "p:enabled"}));
    parent.SetActive(false);
    parent.SetActive(true);
    // A second activation repeats enabled but not created. Started is absent because no step has
    // run since the object became active.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p:disabled", "p:enabled"}));
    EXPECT_TRUE(child.ActiveInHierarchy());
    // Switching off the child affects the child alone: activity passes down from parent to child,
    // not up.
    child.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(parent.ActiveInHierarchy());
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameButIsCreated) {
    Engine e;
    Object& o = e.CreateObject("O");
    auto& p = o.AddComponent<Probe>("p");
    Take();
    // This comes before the first step, so the started hook is still owed. The step below then
    // yields neither started nor frame.
    p.SetEnabled(false);
    e.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"p:disabled"}));
    p.SetEnabled(true);
    e.Step();
    // The owed started hook is made up in the first step that finds the component enabled, ahead
    // of the frame hook in that same step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p:enabled", "p:started", "p:frame"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToFrameEndTakesChildrenAndClearsHandles) {
    Engine e;
    Object& root = e.CreateObject("Root");
    Object& kid = e.CreateObject("Kid", &root);
    auto& probe = kid.AddComponent<Probe>("k");
    // Handles are taken while the objects live. After the step that ends them, the plain
    // references root, kid and probe dangle, and the test goes on with the handles alone.
    engine::Ref<Object> rootRef = &root, kidRef = &kid;
    engine::Ref<Probe> probeRef = &probe;
    e.Step();
    Take();
    // Destroy only marks the tree. The objects stay until the next step ends, so code running in
    // between can still use them.
    e.Destroy(root);
    EXPECT_TRUE(rootRef) << "still there until the end of the frame";
    EXPECT_TRUE(probeRef);
    e.Step();
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(kidRef);
    EXPECT_FALSE(probeRef);
    // There is no "k:frame" line: a component whose tree is already marked gets no frame in the
    // step that removes it. Disabled comes before destroyed.
    EXPECT_EQ(Take(), (std::vector<std::string>{"k:disabled", "k:destroyed"}));
    EXPECT_EQ(e.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    Engine e;
    Object& o = e.CreateObject("O");
    auto& p = o.AddComponent<Probe>("p");
    engine::Ref<Probe> ref = &p;
    e.Destroy(p);
    // Lookup hides the component as soon as it is marked, while its removal from the object's list
    // is checked after the step.
    EXPECT_EQ(o.GetComponent<Probe>(), nullptr) << "a component marked for destruction is not found";
    e.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.Components().size(), 0u);
}

TEST_F(LifecycleTest, CopyRunsCreatedAtOnceAndStartedBeforeItsFirstFrame) {
    Engine e;
    Object& parent = e.CreateObject("Parent");
    e.CreateObject("Sibling", &parent);
    Object& original = e.CreateObject("Tile", &parent);
    original.SetTag("Human");
    original.SetLocalPosition({1, 2, 0});
    original.AddComponent<Probe>("orig");
    e.CreateObject("Icon", &original).AddComponent<Probe>("icon");
    // Lets the originals start and drops their lines, so what follows comes from the copy.
    e.Step();
    Take();
    Object& copy = e.Copy(original, &parent);
    // The copied probes keep the labels of their originals, and both hooks run inside Copy without
    // waiting for a step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"orig:created", "orig:enabled", "icon:created", "icon:enabled"}));
    // Sibling and Tile hold places 0 and 1, so the copy gets 2.
    EXPECT_EQ(copy.SiblingIndex(), 2) << "placed last among the siblings";
    EXPECT_EQ(copy.Tag(), "Human");
    EXPECT_EQ(copy.LocalPosition(), (engine::Vec3{1, 2, 0}));
    ASSERT_NE(copy.Find("Icon"), nullptr);
    EXPECT_NE(copy.Find("Icon"), original.Find("Icon"));
    e.Step();
    // Just two started lines appear, since the originals have had theirs. The frame lines come
    // twice because original and copy share labels.
    EXPECT_EQ(Take(), (std::vector<std::string>{"orig:started", "icon:started", "orig:frame", "icon:frame",
                                                "orig:frame", "icon:frame"}));
}

struct Pointer : engine::Component {
    QUIV_COMPONENT(Pointer)
public:
    engine::Ref<Object> inside, outside;
    // Copy can redirect only the references named here, so a handle added to the type has to be
    // listed as well.
    void ListFields(engine::FieldVisitor& f) override {
        f.Ref("inside", inside);
        f.Ref("outside", outside);
    }
};

TEST_F(LifecycleTest, CopyPointsReferencesInsideTheCopiedTreeAtTheCopies) {
    Engine e;
    Object& other = e.CreateObject("Other");
    Object& original = e.CreateObject("Original");
    Object& part = e.CreateObject("Part", &original);
    auto& p = original.AddComponent<Pointer>();
    // One handle points into the tree that is copied and one out of it: the first must move to the
    // copied part, the second must stay as it is.
    p.inside = &part;
    p.outside = &other;
    Object& copy = e.Copy(original, nullptr);
    auto* cp = copy.GetComponent<Pointer>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->inside.Get(), copy.Find("Part"));
    EXPECT_EQ(cp->outside.Get(), &other);
}

// Lists its references in records through a projection, and leaves one out of its list.
struct Leaky : engine::Component {
    QUIV_COMPONENT(Leaky)
public:
    struct Slot {
        engine::Ref<Object> target;
    };
    std::vector<Slot> slots;
    // Neither handle is listed below. One gets a target in the test and the other stays empty,
    // which shows that the warning depends on a target being held.
    engine::Ref<Object> forgotten, forgottenEmpty;
    void ListFields(engine::FieldVisitor& f) override { f.Refs("slots", slots, &Slot::target); }
};

TEST_F(LifecycleTest, CopyRemapsReferencesInRecordsAndWarnsForOneLeftOutOfTheList) {
    Engine e;
    Object& original = e.CreateObject("Original");
    Object& part = e.CreateObject("Part", &original);
    auto& leaky = original.AddComponent<Leaky>();
    // The second slot points at the copied root itself, so the remapping has to cover the root as
    // well as its children.
    leaky.slots = {{&part}, {&original}};
    leaky.forgotten = &part;
    // Has to exist before Copy, which gives the warning while it runs. It hides the fixture's
    // member of the same name.
    engine::LogCapture log;
    Object& copy = e.Copy(original, nullptr);
    auto* c = copy.GetComponent<Leaky>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->slots[0].target.Get(), copy.Find("Part"));
    EXPECT_EQ(c->slots[1].target.Get(), &copy);
    EXPECT_EQ(c->forgotten.Get(), &part) << "a reference left out of the list keeps pointing into the original";
    ASSERT_EQ(log.Count("does not list"), 1u) << "the empty one left out is harmless";
    EXPECT_TRUE(log.Contains("Leaky on Original holds a reference its ListFields does not list (to Original/Part in the original)"));
}

TEST_F(LifecycleTest, SiblingIndexGetAndSet) {
    Engine e;
    Object& p = e.CreateObject("P");
    Object& a = e.CreateObject("A", &p);
    Object& b = e.CreateObject("B", &p);
    Object& c = e.CreateObject("C", &p);
    // The order goes from A, B, C to C, A, B, which puts A at 1.
    c.SetSiblingIndex(0);
    EXPECT_EQ(p.Child(0), &c);
    EXPECT_EQ(a.SiblingIndex(), 1);
    // An index past the end means last place: C, A, B becomes C, B, A, and B moves up to 1.
    a.SetSiblingIndex(99);
    EXPECT_EQ(p.Child(2), &a);
    EXPECT_EQ(b.SiblingIndex(), 1);
    EXPECT_EQ(a.Path(), "P/A");
    EXPECT_EQ(e.FindByPath("P/B"), &b);
    EXPECT_EQ(e.FindByPath("P/X"), nullptr);
}

TEST_F(LifecycleTest, OpeningASetReplacesTheOldButSurvivorsStayUntouched) {
    Engine e;
    e.RegisterScreenSet("First", [](Engine& en) {
        Object& keep = en.CreateObject("Keep");
        keep.AddComponent<Probe>("keep");
        // The mark is set while the first set is built, so it is in place before the second set
        // replaces the first.
        en.MarkSurvives(keep);
        en.CreateObject("Gone").AddComponent<Probe>("gone");
    });
    e.RegisterScreenSet("Second", [](Engine& en) { en.CreateObject("New").AddComponent<Probe>("new"); });
    e.OpenScreenSetNow("First");
    e.Step();
    Take();
    // This only asks for the change, which the following step carries out, unlike
    // OpenScreenSetNow, which builds the set before it returns.
    e.OpenScreenSet("Second");
    e.Step();
    auto log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "gone:destroyed"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "keep:destroyed"), 0);
    // The log was emptied after the first set started, so a created line for "keep" would mean
    // that the survivor had been built anew.
    EXPECT_EQ(std::count(log.begin(), log.end(), "keep:created"), 0);
    EXPECT_NE(e.FindByPath("Keep"), nullptr);
    EXPECT_NE(e.FindByPath("New"), nullptr);
    EXPECT_EQ(e.FindByPath("Gone"), nullptr);
    EXPECT_EQ(e.ActiveScreenSet(), "Second");
}

TEST_F(LifecycleTest, BackgroundOpenWaitsForActivationAndThenIsDone) {
    Engine e;
    bool prepared = false;
    e.RegisterScreenSet("Main", [](Engine& en) { en.CreateObject("Main"); }, [&] { prepared = true; });
    e.RegisterScreenSet("Boot", [](Engine& en) { en.CreateObject("Boot"); });
    e.OpenScreenSetNow("Boot");
    auto load = e.OpenScreenSetInBackground("Main");
    // Set before the first step, so the load has no chance to activate early.
    load->allowActivation = false;
    // Ten frames are ample for the preparation. The load then holds at 0.9 with the old set still
    // active, however many frames pass.
    e.StepFrames(10);
    EXPECT_TRUE(prepared);
    EXPECT_FALSE(load->IsDone());
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    EXPECT_EQ(e.ActiveScreenSet(), "Boot");
    load->allowActivation = true;
    // With the preparation done, one step is enough to switch sets and remove the old objects.
    e.Step();
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(e.ActiveScreenSet(), "Main");
    EXPECT_EQ(e.FindByPath("Boot"), nullptr);
}

struct Marker : engine::Component {
    QUIV_COMPONENT(Marker)
public:
    int value = 0;
};

TEST_F(LifecycleTest, FindByTypeReturnsFirstActiveOrNone) {
    Engine e;
    EXPECT_EQ(e.FindByType<Marker>(), nullptr);
    Object& hidden = e.CreateObject("Hidden");
    hidden.AddComponent<Marker>().value = 1;
    // The hidden marker was created first, so a search that ignored activity would return value 1
    // instead of 2.
    hidden.SetActive(false);
    EXPECT_EQ(e.FindByType<Marker>(), nullptr);
    Object& shown = e.CreateObject("Shown");
    shown.AddComponent<Marker>().value = 2;
    Object& later = e.CreateObject("Later");
    later.AddComponent<Marker>().value = 3;
    ASSERT_NE(e.FindByType<Marker>(), nullptr);
    EXPECT_EQ(e.FindByType<Marker>()->value, 2);
    // Passing true takes in inactive objects too: hidden, shown and later make 3.
    EXPECT_EQ(e.FindAllByType<Marker>(true).size(), 3u);
    later.SetTag("T");
    EXPECT_EQ(e.FindWithTag("T"), &later);
}

TEST_F(LifecycleTest, WorldTransformFollowsParents) {
    Engine e;
    Object& p = e.CreateObject("P");
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalEuler({0, 0, 90});
    p.SetLocalScale({2, 2, 1});
    Object& c = e.CreateObject("C", &p);
    c.SetLocalPosition({1, 0, 0});
    // The child's (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2) and moved by
    // (10, 0) to (10, 2).
    const engine::Vec3 w = c.WorldPosition();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    // The same chain backwards: (10, 4) less (10, 0) is (0, 4), turned back it is (4, 0), and
    // divided by the scale 2 it is (2, 0).
    c.SetWorldPosition({10, 4, 0});
    EXPECT_NEAR(c.LocalPosition().x, 2, 1e-5);
    EXPECT_NEAR(c.LocalPosition().y, 0, 1e-5);
    Object& d = e.CreateObject("D");
    d.SetLocalPosition({5, 5, 0});
    // True keeps the world position. Without it the local (5, 5) would be read under the parent
    // and the object would land at (0, 10).
    d.SetParent(&p, true);
    EXPECT_NEAR(d.WorldPosition().x, 5, 1e-5);
    EXPECT_NEAR(d.WorldPosition().y, 5, 1e-5);
}

}  // namespace
