// Pixel helpers of the drawing tests. (Headless SDL for every test: tests/kit/Headless.cpp.)
#pragma once
#include "engine/gfx/Image.h"

namespace gfxtest {

inline bool Near(engine::gfx::Rgba8 a, engine::gfx::Rgba8 b, int tolerance = 2) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance && d(a.a, b.a) <= tolerance;
}

// Pixels of `img` different from `background`, counted inside and outside a rectangle.
struct Spread {
    int inside = 0, outside = 0;
};
inline Spread CountInk(const engine::gfx::Image& img, engine::gfx::Rgba8 background, int x0, int y0, int x1, int y1) {
    Spread s;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.At(x, y) == background) continue;
            (x >= x0 && x < x1 && y >= y0 && y < y1 ? s.inside : s.outside)++;
        }
    return s;
}

}  // namespace gfxtest
