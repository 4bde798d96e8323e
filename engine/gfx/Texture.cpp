#include "engine/gfx/Texture.h"

#include <SDL.h>

#include "engine/gfx/SoftRaster.h"

namespace engine::gfx {

Texture::~Texture() {
    // SDL frees every texture of a renderer when the renderer goes; freeing it again would be a double free.
    if (handle && !owner.expired()) SDL_DestroyTexture(handle);
}

}  // namespace engine::gfx
