/*
 * Moves non-kinematic bodies by their stored velocities each fixed step, and holds one global
 * gravity value that the step does not read.
 */
#include "engine/ui/RigidBody.h"

#include <vector>

#include "engine/core/Engine.h"

namespace engine {
namespace {
Vec2 gravity2D{0, -9.81f};
}  // namespace

Vec2 Gravity2D() { return gravity2D; }
void SetGravity2D(Vec2 gravity) { gravity2D = gravity; }

void RigidBody::OnFixedStep() {
    if (!Integrate || IsKinematic) return;
    const float dt = float(GetEngine().GetClock().FixedDelta());
    Object& o = GetObject();
    o.SetWorldPosition(o.WorldPosition() + Velocity * dt);
    Transform& t = o.GetTransform();
    // Each Euler angle advances on its own: 90 degrees per second over a 0.02 s step adds 1.8.
    t.localEuler = t.localEuler + AngularVelocity * dt;
}

void RigidBody::ListFields(FieldVisitor& f) {
    f.Value("IsKinematic", IsKinematic);
    f.Value("Velocity", Velocity);
    f.Value("AngularVelocity", AngularVelocity);
    f.Value("Integrate", Integrate);
}

}  // namespace engine
