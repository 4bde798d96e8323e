/*
 * Lists the texture, the fields shared by graphics, then the UV settings.
 */
#include "engine/ui/RawImage.h"

#include <vector>

namespace engine {

void RawImage::ListFields(FieldVisitor& f) {
    f.Value("Texture", Texture);
    ListGraphicFields(f);
    f.Value("UvRect", UvRect);
    f.Value("Repeat", Repeat);
}

}  // namespace engine
