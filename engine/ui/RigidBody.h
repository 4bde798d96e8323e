// RigidBody: physical state of an object kept as data (ragdoll parts, thrown
// decor): kinematic flag, velocity, angular velocity. There is no physics
// simulation; with Integrate on, a non-kinematic body moves by its velocity
// (world units per second) and turns by its angular velocity (degrees per
// second) every fixed step. Gravity2D is the world's gravity for code that
// plans throws (world units per second², (0, -9.81) unless set); bodies do
// not fall by it.
//
//   auto& body = part.AddComponent<engine::RigidBody>();
//   body.IsKinematic = true;
//   body.Velocity = {};
#pragma once
#include "engine/core/Component.h"

namespace engine {

Vec2 Gravity2D();
void SetGravity2D(Vec2 gravity);

class RigidBody : public Component {
    QUIV_COMPONENT(RigidBody)
public:
    bool IsKinematic = false;
    Vec3 Velocity;
    Vec3 AngularVelocity;
    bool Integrate = false;

    void ListFields(FieldVisitor& f) override;

protected:
    void OnFixedStep() override;
};

}  // namespace engine
