// Rigid bodies are data; with Integrate on, a dynamic body moves by its velocity each fixed step.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/RigidBody.h"

namespace {

TEST(RigidBodyTest, OnlyIntegratingDynamicBodiesMove) {
    struct Case {
        bool integrate, kinematic;
        float x, angle;
    };
    const Case cases[] = {{false, false, 0, 0}, {true, true, 0, 0}, {true, false, 2, 90}};
    for (const Case& c : cases) {
        engine::Engine e;
        engine::Object& parent = e.CreateObject("Ragdoll");
        parent.SetLocalScale({2, 2, 1});
        engine::Object& part = e.CreateObject("Arm", &parent);
        auto& body = part.AddComponent<engine::RigidBody>();
        body.Integrate = c.integrate;
        body.IsKinematic = c.kinematic;
        body.Velocity = {2, 0, 0};            // world units per second
        body.AngularVelocity = {0, 0, 90};    // degrees per second
        e.AdvanceSeconds(1);
        EXPECT_NEAR(part.WorldPosition().x, c.x, 1e-3f) << c.integrate << c.kinematic;
        EXPECT_NEAR(part.LocalEuler().z, c.angle, 1e-3f);
    }
}

}  // namespace
