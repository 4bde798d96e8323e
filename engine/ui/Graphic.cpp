/*
 * Lists the shared colour and input fields for derived kinds.
 */
#include "engine/ui/Graphic.h"

#include <vector>

namespace engine {

void Graphic::ListGraphicFields(FieldVisitor& f) {
    f.Value("Color", Color);
    f.Value("RaycastTarget", RaycastTarget);
}

}  // namespace engine
