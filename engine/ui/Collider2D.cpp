/*
 * Tests whether a point lies in a box or a circle, both centred on Offset in the object's own
 * units.
 */
#include "engine/ui/Collider2D.h"

#include <cmath>
#include <vector>

namespace engine {

bool BoxCollider2D::ContainsLocal(Vec2 p) const {
    // Absolute sizes let a box with a negative width or height cover the same area as a positive
    // one.
    return std::fabs(p.x - Offset.x) <= std::fabs(Size.x) / 2 && std::fabs(p.y - Offset.y) <= std::fabs(Size.y) / 2;
}

bool CircleCollider2D::ContainsLocal(Vec2 p) const {
    const Vec2 d = p - Offset;
    return d.x * d.x + d.y * d.y <= Radius * Radius;
}

void BoxCollider2D::ListFields(FieldVisitor& f) {
    f.Value("Size", Size);
    f.Value("Offset", Offset);
    f.Value("IsTrigger", IsTrigger);
}

void CircleCollider2D::ListFields(FieldVisitor& f) {
    f.Value("Radius", Radius);
    f.Value("Offset", Offset);
    f.Value("IsTrigger", IsTrigger);
}

}  // namespace engine
