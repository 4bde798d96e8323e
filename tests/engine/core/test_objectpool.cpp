// The object-pool service: copies made ahead and kept inactive, each handed
// out once, and a limit on the copies alive under a burst.
#include "engine/core/ObjectPool.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/kit/QuietLog.h"

namespace {

// Counts its hooks, to see that kept copies stay asleep until taken out.
class Probe : public engine::Component {
    QUIV_COMPONENT(Probe)
public:
    // Static because the pool makes the instances and the test holds no pointer to them. The
    // counts outlive a test, so SetUp has to reset them.
    static inline int created = 0, started = 0;

protected:
    void OnCreated() override { ++created; }
    void OnStarted() override { ++started; }
};

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Probe::created = Probe::started = 0;
        e.RegisterTemplate("fx/Spark", [](engine::Engine& en, engine::Object* parent) -> engine::Object& {
            engine::Object& o = en.CreateObject("Spark", parent);
            // A placement other than zero shows whether the pool leaves it alone when it moves a
            // copy under a new parent.
            o.SetLocalPosition({1, 2, 0});
            o.AddComponent<Probe>();
            return o;
        });
        pool = &e.CreateObject("Pools").AddComponent<engine::ObjectPool>();
        target = &e.CreateObject("Target");
        // Starts the pool and the target before the test body uses them.
        e.Step();
    }
    kit::QuietLog quiet;
    // Declared after the log silencer, so the engine is destroyed first and what it logs on the
    // way out is still covered. The two pointers below refer to objects in this engine.
    engine::Engine e;
    engine::ObjectPool* pool = nullptr;
    engine::Object* target = nullptr;
};

TEST_F(ObjectPoolTest, KeptCopiesSleepUntilTakenOutAndAreHandedOutOnce) {
    ASSERT_TRUE(pool->CreatePool("fx/Spark", 3));
    EXPECT_EQ(pool->KeptCount("fx/Spark"), 3);
    EXPECT_EQ(Probe::created, 0) << "kept copies are inactive: no hooks yet";
    EXPECT_EQ(engine::ObjectPool::Find(e), pool);

    std::set<engine::Object*> handed;
    // Five spawns against three kept copies: the first three empty the store and the last two are
    // made fresh, leaving 0 kept and 5 out.
    for (int i = 0; i < 5; ++i) {
        engine::Object* o = pool->Spawn("fx/Spark", target);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(handed.insert(o).second) << "never the same object twice";
        EXPECT_EQ(o->Parent(), target);
        EXPECT_TRUE(o->ActiveInHierarchy());
        EXPECT_EQ(o->LocalPosition(), engine::Vec3(1, 2, 0)) << "the template's own placement";
    }
    EXPECT_EQ(pool->KeptCount("fx/Spark"), 0) << "three kept ones, then two new ones";
    EXPECT_EQ(pool->OutCount("fx/Spark"), 5);
    // Taking a copy out activates it and so runs its created hook at once, while started waits for
    // the step below.
    EXPECT_EQ(Probe::created, 5);
    e.Step();
    EXPECT_EQ(Probe::started, 5);
}

TEST_F(ObjectPoolTest, ABurstStopsAtTheLimitUntilCopiesAreGone) {
    engine::LogCapture cap;
    ASSERT_TRUE(pool->CreatePool("fx/Spark", 0));
    EXPECT_EQ(pool->Limit("fx/Spark"), engine::ObjectPool::kDefaultLimit);
    std::vector<engine::Object*> out;
    // Refused spawns return null and are not collected, so the size of the list is the number
    // really handed out.
    for (int i = 0; i < 1000; ++i)
        if (engine::Object* o = pool->Spawn("fx/Spark", target)) out.push_back(o);
    EXPECT_EQ(int(out.size()), engine::ObjectPool::kDefaultLimit);
    EXPECT_EQ(cap.Count("copies are out"), 1u) << "one warning for the whole burst";
    for (int i = 0; i < 4; ++i) e.Destroy(*out[size_t(i)]);
    // Destroy is deferred, so the four places become free only once this step has removed the
    // copies.
    e.Step();
    int more = 0;
    while (more < 100 && pool->Spawn("fx/Spark", target)) ++more;  // bounded: a pool without a limit would not stop
    EXPECT_EQ(more, 4) << "room again once copies are gone";

    // Calling CreatePool again for a known path adjusts the existing pool instead of failing.
    ASSERT_TRUE(pool->CreatePool("fx/Spark", 100));
    EXPECT_EQ(pool->Limit("fx/Spark"), 100) << "a larger starting size raises the limit";
    // A path without a template is refused, and spawning from it gives null, so callers have to
    // check the result.
    EXPECT_FALSE(pool->CreatePool("fx/None", 1));
    EXPECT_EQ(pool->Spawn("fx/None", target), nullptr);
    EXPECT_TRUE(cap.Contains("no template at \"fx/None\""));
}

TEST_F(ObjectPoolTest, AKeptCopyThatWasMovedOrDestroyedIsNotHandedOut) {
    ASSERT_TRUE(pool->CreatePool("fx/Spark", 2));
    std::vector<engine::Object*> kept;
    // The walk reaches inactive objects too, which is how the test gets hold of the kept copies.
    e.VisitAll([&](engine::Object& o) {
        if (o.Name() == "Spark") kept.push_back(&o);
        return true;
    });
    ASSERT_EQ(kept.size(), 2u);
    kept[0]->SetParent(target);  // someone took it out by hand
    // Frees the object at once, so kept[1] dangles from here on and is not looked at again. The
    // pool has to notice both losses itself.
    e.DestroyImmediate(*kept[1]);
    engine::Object* o = pool->Spawn("fx/Spark", target);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o, kept[0]) << "a fresh copy instead";
}

}  // namespace
