// TextDrawer: the renderer's text path. Parses rich text, lays it out with the
// font and draws each piece from a texture of its rendered run. Both layouts
// and run textures are kept in bounded caches, so a label that does not change
// costs a few lookups per frame. Runs are rendered white and tinted when
// drawn, so one texture serves every colour of the same text.
// Owned by Renderer; game code uses Renderer::DrawText.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/LruCache.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextLayout.h"

namespace engine::gfx {

class Font;

class TextDrawer {
public:
    static constexpr size_t kMaxRuns = 1024, kMaxRunBytes = 64u << 20;
    static constexpr size_t kMaxLayouts = 512;

    void SetFont(std::shared_ptr<Font> value);
    Font* CurrentFont() const { return font.get(); }
    const TextBlock& Layout(std::string_view richText, Vec2 boxSize, const TextStyle& style);
    void Draw(Renderer& renderer, std::string_view richText, Rect box, const TextStyle& style);

private:
    std::shared_ptr<Texture> Run(Renderer& renderer, const TextPiece& piece);

    std::shared_ptr<Font> font;
    LruCache<std::string, std::shared_ptr<Texture>> runs{kMaxRuns, kMaxRunBytes};
    LruCache<std::string, TextBlock> layouts{kMaxLayouts, ~size_t(0)};
    std::string key;  // reused for lookups
    TextBlock none;
};

}  // namespace engine::gfx
