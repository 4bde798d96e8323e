// Renderer: everything the game draws goes through here, in screen pixels
// with the origin at the top-left. Two kinds:
//  - offscreen: our own software rasteriser drawing into memory of a given
//    size (headless runs, tests, screenshots); needs no display and no SDL_Init,
//    and shares large frames out to worker threads by bands of rows;
//  - on a window: SDL's accelerated renderer; without a GPU (or where OpenGL is
//    only drawn on the processor, Mesa's llvmpipe, unless SDL_RENDER_DRIVER names
//    a renderer), the same software rasteriser, its frames copied at Present to
//    the window's surface on the window system itself.
// A frame is Clear, draws, Present; ReadPixels / SavePng read the frame drawn
// so far. Textures come from CreateTexture or a TextureCache on this renderer.
//
//   engine::gfx::Renderer r(1080, 1920);
//   r.Clear({0.1f, 0.1f, 0.2f, 1});
//   r.DrawQuad(star.get(), QuadCorners({540, 960}, {128, 128}, 30), UvCorners(), Color::White());
//   r.DrawText("<b>Daily</b> Bonus", {40, 40, 400, 80}, {});
//   r.Present();
//   r.SavePng("shot.png");
#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Geometry.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/Texture.h"

struct SDL_Renderer;
struct SDL_Vertex;
struct SDL_Window;

namespace engine::gfx {

class Font;
class SoftRaster;
class TextDrawer;

struct TextStyle {
    int size = 32;                   // pixels, the size outside any <size> tag
    Color color = Color::White();    // outside any <color> tag
    bool bold = false;
    float opacity = 1;               // multiplies every run's alpha (group fades)
    HAlign horizontal = HAlign::Left;
    VAlign vertical = VAlign::Top;
    bool wrap = true;                // break lines at the box width
    bool clip = false;               // cut what overflows the box
};

// A clip rectangle in whole pixels.
struct ClipBox {
    int x, y, w, h;
};

class Renderer {
public:
    // Offscreen; threads = 0 picks by size (large frames use several cores), 1 keeps to the caller's thread.
    Renderer(int width, int height, int threads = 0);
    explicit Renderer(SDL_Window* window, bool vsync = true);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool Ok() const { return renderer != nullptr || soft != nullptr; }  // false after a failed start: every call is then a no-op
    bool Offscreen() const { return soft != nullptr && softWindow == nullptr; }
    PixelSize OutputSize() const;

    // Fills the whole target, ignoring clip rectangles.
    void Clear(Color color);
    // A textured (or, with no texture, flat) quad: corners and uvs in QuadCorners order, tinted by color.
    void DrawQuad(const Texture* texture, const Quad& corners, const Quad& uv, Color color);
    void DrawRect(const Texture* texture, Rect rect, Color color = Color::White());
    // Indexed triangles; a bad mesh (index out of range, count not a multiple of 3) is skipped and reported once.
    void DrawTriangles(std::span<const Vertex> vertices, std::span<const int> indices, const Texture* texture);
    void DrawMesh(const Mesh& mesh, const Texture* texture) { DrawTriangles(mesh.vertices, mesh.indices, texture); }

    // Clips nest: each one is cut by the one around it.
    void PushClip(Rect rect);
    void PopClip();

    // Text uses the font set here; without a usable one nothing is drawn.
    void SetFont(std::shared_ptr<Font> font);
    Font* CurrentFont() const;
    void DrawText(std::string_view richText, Rect box, const TextStyle& style);
    // The laid-out block (lines, pieces) the same call to DrawText would draw.
    const TextBlock& LayoutOf(std::string_view richText, Vec2 boxSize, const TextStyle& style);

    void Present();
    Image ReadPixels();
    bool SavePng(const std::string& path);  // the frame as drawn so far

    // A texture of these pixels on this renderer; null (and logged) on failure.
    std::shared_ptr<Texture> CreateTexture(const Image& image);

private:
    void FollowWindowSize();  // a software window frame takes the window's new size at Clear
    void CopyToWindow();
    bool Usable(const Texture* texture);
    bool Clipped() const;  // the current clip is empty: nothing can be drawn
    void ApplyClip();

    std::unique_ptr<SoftRaster> soft;   // offscreen, or a window without a GPU
    SDL_Window* softWindow = nullptr;   // that window
    SDL_Renderer* renderer = nullptr;   // a window with a GPU
    std::shared_ptr<void> life;  // textures watch this to know the renderer is gone
    std::vector<ClipBox> clips;
    std::vector<SDL_Vertex> scratch;  // reused so a frame of meshes allocates nothing
    std::unique_ptr<TextDrawer> text;
    bool reportedBadMesh = false;
    bool reportedForeignTexture = false;
    bool reportedPopClip = false;
};

}  // namespace engine::gfx
