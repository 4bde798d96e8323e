#include "engine/anim/Triangulate.h"

#include <cmath>

namespace engine {
namespace {
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Inclusive of the edges, so a vertex touching a candidate ear blocks it.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Closed segments ab and cd share a point.
bool SegmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto onSegment = [](Vec2 p, Vec2 q, Vec2 r) {  // r on pq, given collinear
        return std::fmin(p.x, q.x) <= r.x && r.x <= std::fmax(p.x, q.x) &&
               std::fmin(p.y, q.y) <= r.y && r.y <= std::fmax(p.y, q.y);
    };
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
           (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

bool SelfIntersects(std::span<const Vec2> pts) {
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (SegmentsMeet(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n])) return true;
        }
    return false;
}
}  // namespace

std::vector<uint16_t> Triangulate(std::span<const Vec2> points) {
    const size_t n = points.size();
    if (n < 3 || n > 0xFFFF) return {};

    double area2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % n];
        area2 += double(a.x) * b.y - double(b.x) * a.y;
    }
    if (!(std::abs(area2) > 1e-9) || SelfIntersects(points)) return {};

    // Work on a counter-clockwise index ring; flip the output back for clockwise input.
    const bool ccw = area2 > 0;
    std::vector<uint16_t> ring(n);
    for (size_t i = 0; i < n; ++i) ring[i] = uint16_t(ccw ? i : n - 1 - i);

    std::vector<uint16_t> out;
    out.reserve((n - 2) * 3);
    while (ring.size() > 3) {
        const size_t m = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < m && !clipped; ++i) {
            const uint16_t ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const Vec2 a = points[ia], b = points[ib], c = points[ic];
            if (Cross(a, b, c) <= 0) continue;  // reflex or flat corner: not an ear
            bool blocked = false;
            for (size_t j = 0; j < m && !blocked; ++j) {
                const uint16_t ip = ring[j];
                if (ip == ia || ip == ib || ip == ic) continue;
                blocked = InTriangle(points[ip], a, b, c);
            }
            if (blocked) continue;
            if (ccw) out.insert(out.end(), {ia, ib, ic});
            else out.insert(out.end(), {ic, ib, ia});
            ring.erase(ring.begin() + std::ptrdiff_t(i));
            clipped = true;
        }
        if (clipped) continue;
        // No ear: drop a flat corner (collinear points) if there is one, else the
        // outline crosses itself.
        bool dropped = false;
        for (size_t i = 0; i < m && !dropped; ++i) {
            const Vec2 a = points[ring[(i + m - 1) % m]], b = points[ring[i]], c = points[ring[(i + 1) % m]];
            if (std::abs(Cross(a, b, c)) <= 1e-9f) {
                ring.erase(ring.begin() + std::ptrdiff_t(i));
                dropped = true;
            }
        }
        if (!dropped) return {};
    }
    const Vec2 a = points[ring[0]], b = points[ring[1]], c = points[ring[2]];
    if (Cross(a, b, c) > 0) {
        if (ccw) out.insert(out.end(), {ring[0], ring[1], ring[2]});
        else out.insert(out.end(), {ring[2], ring[1], ring[0]});
    } else if (Cross(a, b, c) < 0) {
        return {};  // last corner turned the wrong way: the outline crossed itself
    }
    return out;
}

}  // namespace engine
