/*
 * Lists the sprite's fields for a visitor; the drawing is inline in the header.
 */
#include "engine/ui/SpriteRenderer.h"

#include <vector>

namespace engine {

void SpriteRenderer::ListFields(FieldVisitor& f) {
    f.Value("Sprite", Sprite);
    f.Value("Color", Color);
    f.Value("Size", Size);
    f.Value("SortingOrder", SortingOrder);
}

}  // namespace engine
