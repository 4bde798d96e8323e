#include "engine/ui/SpriteRenderer.h"

#include <vector>

namespace engine {

void SpriteRenderer::Describe(Fields& f) const {
    f.Add("Sprite", Sprite);
    f.Add("Color", std::vector<float>{Color.r, Color.g, Color.b, Color.a});
    f.Add("Size", std::vector<float>{Size.x, Size.y});
    f.Add("SortingOrder", SortingOrder);
}

}  // namespace engine
