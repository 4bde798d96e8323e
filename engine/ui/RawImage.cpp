#include "engine/ui/RawImage.h"

#include <vector>

namespace engine {

void RawImage::Describe(Fields& f) const {
    f.Add("Texture", Texture);
    DescribeGraphic(f);
    f.Add("UvRect", std::vector<float>{UvRect.x, UvRect.y, UvRect.w, UvRect.h});
}

}  // namespace engine
