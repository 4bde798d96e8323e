// Image: a plain RGBA picture in memory (8 bits per channel, rows top to
// bottom, no padding). It is what the renderer reads back for screenshots and
// what decoders hand over before a texture is made from it.
//
//   engine::gfx::Image shot = renderer.ReadPixels();
//   if (shot.At(10, 20).a == 0) ...
#pragma once
#include <cstdint>
#include <vector>

namespace engine::gfx {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

struct PixelSize {
    int width = 0, height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    Image() = default;
    Image(int w, int h, Rgba8 fill = {}) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
        rgba.resize(size_t(width) * size_t(height) * 4);
        if (fill == Rgba8{}) return;  // already zeros
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = fill.r; rgba[i + 1] = fill.g; rgba[i + 2] = fill.b; rgba[i + 3] = fill.a;
        }
    }

    bool Empty() const { return width == 0 || height == 0; }
    PixelSize Size() const { return {width, height}; }
    // Out-of-range reads give a transparent black pixel rather than reading past the buffer.
    Rgba8 At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void Set(int x, int y, Rgba8 c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
    }
};

}  // namespace engine::gfx
