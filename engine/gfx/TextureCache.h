// TextureCache: sprite textures by content path and shown size.
// SVG files are rasterised with librsvg at the pixel size they are shown
// (rounded to whole pixels, one texture per size, a new size rasterises
// again); PNG and JPEG files (SDL2_image) have one texture at their own size.
// Paths are relative to the content root. A file that is missing or broken
// is reported once, naming it, and drawn as a magenta placeholder.
// The cache keeps its least recently used textures within a byte budget;
// textures handed out stay valid as long as the caller holds them.
// It must not outlive its renderer.
//
//   engine::gfx::TextureCache sprites(renderer, QUIV_CONTENT_DIR);
//   auto star = sprites.Get("sprites/sandbox/star.svg", {96, 96});
//   renderer.DrawRect(star.get(), {10, 10, 96, 96});
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Math.h"
#include "engine/gfx/LruCache.h"
#include "engine/gfx/Texture.h"

typedef struct _RsvgHandle RsvgHandle;

namespace engine::gfx {

class Renderer;

class TextureCache {
public:
    static constexpr size_t kDefaultBudget = 256u << 20;
    static constexpr int kMaxSide = 4096;  // larger requests are cut to this per side
    static constexpr Rgba8 kPlaceholder{255, 0, 255, 255};

    TextureCache(Renderer& renderer, std::string contentRoot, size_t budgetBytes = kDefaultBudget);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture to draw `path` at `shownSize` pixels (an SVG is rasterised
    // to it; a raster image ignores it). Never null while the renderer works:
    // a bad file gives the placeholder.
    std::shared_ptr<Texture> Get(const std::string& path, Vec2 shownSize);
    // At its natural size.
    std::shared_ptr<Texture> Get(const std::string& path);
    // The natural size: an SVG's width and height (or viewBox), a raster's pixels. Empty for a bad file.
    std::optional<Vec2> NativeSize(const std::string& path);

    bool Holds(const std::string& path, Vec2 shownSize) const;
    size_t Count() const { return textures.Count(); }
    size_t Bytes() const { return textures.Bytes(); }
    void Clear();
    std::string Resolve(const std::string& path) const;
    // The file behind a path, or "" once it is known to fail (reported once).
    std::string ExistingFile(const std::string& path);

private:
    struct Svg {
        RsvgHandle* handle;
        Vec2 natural;
    };
    Svg* SvgOf(const std::string& path);
    std::shared_ptr<Texture> Raster(const std::string& path);
    std::shared_ptr<Texture> Placeholder();
    void Fail(const std::string& path, const std::string& problem);

    Renderer& renderer;
    std::string root;
    LruCache<std::string, std::shared_ptr<Texture>> textures;
    std::map<std::string, Svg> svgs;  // parsed once, rasterised at every size asked
    std::set<std::string> failed;     // reported already; drawn as the placeholder from then on
    std::shared_ptr<Texture> placeholder;
};

}  // namespace engine::gfx
