// Copies of every component type: the game's own screen sets (the splash, the
// home screen, the stage with a theme open and a beat on a performer, the
// sandbox) are copied root by root, and every registered type no layout uses
// is copied as a default-made one. No reference of a copy may point into the
// original, and none may be missing from its component's field list (the
// copy's census warns for each one it finds).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/layout/Game.h"
#include "game/stage/StageController.h"
#include "tests/kit/GameFixture.h"

namespace {
using engine::Object;

constexpr const char* kUnlisted = "does not list";

// The references a component lists, by name, with the object each points at.
struct ListedRefs final : engine::FieldVisitor {
    std::vector<std::pair<std::string, const Object*>> refs;
    void OnRef(std::string_view name, engine::RefSlot& slot) override { refs.emplace_back(name, slot.TargetObject()); }
};

bool Within(const Object* o, const Object& root) {
    for (; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}

void Visit(const Object& o, const std::function<void(const Object&)>& fn) {
    fn(o);
    for (const Object* child : o.Children()) Visit(*child, fn);
}

class CopyEveryComponentTest : public kit::GameFixture {
protected:
    // Copies `original` under an inactive holder (so no hook of the copy runs) and checks the copy.
    void CopyAndCheck(const std::string& scene, const Object& original) {
        Object& holder = e->CreateObject("CopyHolder");
        holder.SetActive(false);
        // A type that cannot be copied leaves no copy behind to check (the copy warns and skips it).
        Visit(original, [&](const Object& o) {
            for (const auto& c : o.Components())
                if (!c->Clone()) uncopyable.insert(std::string(c->TypeName()));
        });
        engine::LogCapture log;
        const Object& copy = e->Copy(original, &holder);
        for (const auto& line : log.Lines())
            if (line.text.find(kUnlisted) != std::string::npos) ADD_FAILURE() << scene << ": " << line.text;
        Visit(copy, [&](const Object& o) {
            for (const auto& c : o.Components()) {
                covered.insert(std::string(c->TypeName()));
                ListedRefs listed;
                c->ListFields(listed);
                for (const auto& [name, target] : listed.refs)
                    EXPECT_FALSE(Within(target, original))
                        << scene << ": the copy's " << c->TypeName() << "." << name << " on " << o.Path()
                        << " still points into the original, at " << target->Path();
            }
        });
        e->DestroyImmediate(holder);
    }
    void CopyEveryRoot(const std::string& scene) {
        const std::vector<Object*> roots = e->Roots();
        ASSERT_FALSE(roots.empty()) << scene;
        for (Object* root : roots)
            if (!root->IsPendingDestroy()) CopyAndCheck(scene, *root);
    }
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps) {
        e->GetInput().PushPointer(engine::PointerAction::Down, from);
        e->Step();
        for (int i = 1; i <= steps; ++i) {
            const float f = float(i) / float(steps);
            e->GetInput().PushPointer(engine::PointerAction::Move, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            e->Step();
        }
        e->GetInput().PushPointer(engine::PointerAction::Up, to);
        e->Step();
    }

    std::set<std::string> covered, uncopyable;
};

TEST_F(CopyEveryComponentTest, NoCopyOfAnyComponentPointsIntoItsOriginal) {
    e->OpenScreenSetNow(game::kFirstScreenSet);
    e->StepFrames(5);
    CopyEveryRoot("splash");

    WaitForHome();
    CopyEveryRoot("home");

    auto* flow = game::StageController::Instance();
    ASSERT_NE(flow, nullptr);
    flow->StartGame(0);
    e->AdvanceSeconds(1);
    // Tile 0 of the first theme's grid onto the middle performer: the pair point at each other.
    Drag({138, 1357}, {540, 640}, 10);
    e->AdvanceSeconds(0.6);
    bool paired = false;
    e->VisitAll([&](Object& o) {
        for (const auto& c : o.Components()) {
            if (c->TypeName() != "HumanItem") continue;
            ListedRefs listed;
            c->ListFields(listed);
            for (const auto& [name, target] : listed.refs) paired = paired || (name == "beat" && target);
        }
        return true;
    });
    EXPECT_TRUE(paired) << "a performer holds the dropped beat";
    CopyEveryRoot("stage");

    e->OpenScreenSetNow("Sandbox");
    e->StepFrames(5);
    CopyEveryRoot("sandbox");
    const std::set<std::string> fromLayouts = covered;

    // What no layout uses: a default-made one, alone on an object.
    std::vector<std::string> unmade;
    Object& spare = e->CreateObject("Spare");
    spare.SetActive(false);
    for (const engine::ComponentType& type : engine::ComponentTypes()) {
        const std::string name(type.name);
        if (covered.count(name) || uncopyable.count(name)) continue;
        Object& lone = e->CreateObject("Lone_" + name, &spare);
        if (type.addDefault(lone)) CopyAndCheck("alone", lone);
        else unmade.push_back(name);
    }
    for (const engine::ComponentType& type : engine::ComponentTypes())
        EXPECT_TRUE(covered.count(std::string(type.name)) || uncopyable.count(std::string(type.name)))
            << type.name << " was not copied";
    EXPECT_TRUE(unmade.empty()) << "no default-made " << unmade.front() << " to copy";
    for (const char* used : {"BeatItem", "HumanItem", "BeatController", "GameUIController", "SplashController",
                             "SoundController", "CameraController", "UIButton", "ScrollView", "Toggle"})
        EXPECT_TRUE(fromLayouts.count(used)) << used << " is copied from a layout, with its references set";
}

}  // namespace
