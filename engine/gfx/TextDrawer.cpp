/*
 * Turns rich text into tinted rectangles in two cached stages: Layout makes positioned pieces from
 * the whole string, and Run makes a texture from one piece's text. Draw joins them, piece by
 * piece. Both stages build their lookup key in the same string, so Layout must be finished with it
 * before Run starts.
 */
#include "engine/gfx/TextDrawer.h"

#include <cstring>

#include "engine/gfx/Font.h"
#include "engine/gfx/RichText.h"

namespace engine::gfx {
namespace {

// Copies raw memory, so T must be trivially copyable; padding bytes could make equal values give
// different keys.
template <class T>
void AppendBytes(std::string& out, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

}  // namespace

void TextDrawer::SetFont(std::shared_ptr<Font> value) {
    font = std::move(value);
    // Sizes and glyphs belong to the old font.
    runs.Clear();
    layouts.Clear();
}

const TextBlock& TextDrawer::Layout(std::string_view richText, Vec2 boxSize, const TextStyle& style) {
    if (!font || !font->Ok()) return none;
    key.assign(richText);
    key.push_back('\0');
    AppendBytes(key, boxSize.x);
    AppendBytes(key, boxSize.y);
    AppendBytes(key, style.size);
    // Colour belongs in the key because pieces carry it; clip and opacity stay out, as only Draw
    // applies them.
    AppendBytes(key, style.color);
    AppendBytes(key, style.bold);
    AppendBytes(key, style.horizontal);
    AppendBytes(key, style.vertical);
    AppendBytes(key, style.wrap);
    if (const TextBlock* hit = layouts.Find(key)) return *hit;
    const auto parsed = ParseRichText(richText, {style.size, style.color, style.bold});
    TextBlock block = LayoutText(parsed, {boxSize.x, boxSize.y, style.horizontal, style.vertical, style.wrap}, *font);
    return layouts.Put(key, std::move(block), 0);
}

std::shared_ptr<Texture> TextDrawer::Run(Renderer& renderer, const TextPiece& piece) {
    key.assign(piece.text);
    key.push_back('\0');
    AppendBytes(key, piece.style.size);
    AppendBytes(key, piece.style.bold);
    // A hit may hold a null texture, which still ends the lookup here.
    if (auto* hit = runs.Find(key)) return *hit;
    std::shared_ptr<Texture> texture;
    if (auto image = font->Render(piece.text, piece.style.size, piece.style.bold)) texture = renderer.CreateTexture(*image);
    // A failed run is remembered too, so it is not retried every frame.
    const size_t bytes = texture ? texture->Bytes() : 64;
    return runs.Put(key, std::move(texture), bytes);
}

void TextDrawer::Draw(Renderer& renderer, std::string_view richText, Rect box, const TextStyle& style) {
    // Run uses the font unchecked and relies on this test.
    if (!font || !font->Ok() || richText.empty()) return;
    // Rendering runs touches only the run cache, so this entry stays put while we draw.
    const TextBlock& block = Layout(richText, {box.w, box.h}, style);
    if (style.clip) renderer.PushClip(box);
    for (const TextLine& line : block.lines) {
        for (const TextPiece& piece : line.pieces) {
            // Holding a shared_ptr keeps the texture alive through DrawRect even if the cache
            // drops it.
            const std::shared_ptr<Texture> texture = Run(renderer, piece);
            if (!texture) continue;
            Color tint = piece.style.color;
            // Alpha 0.5 at opacity 0.5 draws at 0.25.
            tint.a *= style.opacity;
            renderer.DrawRect(texture.get(), {box.x + piece.x, box.y + piece.y, float(texture->Width()), float(texture->Height())}, tint);
        }
    }
    if (style.clip) renderer.PopClip();
}

}  // namespace engine::gfx
