/*
 * Opens a typeface through SDL_ttf, measures text with it and renders text to RGBA images. The
 * constructor starts the library and settles on one file and face through TryOpen. After that, At
 * gives the measuring and rendering methods a handle for the wanted size and weight, opening it on
 * first use and keeping it in a map until the destructor. Without a usable font, widths are 0,
 * heights fall back to the size and Render returns nothing.
 */
#include "engine/gfx/Font.h"

#include <SDL.h>      // surfaces of rendered text
#include <SDL_ttf.h>  // glyph rasterising

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace engine::gfx {
namespace {

bool IsCollection(const std::string& file) {
    // Keeps the subtraction below from wrapping round on a short name, which would make substr
    // throw.
    if (file.size() < 4) return false;
    std::string ext = file.substr(file.size() - 4);
    // tolower needs a value in the unsigned char range, and a plain char from a UTF-8 path may be
    // negative.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttc" || ext == ".otc";
}

int ClampSize(int size) { return std::clamp(size, Font::kMinSize, Font::kMaxSize); }

}  // namespace

Font::Font(const std::string& explicitPath, std::vector<std::string> searchPaths) {
    if (TTF_Init() != 0) {
        Log::Error(std::string("text: cannot start SDL_ttf: ") + TTF_GetError());
        return;
    }
    ttfStarted = true;
    std::vector<std::string> tried;
    if (!explicitPath.empty()) {
        if (TryOpen(explicitPath)) return;
        tried.push_back(explicitPath);
        Log::Error("font " + explicitPath + ": cannot be opened (" + TTF_GetError() + "); trying the default font");
    }
    for (const std::string& p : searchPaths) {
        if (p.empty()) continue;
        if (TryOpen(p)) return;
        tried.push_back(p);
    }
    std::string where;
    for (const std::string& t : tried) where += (where.empty() ? "" : ", ") + t;
    if (where.empty()) where = "(no path given)";
    Log::Error("no font found; looked in " + where + "; text will not be drawn (install fonts-noto-cjk or pass --font FILE)");
}

Font::~Font() {
    // Fonts must be closed while the library is still running, and TTF_Quit may only pair with a
    // TTF_Init that succeeded.
    for (auto& [key, font] : sizes) TTF_CloseFont(font);
    if (ttfStarted) TTF_Quit();
}

bool Font::TryOpen(const std::string& file) {
    // A collection uses its Chinese face when it has one, else its first.
    const int faces[2] = {IsCollection(file) ? kCollectionFace : 0, 0};
    for (int f : faces) {
        TTF_Font* font = TTF_OpenFontIndex(file.c_str(), 32, f);
        if (!font) continue;
        path = file;
        face = f;
        // The handle that proved the file opens is kept as the regular size 32 entry. The map
        // therefore holds a font whenever Ok() is true, which the fallback in At relies on.
        sizes[{32, false}] = font;
        return true;
    }
    return false;
}

TTF_Font* Font::At(int size, bool bold) {
    if (!Ok()) return nullptr;
    // Clamping before the key is built lets sizes 0 and 1 share one entry, and 9000 use the one
    // for 512.
    size = ClampSize(size);
    const auto key = std::make_pair(size, bold);
    if (auto it = sizes.find(key); it != sizes.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), size, face);
    if (!font) {
        // The file opened before; keep going with what is open rather than failing every frame.
        Log::Error("font " + path + ": cannot open at size " + std::to_string(size) + ": " + TTF_GetError());
        return sizes.begin()->second;
    }
    // The style belongs to the handle, so bold needs its own map entry; set on a shared one, it
    // would thicken regular text too.
    if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    sizes[key] = font;
    return font;
}

float Font::Width(std::string_view utf8, int size, bool bold) {
    TTF_Font* font = At(size, bold);
    if (!font || utf8.empty()) return 0;
    scratch.assign(utf8);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, scratch.c_str(), &w, &h) != 0) return 0;
    return float(w);
}

float Font::LineHeight(int size) {
    TTF_Font* font = At(size, false);
    // Without a font the size itself stands in, so a layout still gets a line height above zero.
    return font ? float(TTF_FontLineSkip(font)) : float(ClampSize(size));
}

float Font::Ascent(int size) {
    TTF_Font* font = At(size, false);
    return font ? float(TTF_FontAscent(font)) : float(ClampSize(size));
}

std::optional<Image> Font::Render(std::string_view utf8, int size, bool bold) {
    TTF_Font* font = At(size, bold);
    if (!font || utf8.empty()) return std::nullopt;
    scratch.assign(utf8);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, scratch.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return std::nullopt;
    Image img(s->w, s->h);
    // Surface rows may be padded, hence the pitch, while the image is packed at four bytes a
    // pixel. RGBA32 means r, g, b, a in byte order on any machine.
    const int ok = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                                     img.rgba.data(), s->w * 4);
    // Freed before the result is checked, so a failed conversion does not leak the surface.
    SDL_FreeSurface(s);
    if (ok != 0) return std::nullopt;
    return img;
}

}  // namespace engine::gfx
