/*
 * Carries out every draw on one of two backends: the software raster in soft, or an SDL renderer;
 * when both are null the draws do nothing. DrawRect goes through DrawQuad, which handles upright
 * quads itself and hands the others to DrawTriangles. All draws share a stack of clip boxes, each
 * already cut by the one below it, and a life token that ties textures to their renderer. The
 * software raster only records commands, so pixels appear when Present flushes it or ReadPixels
 * reads it. A frame starts with Clear, which is also where a software window frame changes size.
 */
#include "engine/gfx/Renderer.h"

#include <SDL.h>        // renderer, surfaces, geometry
#include <SDL_image.h>  // PNG screenshots

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/SoftRaster.h"
#include "engine/gfx/TextDrawer.h"

namespace engine::gfx {
namespace {

// Window textures: a format every SDL renderer takes.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
// Used when the offscreen constructor is asked for a size it refuses.
constexpr int kDefaultWidth = 1080, kDefaultHeight = 1920;

// NaN is turned into 0 first, because clamp lets it through and lround has no defined result for
// it. Values round to nearest: 0.5 gives 127.5, hence 128.
Uint8 Channel(float v) { return Uint8(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// Only the top box matters, since PushClip has already cut it by those below. The result is
// half-open edges, not a size: x = -10 with w = 50 becomes 0 to 40. A box wholly outside the
// raster gives x0 >= x1, which the raster's Rect and Triangles reject.
SoftRaster::Clip ClipOf(const std::vector<ClipBox>& clips, const SoftRaster& raster) {
    if (clips.empty()) return raster.Whole();
    const ClipBox& c = clips.back();
    return {std::max(c.x, 0), std::max(c.y, 0), std::min(c.x + c.w, raster.Width()), std::min(c.y + c.h, raster.Height())};
}

// Corners run top-left, top-right, bottom-right, bottom-left. The strict > tests turn away
// mirrored and zero-size quads, so whoever passes can be described by an origin and a positive
// size; the others go the triangle way. Comparisons are exact, so even a tiny rotation fails.
bool AxisAligned(const Quad& q) {
    return q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x && q[1].x > q[0].x && q[3].y > q[0].y;
}

// An OpenGL renderer whose "GPU" is Mesa drawing on the processor (llvmpipe, softpipe):
// it starts a thread per core and is slower than our rasteriser at the game's sizes.
bool SoftwareGl(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    // The prefix covers SDL's opengl, opengles and opengles2 drivers. Other drivers leave here,
    // because glGetString needs a current GL context.
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::string_view(info.name).substr(0, 6) != "opengl") return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time, so the program need not link against a GL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string_view text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != text.npos || text.find("softpipe") != text.npos || text.find("swrast") != text.npos;
}

}  // namespace

// A refused size falls back to the default instead of failing, so an offscreen renderer still has
// a raster to draw in.
Renderer::Renderer(int width, int height, int threads) : text(std::make_unique<TextDrawer>()) {
    // Past this a frame would take gigabytes; it can only be a mistake.
    constexpr int kMaxSide = 16384;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        Log::Error("offscreen renderer: size " + std::to_string(width) + "x" + std::to_string(height) + " is not drawable; using " +
                   std::to_string(kDefaultWidth) + "x" + std::to_string(kDefaultHeight));
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    soft = std::make_unique<SoftRaster>(width, height, threads);
    // The number is never used; the allocation itself is the renderer's identity, which
    // CreateTexture passes to each texture and Usable checks.
    life = std::make_shared<int>(0);
}

// Tries SDL's accelerated renderer first and falls through to the software raster when there is
// none or its OpenGL runs on the processor. An early return before either is set leaves Ok()
// false. The vsync choice reaches only the SDL renderer.
Renderer::Renderer(SDL_Window* window, bool vsync) : text(std::make_unique<TextDrawer>()) {
    if (!window) {
        Log::Error("renderer: no window to draw in");
        return;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    // A renderer the player named (SDL_RENDER_DRIVER) stays, whatever draws it.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderer && !(named && *named) && SoftwareGl(renderer)) {
        Log::Info("renderer: OpenGL is drawn on the processor here; drawing in our own rasteriser instead");
        // Must go before the window surface is requested below, since SDL does not allow a
        // renderer and a window surface on the same window.
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    } else if (renderer) {
        // SDL's draw blend mode starts as none, so without this translucent flat fills would
        // overwrite what lies under them.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        life = std::make_shared<int>(0);
        return;
    }
    // No GPU: our rasteriser is many times faster than SDL's software renderer,
    // and its frames are copied to the window's own surface.
    Log::Info(std::string("renderer: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    // The window's surface straight on the window system (shared memory on X11): by default SDL
    // backs it with an OpenGL texture, which here is drawn on the processor too, slower and with a
    // thread per core.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // Asked for here to learn early whether the window can be drawn in at all; CopyToWindow
    // fetches the surface again for each frame.
    if (!SDL_GetWindowSurface(window)) {
        Log::Error(std::string("renderer: cannot draw in the window: ") + SDL_GetError());
        return;
    }
    softWindow = window;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    soft = std::make_unique<SoftRaster>(std::max(w, 1), std::max(h, 1));
    life = std::make_shared<int>(0);
}

// Replacing the raster discards its pixels and its recorded commands, so this may run only where
// the frame is about to be covered, as in Clear. Textures survive, because they hold their own
// pixels and the life token stays the same.
void Renderer::FollowWindowSize() {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(softWindow, &w, &h);
    // The same minimum as the raster's own. Without it a window of size 0 would never match the
    // raster's 1 and would rebuild it at every Clear.
    w = std::max(w, 1), h = std::max(h, 1);
    if (w != soft->Width() || h != soft->Height()) soft = std::make_unique<SoftRaster>(w, h);
}

void Renderer::CopyToWindow() {
    SDL_Surface* target = SDL_GetWindowSurface(softWindow);  // a resize replaces it
    if (!target) return;
    // The window may have been resized since Clear, so only the common part is copied: an 800x600
    // frame on a 1000x500 surface copies 800x500.
    const int w = std::min(target->w, soft->Width()), h = std::min(target->h, soft->Height());
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    // The frame is opaque after Clear, where premultiplied and straight alpha agree.
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, soft->Pixels(), soft->Width() * 4, target->format->format, target->pixels, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(softWindow);
}

Renderer::~Renderer() {
    // Cached run textures go first, while the renderer that owns them still exists.
    text.reset();
    // Dropped before SDL_DestroyRenderer, which also frees the SDL textures made from that
    // renderer; a Texture that outlives this object has to be able to tell.
    life.reset();
    soft.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
}

PixelSize Renderer::OutputSize() const {
    if (soft) return {soft->Width(), soft->Height()};
    if (!renderer) return {};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return {w, h};
}

// Copies the pixels into the backend's own form, so the image may be discarded afterwards. The
// software form is premultiplied; the SDL form keeps straight alpha, as SDL_BLENDMODE_BLEND
// expects.
std::shared_ptr<Texture> Renderer::CreateTexture(const Image& image) {
    if (!Ok()) return nullptr;
    // The conversions below read width * 4 bytes for each row, so the buffer must have exactly
    // that size. The casts come before the multiplication to keep it out of int range limits.
    if (image.Empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        Log::Error("texture: image of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " has no usable pixels");
        return nullptr;
    }
    if (soft) {
        auto pixels = std::make_shared<const SoftPixels>(SoftPixels::FromImage(image));
        return std::shared_ptr<Texture>(new Texture(nullptr, std::move(pixels), image.width, image.height, life));
    }
    SDL_Texture* t = SDL_CreateTexture(renderer, kFormat, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) {
        Log::Error("texture: cannot make " + std::to_string(image.width) + "x" + std::to_string(image.height) + ": " + SDL_GetError());
        return nullptr;
    }
    // RGBA32 is defined by byte order and kFormat by bit positions in a 32-bit word, so the pixels
    // are rearranged before the upload.
    std::vector<uint8_t> converted(image.rgba.size());
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4, kFormat,
                      converted.data(), image.width * 4);
    SDL_UpdateTexture(t, nullptr, converted.data(), image.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // GPUs filter for free
    return std::shared_ptr<Texture>(new Texture(t, nullptr, image.width, image.height, life));
}

// A null texture passes, because it means a flat colour. One from another renderer cannot be
// drawn: its handle belongs elsewhere, or is null if it was made for a software raster. The report
// comes once per renderer, not at every draw.
bool Renderer::Usable(const Texture* texture) {
    if (!texture || texture->BelongsTo(life)) return true;
    if (!reportedForeignTexture) Log::Error("renderer: a texture of another (or a closed) renderer was drawn; it is skipped");
    reportedForeignTexture = true;
    return false;
}

bool Renderer::Clipped() const { return !clips.empty() && (clips.back().w <= 0 || clips.back().h <= 0); }

void Renderer::Clear(Color color) {
    // Done before the clear is recorded, since a new raster starts with no commands.
    if (softWindow) FollowWindowSize();
    if (soft) {
        soft->Clear(color);
        return;
    }
    if (!renderer) return;
    // A window made fullscreen before its first event keeps the viewport of its first size: the
    // picture would be cut there. The whole output is the viewport, always.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    if (const PixelSize out = OutputSize(); viewport.x != 0 || viewport.y != 0 || viewport.w != out.width || viewport.h != out.height)
        SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer);
    // Pushed clips outlive a Clear, so the top one is set again for the draws that follow.
    ApplyClip();
}

// Upright quads with upright uvs become a rectangle copy or fill; rotated, skewed or mirrored ones
// become two triangles.
void Renderer::DrawQuad(const Texture* texture, const Quad& corners, const Quad& uv, Color color) {
    if (!Ok() || Clipped() || !Usable(texture)) return;
    const SDL_Color c = ToSdl(color);
    // Tested after rounding to 8 bits, so a nearly clear tint is skipped too: 0.001 * 255 rounds
    // to 0.
    if (c.a == 0) return;
    // Upright quads take the blitter, which is several times faster in software than triangles.
    if (AxisAligned(corners) && AxisAligned(uv)) {
        const SDL_FRect dst{corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[3].y - corners[0].y};
        if (soft) {
            const float w = texture ? float(texture->Width()) : 0, h = texture ? float(texture->Height()) : 0;
            // The raster takes the source in fractional texels, so no rounding is done here,
            // unlike in the SDL path below.
            const Rect src{uv[0].x * w, uv[0].y * h, (uv[1].x - uv[0].x) * w, (uv[3].y - uv[0].y) * h};
            soft->Rect(texture ? texture->soft : nullptr, {dst.x, dst.y, dst.w, dst.h}, src, color, ClipOf(clips, *soft));
            return;
        }
        if (!texture) {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer, &dst);
            return;
        }
        const float w = float(texture->Width()), h = float(texture->Height());
        const int x0 = int(std::lround(uv[0].x * w)), y0 = int(std::lround(uv[0].y * h));
        // Both edges are rounded and the size is their difference, so neighbouring regions meet at
        // the same texel. On a 64-texel width, uv 0.25 to 0.5 gives x 16, width 16. A sliver from
        // 0.5 to 0.505 rounds to 32 at both ends; the minimum of 1 keeps it from being an empty
        // source, which SDL draws as nothing.
        const SDL_Rect src{x0, y0, std::max(1, int(std::lround(uv[1].x * w)) - x0), std::max(1, int(std::lround(uv[3].y * h)) - y0)};
        // SDL keeps these on the texture between draws, so they are set for every copy, even a
        // white one.
        SDL_SetTextureColorMod(texture->handle, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture->handle, c.a);
        SDL_RenderCopyF(renderer, texture->handle, &src, &dst);
        return;
    }
    Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {corners[size_t(i)], color, uv[size_t(i)]};
    // Both triangles share the diagonal from corner 0 to corner 2.
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(v, kQuad, texture);
}

void Renderer::DrawRect(const Texture* texture, Rect rect, Color color) { DrawQuad(texture, QuadCorners(rect), UvCorners(), color); }

void Renderer::DrawTriangles(std::span<const Vertex> vertices, std::span<const int> indices, const Texture* texture) {
    if (!Ok() || Clipped() || !Usable(texture) || indices.empty()) return;
    bool good = indices.size() % 3 == 0;
    // The software raster indexes the vertices without a check of its own, so one bad index
    // rejects the whole mesh. The sign is tested before the cast, which would turn -1 into a huge
    // number.
    for (int i : indices) good = good && i >= 0 && size_t(i) < vertices.size();
    if (!good) {
        if (!reportedBadMesh)
            Log::Error("renderer: a mesh of " + std::to_string(vertices.size()) + " vertices and " + std::to_string(indices.size()) +
                       " indices is not a list of triangles; such meshes are skipped");
        reportedBadMesh = true;
        return;
    }
    if (soft) {
        // Drawing happens later, but the raster copies the triangles and keeps a reference to the
        // texture, so the spans need only live through this call.
        soft->Triangles(texture ? texture->soft : nullptr, vertices, indices, ClipOf(clips, *soft));
        return;
    }
    scratch.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        scratch[i] = {{vertices[i].position.x, vertices[i].position.y}, ToSdl(vertices[i].color), {vertices[i].uv.x, vertices[i].uv.y}};
    SDL_Texture* t = texture ? texture->handle : nullptr;
    if (t) {
        // The blit path tints through the texture; triangles tint through their vertices only.
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    SDL_RenderGeometry(renderer, t, scratch.data(), int(scratch.size()), indices.data(), int(indices.size()));
}

// Rounds the edges, not the size, so adjacent clips neither overlap nor leave a gap: x = 10.4 with
// w = 20.4 covers 10 to 31, and a neighbour starting at 30.8 begins at 31.
void Renderer::PushClip(Rect rect) {
    const int x0 = int(std::lround(rect.x)), y0 = int(std::lround(rect.y));
    const int x1 = int(std::lround(rect.x + rect.w)), y1 = int(std::lround(rect.y + rect.h));
    ClipBox box{x0, y0, x1 - x0, y1 - y0};
    if (!clips.empty()) {
        const ClipBox& outer = clips.back();
        const int l = std::max(box.x, outer.x), t = std::max(box.y, outer.y);
        const int r = std::min(box.x + box.w, outer.x + outer.w), b = std::min(box.y + box.h, outer.y + outer.h);
        box = {l, t, r - l, b - t};
    }
    // Boxes that do not meet give a negative size: 0 to 10 inside 50 to 100 yields 10 - 50 = -40,
    // stored as 0. The empty box is still pushed, so its PopClip has something to remove, and
    // Clipped then stops the draws.
    box.w = std::max(box.w, 0);
    box.h = std::max(box.h, 0);
    clips.push_back(box);
    ApplyClip();
}

void Renderer::PopClip() {
    if (clips.empty()) {
        if (!reportedPopClip) Log::Error("renderer: PopClip without a PushClip; ignored");
        reportedPopClip = true;
        return;
    }
    // The box beneath was stored already cut by its own outer clips, so nothing is recomputed.
    clips.pop_back();
    ApplyClip();
}

void Renderer::ApplyClip() {
    // The software raster has no clip state to set; ClipOf passes the clip along with each draw.
    if (!renderer) return;
    if (clips.empty() || Clipped()) {
        // An empty clip draws nothing; that is handled before drawing, since SDL reads a 0x0 rectangle as "no clip".
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    const SDL_Rect r{clips.back().x, clips.back().y, clips.back().w, clips.back().h};
    SDL_RenderSetClipRect(renderer, &r);
}

void Renderer::SetFont(std::shared_ptr<Font> font) { text->SetFont(std::move(font)); }
Font* Renderer::CurrentFont() const { return text->CurrentFont(); }

void Renderer::DrawText(std::string_view richText, Rect box, const TextStyle& style) {
    if (!Ok() || Clipped()) return;
    text->Draw(*this, richText, box, style);
}

const TextBlock& Renderer::LayoutOf(std::string_view richText, Vec2 boxSize, const TextStyle& style) {
    return text->Layout(richText, boxSize, style);
}

// Flush has to come first: until then the recorded commands have not reached the pixels that
// CopyToWindow reads. Offscreen, flushing is all there is to do.
void Renderer::Present() {
    if (soft) soft->Flush();
    if (softWindow) CopyToWindow();
    if (renderer) SDL_RenderPresent(renderer);
}

// Read also runs the pending commands, so the software frame is complete here without a Present.
// With an SDL renderer, read before Present, because SDL leaves the back buffer undefined after
// it.
Image Renderer::ReadPixels() {
    if (soft) return soft->Read();
    if (!renderer) return {};
    const PixelSize size = OutputSize();
    Image img(size.width, size.height);
    if (img.Empty()) return img;
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0) {
        Log::Error(std::string("renderer: cannot read the frame back: ") + SDL_GetError());
        return {};
    }
    return img;
}

bool Renderer::SavePng(const std::string& path) {
    Image img = ReadPixels();
    if (img.Empty()) {
        Log::Error("screenshot " + path + ": there is no frame to save");
        return false;
    }
    // The surface borrows img's memory instead of copying it, so img must stay alive and unchanged
    // until the surface is freed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error("screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    // Freed before the result is looked at, so a failed write releases it as well.
    SDL_FreeSurface(s);
    if (!ok) Log::Error("screenshot " + path + ": cannot write the PNG: " + IMG_GetError());
    return ok;
}

}  // namespace engine::gfx
