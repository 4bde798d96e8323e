#include "engine/gfx/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>  // SSE2 (every x86-64): the blend, tint and read-back loops take four pixels a step
#define QUIV_RASTER_SSE2 1
#else
#define QUIV_RASTER_SSE2 0
#endif

namespace engine::gfx {
namespace {

constexpr int kMaxThreads = 8;
constexpr long kPixelsPerThread = 256L * 1024;  // below this a thread is not worth waking
// Short bands keep the rows being drawn in the core's cache while every command passes over them.
constexpr int kBandRows = 32;

uint32_t Channel(float v) {
    if (!(v > 0)) return 0;  // NaN too
    return v >= 1 ? 255u : uint32_t(v * 255.0f + 0.5f);
}

uint32_t Premultiplied(Color c) {
    const float a = std::clamp(std::isnan(c.a) ? 0.0f : c.a, 0.0f, 1.0f);
    auto ch = [a](float v) { return Channel(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * a); };
    return Channel(a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// Source over destination, both premultiplied, with the source's inverse alpha
// given; two channels per multiply, no branches.
inline uint32_t OverWith(uint32_t s, uint32_t d, uint32_t ia) {
    uint32_t rb = (d & 0x00FF00FFu) * ia;
    rb = ((rb + 0x00800080u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) * ia;
    ag = (ag + 0x00800080u + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return s + rb + ag;
}

inline uint32_t Over(uint32_t s, uint32_t d) {
    const uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    return OverWith(s, d, 255 - sa);
}

inline uint32_t Mul8(uint32_t a, uint32_t b) { return ((a * b + 128) * 257) >> 16; }

// Texel times tint, both premultiplied.
inline uint32_t Tint(uint32_t s, uint32_t t) {
    return Mul8(s >> 24, t >> 24) << 24 | Mul8((s >> 16) & 255, (t >> 16) & 255) << 16 | Mul8((s >> 8) & 255, (t >> 8) & 255) << 8 |
           Mul8(s & 255, t & 255);
}

#if QUIV_RASTER_SSE2
// Four-pixel forms of Over and Tint: the same integer steps in 16-bit lanes, so
// every pixel comes out exactly as the one-pixel forms give it.
inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// (x + 128 + (x >> 8)) >> 8 per lane: OverWith's rounding of x / 255.
inline __m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_srli_epi16(x, 8)), 8);
}

// Destination times a per-lane inverse alpha (two pixels of 16-bit lanes each half), rounded.
inline __m128i Scaled4(__m128i d, __m128i iaLo, __m128i iaHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), iaLo));
    const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iaHi));
    return _mm_packus_epi16(lo, hi);
}

// Each pixel's alpha in all four 16-bit lanes of that pixel, inverted.
inline void InverseAlpha4(__m128i s, __m128i& lo, __m128i& hi) {
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255);
    const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    lo = _mm_sub_epi16(k255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF));
    hi = _mm_sub_epi16(k255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF));
}

// Over for four pixels. A clear premultiplied texel is all zeros, so it leaves the
// destination as Over's early return does, and an opaque one replaces it.
inline __m128i Over4(__m128i s, __m128i d) {
    __m128i lo, hi;
    InverseAlpha4(s, lo, hi);
    return _mm_add_epi32(s, Scaled4(d, lo, hi));
}

// A tint's channels in 16-bit lanes, for two pixels.
inline __m128i Spread16(uint32_t t) { return _mm_unpacklo_epi8(_mm_set1_epi32(int(t)), _mm_setzero_si128()); }

// Tint for four pixels: ((s * t + 128) * 257) >> 16 per channel, as Mul8.
inline __m128i Tint4(__m128i s, __m128i t16) {
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128), k257 = _mm_set1_epi16(257);
    const __m128i lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), t16), k128), k257);
    const __m128i hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), t16), k128), k257);
    return _mm_packus_epi16(lo, hi);
}

// Four source pixels onto the target: opaque ones need no read, clear ones no write.
inline void Put4(uint32_t* out, __m128i s) {
    const __m128i alpha = _mm_srli_epi32(s, 24);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) return Store4(out, s);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) return;
    Store4(out, Over4(s, Load4(out)));
}
#endif

// floor and ceil without a libm call (no SSE4.1 rounding in the baseline build); the
// value is first cut to [lo, hi] so the conversion is always defined.
inline int FloorIn(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;
    if (v >= float(hi)) return hi;
    const int i = int(v);
    return i - (float(i) > v);
}
inline int CeilIn(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;
    if (v >= float(hi)) return hi;
    const int i = int(v);
    return i + (float(i) < v);
}

int ClampInt(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;
    if (v >= float(hi)) return hi;
    return int(v);
}

// Per-pixel steps in 16.16 fixed point: adds in the inner loops instead of float work.
struct Fixed {
    int64_t at = 0, step = 0;
    Fixed() = default;
    Fixed(float v, float dv) : at(Of(v)), step(Of(dv)) {}
    // Cut to a range whose conversion is defined; NaN (a broken uv) becomes 0.
    static int64_t Of(float v) { return v == v ? int64_t(std::clamp(v, -1e9f, 1e9f) * 65536.0f) : 0; }
    // Whether every value of an n-pixel span stays in [0, limit): a line has its extremes at its ends.
    bool Within(int n, int64_t limit) const {
        const int64_t last = at + step * (n - 1);
        return at >= 0 && last >= 0 && (at >> 16) < limit && (last >> 16) < limit;
    }
};

// Premultiplied colour varying along a span (Gouraud shading), or constant.
struct Shade {
    Fixed r, g, b, a;
    bool Within(int n) const { return r.Within(n, 256) && g.Within(n, 256) && b.Within(n, 256) && a.Within(n, 256); }
};

enum class Tinting { White, Flat, Shaded };

inline uint32_t ShadeAt(int64_t r, int64_t g, int64_t b, int64_t a) {
    const uint32_t qa = uint32_t(a >> 16);
    return qa << 24 | std::min(uint32_t(r >> 16), qa) << 16 | std::min(uint32_t(g >> 16), qa) << 8 | std::min(uint32_t(b >> 16), qa);
}

inline int64_t Clamp16(int64_t v, int64_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// One row of a textured span; `safe` spans never leave the texture, so they skip the clamps.
template <Tinting tinting, bool safe>
void TexturedRow(uint32_t* out, int n, const SoftPixels& tex, Fixed u, Fixed v, uint32_t flat, Shade sh) {
    const uint32_t* texels = tex.argb.data();
    const size_t pitch = size_t(tex.width);
    const int64_t maxU = (int64_t(tex.width) << 16) - 1, maxV = (int64_t(tex.height) << 16) - 1;
    int64_t U = u.at, V = v.at;
    int64_t R = sh.r.at, G = sh.g.at, B = sh.b.at, A = sh.a.at;
    int i = 0;
#if QUIV_RASTER_SSE2
    if constexpr (tinting != Tinting::Shaded) {
        const __m128i tint = Spread16(flat);
        // A sprite drawn at its texels' own size reads one texture row straight along.
        if (safe && u.step == 65536 && v.step == 0) {
            const uint32_t* row = texels + size_t(V >> 16) * pitch + size_t(U >> 16);
            for (; i + 4 <= n; i += 4) {
                __m128i px = Load4(row + i);
                if constexpr (tinting == Tinting::Flat) px = Tint4(px, tint);
                Put4(out + i, px);
            }
            U += int64_t(i) * u.step;
        } else {
            for (; i + 4 <= n; i += 4) {
                alignas(16) uint32_t got[4];
                for (int k = 0; k < 4; ++k) {
                    const int64_t cu = safe ? U : Clamp16(U, maxU), cv = safe ? V : Clamp16(V, maxV);
                    got[k] = texels[size_t(cv >> 16) * pitch + size_t(cu >> 16)];
                    U += u.step;
                    V += v.step;
                }
                __m128i px = _mm_load_si128(reinterpret_cast<const __m128i*>(got));
                if constexpr (tinting == Tinting::Flat) px = Tint4(px, tint);
                Put4(out + i, px);
            }
        }
    }
#endif
    for (; i < n; ++i) {
        const int64_t cu = safe ? U : Clamp16(U, maxU), cv = safe ? V : Clamp16(V, maxV);
        uint32_t s = texels[size_t(cv >> 16) * pitch + size_t(cu >> 16)];
        if constexpr (tinting == Tinting::Flat) s = Tint(s, flat);
        if constexpr (tinting == Tinting::Shaded) {
            s = Tint(s, ShadeAt(Clamp16(R, 0xFFFFFF), Clamp16(G, 0xFFFFFF), Clamp16(B, 0xFFFFFF), Clamp16(A, 0xFFFFFF)));
            R += sh.r.step, G += sh.g.step, B += sh.b.step, A += sh.a.step;
        }
        // Sprites are mostly fully opaque or fully clear: neither needs the target read.
        const uint32_t alpha = s >> 24;
        if (alpha == 255) out[i] = s;
        else if (alpha) out[i] = Over(s, out[i]);
        U += u.step;
        V += v.step;
    }
}

template <Tinting tinting>
void Textured(uint32_t* out, int n, const SoftPixels& tex, Fixed u, Fixed v, uint32_t flat, Shade sh) {
    if (u.Within(n, tex.width) && v.Within(n, tex.height)) TexturedRow<tinting, true>(out, n, tex, u, v, flat, sh);
    else TexturedRow<tinting, false>(out, n, tex, u, v, flat, sh);
}

void ShadedRow(uint32_t* out, int n, Shade sh) {
    int64_t R = sh.r.at, G = sh.g.at, B = sh.b.at, A = sh.a.at;
    const bool safe = sh.Within(n);
    for (int i = 0; i < n; ++i) {
        const uint32_t s = safe ? ShadeAt(R, G, B, A)
                                : ShadeAt(Clamp16(R, 0xFFFFFF), Clamp16(G, 0xFFFFFF), Clamp16(B, 0xFFFFFF), Clamp16(A, 0xFFFFFF));
        out[i] = s >> 24 == 255 ? s : Over(s, out[i]);
        R += sh.r.step, G += sh.g.step, B += sh.b.step, A += sh.a.step;
    }
}

// The source's alpha decided once for the row: the loop has no branches and
// vectorises (translucent panels cover much of the screen).
void FlatRow(uint32_t* out, int n, uint32_t color) {
    const uint32_t sa = color >> 24;
    if (sa == 255) return std::fill(out, out + n, color);
    if (sa == 0) return;
    const uint32_t ia = 255 - sa;
    int i = 0;
#if QUIV_RASTER_SSE2
    const __m128i ia16 = _mm_set1_epi16(int16_t(ia)), c4 = _mm_set1_epi32(int(color));
    for (; i + 4 <= n; i += 4) Store4(out + i, _mm_add_epi32(c4, Scaled4(Load4(out + i), ia16, ia16)));
#endif
    for (; i < n; ++i) out[i] = OverWith(color, out[i], ia);
}

}  // namespace

SoftPixels SoftPixels::FromImage(const Image& image) {
    SoftPixels p;
    p.width = image.width;
    p.height = image.height;
    p.argb.resize(size_t(image.width) * size_t(image.height));
    uint32_t all = 255;
    for (size_t i = 0; i < p.argb.size(); ++i) {
        const uint8_t* s = &image.rgba[i * 4];
        const uint32_t a = s[3];
        all &= a;
        p.argb[i] = a << 24 | Mul8(s[0], a) << 16 | Mul8(s[1], a) << 8 | Mul8(s[2], a);
    }
    p.opaque = all == 255 && !p.argb.empty();
    return p;
}

struct SoftRaster::Tri {
    float a[3], b[3], c[3];  // edge functions, positive inside
    float inv[3];            // -1 / a: where a row crosses the edge is (b*y + c) * inv
    bool topLeft[3];
    int x0, y0, x1, y1;      // pixel bounds, half-open, inside the clip
    float u[3], v[3];        // texel coordinate planes: value = p[0]*x + p[1]*y + p[2]
    float col[4][3];         // premultiplied r, g, b, a planes (0..255)
    uint32_t flat;           // the colour when all three vertices agree
    bool uniform;
};

struct SoftRaster::Command {
    enum class Kind { Clear, Rect, Tris } kind;
    Clip clip;
    uint32_t color;
    const SoftPixels* texture;
    float dx, dy, dw, dh, sx, sy, sw, sh;
    size_t first, count;
};

SoftRaster::SoftRaster(int width_, int height_, int threads) : width(std::max(width_, 1)), height(std::max(height_, 1)) {
    pixels.assign(size_t(width) * size_t(height), 0);
    if (threads <= 0) {
        const long bySize = long(width) * long(height) / kPixelsPerThread;
        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        threads = int(std::clamp<long>(bySize, 1, std::min(kMaxThreads, cores)));
    }
    bands = (height + kBandRows - 1) / kBandRows;
    threads = std::clamp(threads, 1, std::min(kMaxThreads, bands));
    for (int t = 1; t < threads; ++t) workers.emplace_back([this] { Worker(); });
}

SoftRaster::~SoftRaster() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : workers) t.join();
}

void SoftRaster::Keep(const std::shared_ptr<const SoftPixels>& texture) {
    if (texture && (kept.empty() || kept.back() != texture)) kept.push_back(texture);
}

void SoftRaster::Clear(Color color) {
    Command c{};
    c.kind = Command::Kind::Clear;
    c.clip = Whole();
    c.color = Premultiplied(color);
    // Whatever came before is covered: no need to draw it at all.
    commands.clear();
    tris.clear();
    commands.push_back(c);
}

void SoftRaster::Rect(std::shared_ptr<const SoftPixels> texture, engine::Rect dst, engine::Rect src, Color tint, Clip clip) {
    if (!(dst.w > 0 && dst.h > 0) || !std::isfinite(dst.x + dst.y + dst.w + dst.h)) return;
    Command c{};
    c.kind = Command::Kind::Rect;
    // Pixels whose centres lie inside the rectangle.
    c.clip = {std::max(clip.x0, ClampInt(std::ceil(dst.x - 0.5f), clip.x0, clip.x1)),
              std::max(clip.y0, ClampInt(std::ceil(dst.y - 0.5f), clip.y0, clip.y1)),
              std::min(clip.x1, ClampInt(std::ceil(dst.x + dst.w - 0.5f), clip.x0, clip.x1)),
              std::min(clip.y1, ClampInt(std::ceil(dst.y + dst.h - 0.5f), clip.y0, clip.y1))};
    if (c.clip.x0 >= c.clip.x1 || c.clip.y0 >= c.clip.y1) return;
    c.color = Premultiplied(tint);
    if (c.color >> 24 == 0) return;
    c.texture = texture.get();
    c.dx = dst.x, c.dy = dst.y, c.dw = dst.w, c.dh = dst.h;
    c.sx = src.x, c.sy = src.y, c.sw = src.w, c.sh = src.h;
    Keep(texture);
    commands.push_back(c);
}

void SoftRaster::Triangles(std::shared_ptr<const SoftPixels> texture, std::span<const Vertex> vertices, std::span<const int> indices,
                           Clip clip) {
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    const float tw = texture ? float(texture->width) : 0, th = texture ? float(texture->height) : 0;
    const size_t first = tris.size();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vertex* v[3] = {&vertices[size_t(indices[i])], &vertices[size_t(indices[i + 1])], &vertices[size_t(indices[i + 2])]};
        const Vec2 p0 = v[0]->position, p1 = v[1]->position, p2 = v[2]->position;
        const float area2 = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
        if (!std::isfinite(area2) || std::fabs(area2) < 1e-6f) continue;
        Tri t{};
        const Vec2 p[3] = {p0, p1, p2};
        for (int e = 0; e < 3; ++e) {
            // Coefficients come from the edge's end points in a fixed order, so the
            // two triangles on either side of an edge compute exact negatives and
            // split its pixels between them without gaps or double hits.
            Vec2 from = p[e], to = p[(e + 1) % 3];
            const bool swapped = to.x < from.x || (to.x == from.x && to.y < from.y);
            if (swapped) std::swap(from, to);
            float A = to.y - from.y, B = -(to.x - from.x);
            float C = -(A * from.x + B * from.y);
            // Along the original direction every edge sees the third vertex at -area2.
            const bool flip = (area2 > 0) != swapped;
            if (flip) A = -A, B = -B, C = -C;
            t.a[e] = A, t.b[e] = B, t.c[e] = C;
            t.inv[e] = A != 0 ? -1.0f / A : 0;
            t.topLeft[e] = A > 0 || (A == 0 && B > 0);
        }
        const float minX = std::min({p0.x, p1.x, p2.x}), maxX = std::max({p0.x, p1.x, p2.x});
        const float minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
        t.x0 = ClampInt(std::floor(minX), clip.x0, clip.x1);
        t.x1 = ClampInt(std::ceil(maxX), clip.x0, clip.x1);
        t.y0 = ClampInt(std::floor(minY), clip.y0, clip.y1);
        t.y1 = ClampInt(std::ceil(maxY), clip.y0, clip.y1);
        if (t.x0 >= t.x1 || t.y0 >= t.y1) continue;

        auto plane = [&](float f0, float f1, float f2, float out[3]) {
            out[0] = ((f1 - f0) * (p2.y - p0.y) - (f2 - f0) * (p1.y - p0.y)) / area2;
            out[1] = ((f2 - f0) * (p1.x - p0.x) - (f1 - f0) * (p2.x - p0.x)) / area2;
            out[2] = f0 - out[0] * p0.x - out[1] * p0.y;
        };
        if (texture) {
            plane(v[0]->uv.x * tw, v[1]->uv.x * tw, v[2]->uv.x * tw, t.u);
            plane(v[0]->uv.y * th, v[1]->uv.y * th, v[2]->uv.y * th, t.v);
        }
        const uint32_t c0 = Premultiplied(v[0]->color), c1 = Premultiplied(v[1]->color), c2 = Premultiplied(v[2]->color);
        t.uniform = c0 == c1 && c1 == c2;
        t.flat = c0;
        if (t.uniform && c0 >> 24 == 0) continue;
        if (!t.uniform) {
            for (int ch = 0; ch < 4; ++ch) {
                const int shift = ch == 3 ? 24 : 16 - ch * 8;
                plane(float((c0 >> shift) & 255), float((c1 >> shift) & 255), float((c2 >> shift) & 255), t.col[ch]);
            }
        }
        tris.push_back(t);
    }
    if (tris.size() == first) return;
    Command c{};
    c.kind = Command::Kind::Tris;
    // The triangles' own bounds: a band they do not reach skips the whole mesh.
    c.clip = {clip.x1, clip.y1, clip.x0, clip.y0};
    for (size_t k = first; k < tris.size(); ++k) {
        c.clip.x0 = std::min(c.clip.x0, tris[k].x0), c.clip.y0 = std::min(c.clip.y0, tris[k].y0);
        c.clip.x1 = std::max(c.clip.x1, tris[k].x1), c.clip.y1 = std::max(c.clip.y1, tris[k].y1);
    }
    c.texture = texture.get();
    c.first = first;
    c.count = tris.size() - first;
    Keep(texture);
    commands.push_back(c);
}

void SoftRaster::RunBands() {
    for (int band = nextBand.fetch_add(1); band < bands; band = nextBand.fetch_add(1)) RunBand(band);
}

void SoftRaster::Flush() { Run(nullptr); }

void SoftRaster::Run(uint8_t* into) {
    readInto = into;
    if (!commands.empty() || into) {
        nextBand = 0;
        if (workers.empty()) {
            RunBands();
        } else {
            {
                std::lock_guard lock(mutex);
                ++generation;
                pending = int(workers.size());
            }
            wake.notify_all();
            RunBands();
            std::unique_lock lock(mutex);
            done.wait(lock, [this] { return pending == 0; });
        }
    }
    commands.clear();
    tris.clear();
    kept.clear();
    readInto = nullptr;
}

void SoftRaster::Worker() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
        }
        RunBands();
        {
            std::lock_guard lock(mutex);
            --pending;
        }
        done.notify_one();
    }
}

bool SoftRaster::Hides(const Command& cmd, int y0, int y1) const {
    if (cmd.clip.x0 > 0 || cmd.clip.x1 < width || cmd.clip.y0 > y0 || cmd.clip.y1 < y1) return false;
    if (cmd.kind == Command::Kind::Clear) return true;
    // A rect draws every pixel of its clip; an opaque texel tinted by an opaque tint stays opaque.
    return cmd.kind == Command::Kind::Rect && cmd.color >> 24 == 255 && (!cmd.texture || cmd.texture->opaque);
}

void SoftRaster::RunBand(int band) {
    const int by0 = band * kBandRows, by1 = std::min(height, by0 + kBandRows);
    size_t first = 0;
    for (size_t k = commands.size(); k-- > 0;)
        if (Hides(commands[k], by0, by1)) {
            first = k;
            break;
        }
    for (size_t k = first; k < commands.size(); ++k) {
        const Command& cmd = commands[k];
        const int cy0 = std::max(cmd.clip.y0, by0), cy1 = std::min(cmd.clip.y1, by1);
        if (cy0 >= cy1) continue;
        switch (cmd.kind) {
            case Command::Kind::Clear:
                std::fill(pixels.begin() + long(size_t(cy0) * size_t(width)), pixels.begin() + long(size_t(cy1) * size_t(width)), cmd.color);
                break;

            case Command::Kind::Rect: {
                const int n = cmd.clip.x1 - cmd.clip.x0;
                if (!cmd.texture) {
                    for (int y = cy0; y < cy1; ++y) FlatRow(&pixels[size_t(y) * size_t(width)] + cmd.clip.x0, n, cmd.color);
                    break;
                }
                const float kx = cmd.sw / cmd.dw, ky = cmd.sh / cmd.dh;
                const Fixed u(cmd.sx + (float(cmd.clip.x0) + 0.5f - cmd.dx) * kx, kx);
                for (int y = cy0; y < cy1; ++y) {
                    const Fixed v(cmd.sy + (float(y) + 0.5f - cmd.dy) * ky, 0);
                    uint32_t* out = &pixels[size_t(y) * size_t(width)] + cmd.clip.x0;
                    if (cmd.color == 0xFFFFFFFFu) Textured<Tinting::White>(out, n, *cmd.texture, u, v, 0, {});
                    else Textured<Tinting::Flat>(out, n, *cmd.texture, u, v, cmd.color, {});
                }
                break;
            }

            case Command::Kind::Tris: {
                const SoftPixels* tex = cmd.texture;
                for (size_t k = cmd.first; k < cmd.first + cmd.count; ++k) {
                    const Tri& t = tris[k];
                    const int ty0 = std::max(t.y0, cy0), ty1 = std::min(t.y1, cy1);
                    for (int y = ty0; y < ty1; ++y) {
                        const float yc = float(y) + 0.5f;
                        int xs = t.x0, xe = t.x1;
                        bool empty = false;
                        for (int e = 0; e < 3 && !empty; ++e) {
                            const float val = t.b[e] * yc + t.c[e];
                            if (t.a[e] == 0) {
                                empty = !(val > 0 || (val == 0 && t.topLeft[e]));
                                continue;
                            }
                            // Both triangles along a shared edge get this same value, negated
                            // coefficients and all, and the top-left rule gives each pixel to one.
                            const float at = val * t.inv[e] - 0.5f;
                            if (t.a[e] > 0) {
                                xs = std::max(xs, t.topLeft[e] ? CeilIn(at, t.x0, t.x1) : FloorIn(at, t.x0 - 1, t.x1) + 1);
                            } else {
                                xe = std::min(xe, t.topLeft[e] ? FloorIn(at, t.x0 - 1, t.x1) + 1 : CeilIn(at, t.x0, t.x1));
                            }
                        }
                        if (empty || xs >= xe) continue;
                        uint32_t* out = &pixels[size_t(y) * size_t(width)] + xs;
                        const float xc = float(xs) + 0.5f;
                        const int n = xe - xs;
                        Shade sh;
                        if (!t.uniform) {
                            auto at = [&](const float p[3]) { return Fixed(p[0] * xc + p[1] * yc + p[2], p[0]); };
                            sh = {at(t.col[0]), at(t.col[1]), at(t.col[2]), at(t.col[3])};
                        }
                        if (!tex) {
                            if (t.uniform) FlatRow(out, n, t.flat);
                            else ShadedRow(out, n, sh);
                            continue;
                        }
                        const Fixed u(t.u[0] * xc + t.u[1] * yc + t.u[2], t.u[0]), v(t.v[0] * xc + t.v[1] * yc + t.v[2], t.v[0]);
                        if (!t.uniform) Textured<Tinting::Shaded>(out, n, *tex, u, v, 0, sh);
                        else if (t.flat == 0xFFFFFFFFu) Textured<Tinting::White>(out, n, *tex, u, v, 0, sh);
                        else Textured<Tinting::Flat>(out, n, *tex, u, v, t.flat, sh);
                    }
                }
                break;
            }
        }
    }
    if (readInto) ReadBand(by0, by1);
}

namespace {
// One premultiplied ARGB word as straight RGBA bytes.
inline void Straight(uint32_t p, uint8_t* d) {
    const uint32_t a = p >> 24;
    if (a == 255) {  // the usual case: nothing to divide
        d[0] = uint8_t(p >> 16), d[1] = uint8_t(p >> 8), d[2] = uint8_t(p), d[3] = 255;
        return;
    }
    if (a == 0) return std::memset(d, 0, 4), void();
    auto un = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    d[0] = un((p >> 16) & 255), d[1] = un((p >> 8) & 255), d[2] = un(p & 255), d[3] = uint8_t(a);
}
}  // namespace

// The band's rows into the read-back image while they are still in the core's cache.
void SoftRaster::ReadBand(int y0, int y1) {
    const size_t last = size_t(y1) * size_t(width);
    size_t i = size_t(y0) * size_t(width);
#if QUIV_RASTER_SSE2
    // Four opaque pixels (most of a frame) only swap red and blue.
    const __m128i ag = _mm_set1_epi32(int(0xFF00FF00u)), low = _mm_set1_epi32(0xFF), opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= last; i += 4) {
        const __m128i p = Load4(&pixels[i]);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, opaque), opaque)) != 0xFFFF) {
            for (size_t k = i; k < i + 4; ++k) Straight(pixels[k], readInto + k * 4);
            continue;
        }
        const __m128i rb = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low), _mm_slli_epi32(_mm_and_si128(p, low), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(readInto + i * 4), _mm_or_si128(_mm_and_si128(p, ag), rb));
    }
#endif
    for (; i < last; ++i) Straight(pixels[i], readInto + i * 4);
}

Image SoftRaster::Read() {
    Image img(width, height);
    Run(img.rgba.data());
    return img;
}

}  // namespace engine::gfx
