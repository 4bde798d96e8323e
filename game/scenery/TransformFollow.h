// TransformFollow: makes its object follow another along chosen axes, every
// fixed step. All: the target's position plus Offset, at once. Other modes:
// per component, own + k x (desired + Offset - own), with k = Stickiness
// limited to 0..1; some modes clear Offset components first (Z: x and y;
// XZ: y), changing the field itself. YZ follows like X.
//
//   auto& follow = rig.AddComponent<game::TransformFollow>();
//   follow.Target = &player;
//   follow.FollowAxis = game::Vector3Axis::XY;
//   follow.Offset = {0, 2, -10};
#pragma once
#include <array>
#include <string_view>

#include "engine/core/Engine.h"
#include "game/services/EnumMembers.h"

namespace game {

enum class Vector3Axis { All = 0, X = 1, Y = 2, Z = 3, XY = 4, XZ = 5, YZ = 6 };

template <>
struct EnumMembers<Vector3Axis> {
    static constexpr std::array Values{Vector3Axis::All, Vector3Axis::X,  Vector3Axis::Y, Vector3Axis::Z,
                                       Vector3Axis::XY,  Vector3Axis::XZ, Vector3Axis::YZ};
    static constexpr std::array<std::string_view, 7> Names{"All", "X", "Y", "Z", "XY", "XZ", "YZ"};
};

class TransformFollow : public engine::Component {
    QUIV_COMPONENT(TransformFollow)
public:
    Vector3Axis FollowAxis = Vector3Axis::All;
    engine::Ref<engine::Object> Target;
    float Stickiness = 0.5f;
    engine::Vec3 Offset;

    // One step of the follow (what every fixed step does).
    void Follow();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnFixedStep() override { Follow(); }
};

}  // namespace game
