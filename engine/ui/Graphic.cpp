#include "engine/ui/Graphic.h"

#include <vector>

namespace engine {

void Graphic::DescribeGraphic(Fields& f) const {
    f.Add("Color", std::vector<float>{Color.r, Color.g, Color.b, Color.a});
    f.Add("RaycastTarget", RaycastTarget);
}

}  // namespace engine
