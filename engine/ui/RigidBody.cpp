#include "engine/ui/RigidBody.h"

#include <vector>

#include "engine/core/Engine.h"

namespace engine {

void RigidBody::OnFixedStep() {
    if (!Integrate || IsKinematic) return;
    const float dt = float(GetEngine().GetClock().FixedDelta());
    Object& o = GetObject();
    o.SetWorldPosition(o.WorldPosition() + Velocity * dt);
    Transform& t = o.GetTransform();
    t.localEuler = t.localEuler + AngularVelocity * dt;
}

void RigidBody::Describe(Fields& f) const {
    f.Add("IsKinematic", IsKinematic);
    f.Add("Velocity", std::vector<float>{Velocity.x, Velocity.y, Velocity.z});
    f.Add("AngularVelocity", std::vector<float>{AngularVelocity.x, AngularVelocity.y, AngularVelocity.z});
    f.Add("Integrate", Integrate);
}

}  // namespace engine
