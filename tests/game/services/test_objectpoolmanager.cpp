// Preparing the screen set's pools: each entry's copies taken out under its parent.
#include "game/services/ObjectPoolManager.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/kit/QuietLog.h"

namespace {
using game::ObjectPoolManager;
using game::PoolAndInstantiate;

// Opens a screen set holding one pool manager, then checks how many copies stand under each parent
// and what the engine's pool reports. SetUp registers the two templates; Build fills the manager's
// list inside the set's builder and opens the set at once, so a test reads the results without
// stepping a frame. Each Build also points sky and ground at the newest set's objects.
class ObjectPoolManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* path : {"decor/Star", "decor/Cloud"})
            e.RegisterTemplate(path, [name = std::string(path)](engine::Engine& en, engine::Object* parent) -> engine::Object& {
                // Dropping the first six characters removes the folder: "decor/Star" makes an
                // object named "Star", the name that Named looks for.
                return en.CreateObject(name.substr(6), parent);
            });
    }
    kit::QuietLog quiet;
    ObjectPoolManager& Build(std::optional<std::vector<PoolAndInstantiate>> pools) {
        ObjectPoolManager* made = nullptr;
        e.RegisterScreenSet("Game", [&](engine::Engine& en) {
            sky = &en.CreateObject("Sky");
            ground = &en.CreateObject("Ground");
            auto& m = en.CreateObject("Pools").AddComponent<ObjectPoolManager>();
            // The parents exist only once the builder runs, so an entry without one gets it here:
            // stars go to sky, anything else to ground. An absent list stays absent.
            if (pools)
                for (auto& p : *pools) p.Parent = p.Parent ? p.Parent : (p.Prefab == "decor/Star" ? sky : ground);
            m.lstPool = pools;
            made = &m;
        });
        e.OpenScreenSetNow("Game");
        return *made;
    }
    // Counts direct children that are active in the hierarchy; a copy that is switched off is left
    // out.
    static int Named(const engine::Object& parent, const std::string& name) {
        int n = 0;
        for (engine::Object* c : parent.Children()) n += c->Name() == name && c->ActiveInHierarchy();
        return n;
    }
    engine::Engine e;
    engine::Object* sky = nullptr;
    engine::Object* ground = nullptr;
};

TEST_F(ObjectPoolManagerTest, EachEntryLeavesSizeActiveCopiesUnderItsParent) {
    ObjectPoolManager& m = Build(std::vector<PoolAndInstantiate>{{3, "decor/Star", {}}, {0, "decor/Cloud", {}}});
    EXPECT_EQ(ObjectPoolManager::Instance(), &m);
    EXPECT_EQ(Named(*sky, "Star"), 3);
    EXPECT_EQ(Named(*ground, "Cloud"), 0) << "Size 0: the pool exists, nothing taken out";
    ASSERT_NE(engine::ObjectPool::Find(e), nullptr);
    EXPECT_EQ(engine::ObjectPool::Find(e)->Limit("decor/Cloud"), engine::ObjectPool::kDefaultLimit);
    EXPECT_EQ(engine::ObjectPool::Find(e)->OutCount("decor/Star"), 3);
}

TEST_F(ObjectPoolManagerTest, AbsentOrEmptyListsCreateNothing) {
    for (auto pools : {std::optional<std::vector<PoolAndInstantiate>>{}, std::optional(std::vector<PoolAndInstantiate>{})}) {
        Build(pools);
        EXPECT_EQ(engine::ObjectPool::Find(e), nullptr);
        EXPECT_EQ(sky->ChildCount() + ground->ChildCount(), 0u);
    }
}

TEST_F(ObjectPoolManagerTest, TheLastManagerCreatedIsTheInstance) {
    ObjectPoolManager& first = Build({});
    auto& second = e.CreateObject("More").AddComponent<ObjectPoolManager>();
    EXPECT_NE(&first, &second);
    EXPECT_EQ(ObjectPoolManager::Instance(), &second);
}

}  // namespace
