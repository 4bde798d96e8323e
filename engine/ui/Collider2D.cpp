#include "engine/ui/Collider2D.h"

#include <cmath>
#include <vector>

namespace engine {

bool BoxCollider2D::ContainsLocal(Vec2 p) const {
    return std::fabs(p.x - Offset.x) <= std::fabs(Size.x) / 2 && std::fabs(p.y - Offset.y) <= std::fabs(Size.y) / 2;
}

bool CircleCollider2D::ContainsLocal(Vec2 p) const {
    const Vec2 d = p - Offset;
    return d.x * d.x + d.y * d.y <= Radius * Radius;
}

void BoxCollider2D::Describe(Fields& f) const {
    f.Add("Size", std::vector<float>{Size.x, Size.y});
    f.Add("Offset", std::vector<float>{Offset.x, Offset.y});
    f.Add("IsTrigger", IsTrigger);
}

void CircleCollider2D::Describe(Fields& f) const {
    f.Add("Radius", Radius);
    f.Add("Offset", std::vector<float>{Offset.x, Offset.y});
    f.Add("IsTrigger", IsTrigger);
}

}  // namespace engine
