/*
 * Finds, decodes and uploads sprite images, keeping the results by path and pixel size. Get splits
 * the work by extension: Raster decodes a bitmap once at its own size, while an SVG is parsed once
 * by SvgOf and drawn again for each new size. Both reach the disk through ExistingFile, and a path
 * that fails there or in decoding goes into the failed set, which makes later calls answer with
 * the placeholder without touching the file. Clear empties that set along with the caches, so
 * files are then tried afresh.
 */
#include "engine/gfx/TextureCache.h"

#include <SDL.h>            // surfaces of decoded images
#include <SDL_image.h>      // PNG and JPEG decoding
#include <cairo.h>          // the surface SVGs are rasterised into
#include <librsvg/rsvg.h>   // SVG parsing and drawing

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/gfx/Renderer.h"

namespace engine::gfx {
namespace {

bool IsSvg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

// Gives one side of the texture in whole pixels. Zero, negative and non-finite requests take the
// natural side, which is how the Get without a size works; 95.6 becomes 96 and 0.3 is raised to 1.
int Side(float v, float natural) {
    if (!std::isfinite(v) || v <= 0) v = natural;
    return std::clamp(int(std::lround(v)), 1, TextureCache::kMaxSide);
}

// Bitmaps use 0x0 as their size. Side never returns less than 1, so no SVG entry has that size.
std::string Key(const std::string& path, int w, int h) { return path + '|' + std::to_string(w) + 'x' + std::to_string(h); }

// Cairo hands out native-endian premultiplied ARGB; textures take straight RGBA.
Image FromCairo(cairo_surface_t* cs) {
    const int w = cairo_image_surface_get_width(cs), h = cairo_image_surface_get_height(cs);
    const int stride = cairo_image_surface_get_stride(cs);
    const unsigned char* data = cairo_image_surface_get_data(cs);
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        // Rows are found through the stride, which may be larger than four bytes times the width.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // A fully transparent pixel keeps the value the new image gave it; going on would
            // divide by zero.
            if (a == 0) continue;
            // Undoes the premultiplication with rounding: a stored 64 at alpha 128 gives (64 * 255
            // + 64) / 128 = 128. The cap keeps a colour larger than its alpha from wrapping round
            // in the byte.
            auto un = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
            img.Set(x, y, {un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), uint8_t(a)});
        }
    }
    return img;
}

}  // namespace

TextureCache::TextureCache(Renderer& renderer, std::string contentRoot, size_t budgetBytes)
    : renderer(renderer), root(std::move(contentRoot)), textures(~size_t(0), budgetBytes) {}

TextureCache::~TextureCache() {
    // Each parsed handle holds one reference owned by this cache. Textures need no such step,
    // being shared pointers.
    for (auto& [path, svg] : svgs) g_object_unref(svg.handle);
}

// Absolute and empty paths pass through unchanged, pack paths are looked up next, and the rest are
// joined to the root, if there is one.
std::string TextureCache::Resolve(const std::string& path) const {
    if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
    // A content pack's sprite lives in its pack folder (a path leading out of it resolves to nothing).
    if (!Resources::PacksRoot().empty() && !Resources::PackOf(path).empty()) return Resources::Path(path).value_or(std::string());
    if (root.empty()) return path;
    return (std::filesystem::path(root) / path).string();
}

std::string TextureCache::ExistingFile(const std::string& path) {
    if (failed.count(path)) return {};
    std::string file = Resolve(path);
    // With an error code the check does not throw; an unreadable path or a directory simply counts
    // as not found.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file;
    Fail(path, "file not found");
    return {};
}

void TextureCache::Fail(const std::string& path, const std::string& problem) {
    // The insert succeeds only the first time a path fails, which keeps the log to one message per
    // path until Clear.
    if (failed.insert(path).second) Log::Error("sprite " + Resolve(path) + ": " + problem + "; drawn as a magenta placeholder");
}

std::shared_ptr<Texture> TextureCache::Placeholder() {
    // Made on first need and kept through Clear. If creation gives null, the next call tries
    // again.
    if (!placeholder) placeholder = renderer.CreateTexture(Image(1, 1, kPlaceholder));
    return placeholder;
}

// The returned pointer leads into a std::map, so adding other SVGs does not move it; it stays good
// until Clear.
TextureCache::Svg* TextureCache::SvgOf(const std::string& path) {
    if (auto it = svgs.find(path); it != svgs.end()) return &it->second;
    const std::string file = ExistingFile(path);
    if (file.empty()) return nullptr;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
    if (!handle) {
        Fail(path, std::string("not a readable SVG (") + (error ? error->message : "unknown error") + ")");
        if (error) g_error_free(error);
        return nullptr;
    }
    double w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) {
        // No absolute width/height: the viewBox gives the proportions and the size.
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        w = hasViewBox ? viewBox.width : 0;
        h = hasViewBox ? viewBox.height : 0;
    }
    if (w <= 0 || h <= 0) {
        // The handle is not in svgs yet, so nothing else would release it.
        g_object_unref(handle);
        Fail(path, "has neither a size nor a viewBox");
        return nullptr;
    }
    return &svgs.emplace(path, Svg{handle, {float(w), float(h)}}).first->second;
}

std::shared_ptr<Texture> TextureCache::Raster(const std::string& path) {
    const std::string key = Key(path, 0, 0);
    if (auto* hit = textures.Find(key)) return *hit;
    const std::string file = ExistingFile(path);
    if (file.empty()) return nullptr;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        Fail(path, std::string("not a readable image (") + IMG_GetError() + ")");
        return nullptr;
    }
    // RGBA32 means the bytes lie in the order R, G, B, A on either endianness, whatever format the
    // file had.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Fail(path, std::string("cannot convert its pixels (") + SDL_GetError() + ")");
        return nullptr;
    }
    Image img(rgba->w, rgba->h);
    // Copied row by row because the surface may pad its rows, while the image is packed tightly.
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(rgba->w) * 4,
                    img.rgba.begin() + long(size_t(y) * size_t(rgba->w) * 4));
    SDL_FreeSurface(rgba);
    std::shared_ptr<Texture> t = renderer.CreateTexture(img);
    // A failed upload is not recorded as a bad file, so the next request decodes and tries again.
    if (!t) return nullptr;
    return textures.Put(key, std::move(t), img.rgba.size());
}

std::shared_ptr<Texture> TextureCache::Get(const std::string& path, Vec2 shownSize) {
    if (failed.count(path)) return Placeholder();
    if (!IsSvg(path)) {
        auto t = Raster(path);
        return t ? t : Placeholder();
    }
    Svg* svg = SvgOf(path);
    if (!svg) return Placeholder();
    // The size is settled before the lookup, so requests that round to the same pixels share one
    // texture.
    const int w = Side(shownSize.x, svg->natural.x), h = Side(shownSize.y, svg->natural.y);
    const std::string key = Key(path, w, h);
    if (auto* hit = textures.Find(key)) return *hit;

    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(cs);
    // Stretch the document to the shown box, as a sprite is stretched to its rectangle.
    cairo_scale(cr, double(w) / svg->natural.x, double(h) / svg->natural.y);
    const RsvgRectangle viewport{0, 0, svg->natural.x, svg->natural.y};
    GError* error = nullptr;
    const bool ok = rsvg_handle_render_document(svg->handle, cr, &viewport, &error);
    cairo_destroy(cr);
    // Drawing must be flushed before FromCairo reads the pixels directly, and the surface can be
    // destroyed only after that copy.
    cairo_surface_flush(cs);
    std::shared_ptr<Texture> t;
    if (ok && cairo_surface_status(cs) == CAIRO_STATUS_SUCCESS) t = renderer.CreateTexture(FromCairo(cs));
    else Fail(path, std::string("cannot be drawn (") + (error ? error->message : "cairo error") + ")");
    if (error) g_error_free(error);
    cairo_surface_destroy(cs);
    if (!t) return Placeholder();
    return textures.Put(key, std::move(t), size_t(w) * size_t(h) * 4);
}

std::shared_ptr<Texture> TextureCache::Get(const std::string& path) { return Get(path, {0, 0}); }

// For a bitmap this decodes and uploads the whole file, leaving it cached for a later Get; an SVG
// is only parsed.
std::optional<Vec2> TextureCache::NativeSize(const std::string& path) {
    if (IsSvg(path)) {
        if (Svg* svg = SvgOf(path)) return svg->natural;
        return std::nullopt;
    }
    if (auto t = Raster(path)) return Vec2{float(t->Width()), float(t->Height())};
    return std::nullopt;
}

// Looks without loading. An SVG that has not been parsed cannot have a texture here, since Get
// parses before it draws.
bool TextureCache::Holds(const std::string& path, Vec2 shownSize) const {
    if (!IsSvg(path)) return textures.Contains(Key(path, 0, 0));
    auto it = svgs.find(path);
    if (it == svgs.end()) return false;
    return textures.Contains(Key(path, Side(shownSize.x, it->second.natural.x), Side(shownSize.y, it->second.natural.y)));
}

void TextureCache::Clear() {
    textures.Clear();
    for (auto& [path, svg] : svgs) g_object_unref(svg.handle);
    svgs.clear();
    failed.clear();
}

}  // namespace engine::gfx
