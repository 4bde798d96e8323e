// Texture: pixels living in a renderer, ready to draw. Made only by
// Renderer::CreateTexture (and the caches built on it) and shared by
// shared_ptr; a texture that outlives its renderer is simply dead, never freed twice.
//
//   std::shared_ptr<engine::gfx::Texture> t = renderer.CreateTexture(image);
//   renderer.DrawRect(t.get(), {0, 0, 64, 64});
#pragma once
#include <memory>

#include "engine/core/Math.h"
#include "engine/gfx/Image.h"

struct SDL_Texture;

namespace engine::gfx {

class Renderer;
struct SoftPixels;

class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    PixelSize Size() const { return {width, height}; }
    size_t Bytes() const { return size_t(width) * size_t(height) * 4; }

private:
    friend class Renderer;
    Texture(SDL_Texture* handle, std::shared_ptr<const SoftPixels> soft, int width, int height, std::weak_ptr<void> owner)
        : handle(handle), soft(std::move(soft)), width(width), height(height), owner(std::move(owner)) {}
    bool BelongsTo(const std::shared_ptr<void>& renderer) const { return !owner.owner_before(renderer) && !renderer.owner_before(owner); }

    SDL_Texture* handle;                     // on a window renderer
    std::shared_ptr<const SoftPixels> soft;  // on an offscreen one
    int width;
    int height;
    std::weak_ptr<void> owner;  // expires with the renderer, which frees its textures itself
};

}  // namespace engine::gfx
