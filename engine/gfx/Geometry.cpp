/*
 * Builds the vertices and triangles for quads, partial fills, polygons and repeating textures. The
 * fills work out positions first and then derive each uv from where the point lies in the full
 * box, so a partial shape shows a cut picture. For repeats, RepeatPieces slices a rectangle using
 * the cut lists from Cuts, while RepeatMesh slices triangles: Strips walks the whole units of one
 * axis, Split divides the polygon at each, and CutPoint makes the new corners. No state is kept,
 * and the repeat functions append to the caller's output.
 */
#include "engine/gfx/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::gfx {
namespace {

constexpr float kTau = 6.28318530717958647692f;

// NaN counts as empty: a fill amount from a broken tween must not draw garbage.
float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// Maps a point to the uv at the same fraction of the box. With box x 10 and width 20, a point at
// 15 is a quarter across, so a uv range starting at 0.5 with width 0.5 gives 0.625. A box without
// width or height uses the start of the range instead of dividing by zero.
Vertex At(Rect box, Rect uv, Vec2 p, Color color) {
    const float u = box.w != 0 ? (p.x - box.x) / box.w : 0;
    const float v = box.h != 0 ? (p.y - box.y) / box.h : 0;
    return {p, color, {uv.x + u * uv.w, uv.y + v * uv.h}};
}

// Where the ray from the box centre at `angle` (0 = up, growing clockwise) leaves the box.
Vec2 EdgePoint(Rect box, float angle) {
    const Vec2 c = box.Center();
    const float hw = box.w / 2, hh = box.h / 2;
    const float dx = std::sin(angle), dy = -std::cos(angle);
    // t is the distance along the ray to the nearer of the side it faces horizontally and the one
    // it faces vertically. A direction component near zero never reaches its side, so it is
    // skipped; straight up in a 100 by 50 box gives t = 25, the middle of the top edge.
    float t = 1e30f;
    if (std::fabs(dx) > 1e-7f) t = std::min(t, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-7f) t = std::min(t, hh / std::fabs(dy));
    return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

Quad QuadCorners(Rect r) { return {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x + r.w, r.y + r.h}, Vec2{r.x, r.y + r.h}}; }

Quad QuadCorners(Vec2 at, Vec2 size, float degrees, Vec2 pivot) {
    const float rad = degrees * kDegToRad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // Corners are taken relative to the pivot, so the rotation leaves the pivot in place and
    // adding `at` puts it on the target. A 100 by 40 quad with a centred pivot starts at (-50,
    // -20); turned by 90 degrees, that corner lands at (20, -50) from `at`.
    const float left = -pivot.x * size.x, top = -pivot.y * size.y;
    const Vec2 local[4] = {{left, top}, {left + size.x, top}, {left + size.x, top + size.y}, {left, top + size.y}};
    Quad q;
    // With y down, this matrix turns clockwise on screen for positive degrees.
    for (int i = 0; i < 4; ++i) q[i] = {at.x + local[i].x * cs - local[i].y * sn, at.y + local[i].x * sn + local[i].y * cs};
    return q;
}

Quad UvCorners(Rect uv) { return QuadCorners(uv); }

Mesh RadialFill(Rect box, Rect uv, float amount, bool clockwise, Color color) {
    Mesh m;
    amount = Clamp01(amount);
    if (amount <= 0 || box.w <= 0 || box.h <= 0) return m;
    const float end = amount * kTau;
    // Box corners seen from the centre, as clockwise angles from the top.
    const float a = std::atan2(box.w, box.h);
    const float corners[4] = {a, kTau / 2 - a, kTau / 2 + a, kTau - a};
    // Counter-clockwise is the clockwise sweep mirrored about the vertical axis.
    auto place = [&](float angle) {
        // The uv is looked up after the mirroring, so the counter-clockwise fill uncovers the same
        // picture and does not flip it.
        Vec2 p = EdgePoint(box, angle);
        if (!clockwise) p.x = 2 * box.Center().x - p.x;
        return At(box, uv, p, color);
    };
    m.vertices.push_back(At(box, uv, box.Center(), color));
    m.vertices.push_back(place(0));
    // Each box corner the hand has passed needs its own vertex, or the fan would cut straight
    // across it. In a square, amount 0.25 ends at 90 degrees and adds only the 45 degree corner:
    // four vertices, two triangles. The angles must be ascending to keep the fan in order.
    for (float c : corners)
        if (c < end) m.vertices.push_back(place(c));
    m.vertices.push_back(place(end));
    for (int i = 1; i + 1 < int(m.vertices.size()); ++i) {
        m.indices.push_back(0);
        m.indices.push_back(i);
        m.indices.push_back(i + 1);
    }
    return m;
}

Mesh LinearFill(Rect box, Rect uv, float amount, FillOrigin origin, Color color) {
    Mesh m;
    amount = Clamp01(amount);
    if (amount <= 0 || box.w <= 0 || box.h <= 0) return m;
    Rect part = box;
    switch (origin) {
        case FillOrigin::Left: part.w = box.w * amount; break;
        // Right and Bottom also move the start so that the far edge stays put: a box at 0 with
        // width 200 and amount 0.25 gives x 150, width 50.
        case FillOrigin::Right: part.w = box.w * amount; part.x = box.x + box.w - part.w; break;
        case FillOrigin::Top: part.h = box.h * amount; break;
        case FillOrigin::Bottom: part.h = box.h * amount; part.y = box.y + box.h - part.h; break;
    }
    for (const Vec2& p : QuadCorners(part)) m.vertices.push_back(At(box, uv, p, color));
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

Mesh Polygon(const std::vector<Vec2>& points, const std::vector<Color>& colors) {
    Mesh m;
    if (points.size() < 3) return m;
    // With too few colours the last one is repeated, and with none the points are white. The uvs
    // stay at zero.
    for (size_t i = 0; i < points.size(); ++i)
        m.vertices.push_back({points[i], colors.empty() ? Color::White() : colors[std::min(i, colors.size() - 1)], {}});
    for (int i = 1; i + 1 < int(points.size()); ++i) {
        m.indices.push_back(0);
        m.indices.push_back(i);
        m.indices.push_back(i + 1);
    }
    return m;
}

namespace {
// The cuts of [start, start + length) at whole units, in texture units: start, each whole number inside, end.
bool Cuts(float start, float length, float (&at)[kMaxRepeats + 1], int& count) {
    // Written as a negated comparison so that a NaN length is refused along with zero and negative
    // ones.
    if (!(length > 0) || !std::isfinite(start) || !std::isfinite(length)) return false;
    const float end = start + length;
    const double first = std::floor(double(start)), last = std::ceil(double(end));
    // This difference is the number of pieces, and there is at most one more cut than pieces, so
    // the limit also keeps the writes below inside the array. Start 0.25 with length 2 touches
    // three units and gives the cuts 0.25, 1, 2 and 2.25.
    if (last - first > kMaxRepeats) return false;
    count = 0;
    at[count++] = start;
    for (double k = first + 1; k < end; ++k) at[count++] = float(k);
    at[count++] = end;
    return true;
}
}  // namespace

bool RepeatPieces(Rect rect, Rect uv, std::vector<RepeatPiece>& out) {
    float us[kMaxRepeats + 1], vs[kMaxRepeats + 1];
    int nu = 0, nv = 0;
    // Both axes are cut before anything is appended, so a refusal leaves `out` untouched.
    if (!Cuts(uv.x, uv.w, us, nu) || !Cuts(uv.y, uv.h, vs, nv)) return false;
    // Each cut maps to one local coordinate, shared by the pieces on both sides of it.
    float xs[kMaxRepeats + 1], ys[kMaxRepeats + 1];
    // The last cut takes the rectangle's edge directly, so rounding in the division cannot leave
    // the outer border short. With uv.x 0.5 and width 1 over a rectangle 100 wide at 0, cuts 0.5,
    // 1 and 1.5 land at 0, 50 and 100.
    for (int i = 0; i < nu; ++i) xs[i] = i == nu - 1 ? rect.x + rect.w : rect.x + (us[i] - uv.x) / uv.w * rect.w;
    for (int j = 0; j < nv; ++j) ys[j] = j == nv - 1 ? rect.y : rect.y + rect.h - (vs[j] - uv.y) / uv.h * rect.h;
    for (int j = 0; j + 1 < nv; ++j) {
        const float cellV = std::floor(vs[j]);
        for (int i = 0; i + 1 < nu; ++i) {
            const float cellU = std::floor(us[i]);
            // ys falls as j grows because v runs down while this rectangle is y up, so the next
            // cut is the piece's bottom.
            const Rect piece{xs[i], ys[j + 1], xs[i + 1] - xs[i], ys[j] - ys[j + 1]};
            // Subtracting the unit of the lower cut lets a piece end at exactly 1 instead of
            // wrapping to 0.
            out.push_back({piece, {us[i] - cellU, vs[j] - cellV, us[i + 1] - us[i], vs[j + 1] - vs[j]}});
        }
    }
    return true;
}

namespace {
using Poly = std::vector<Vertex>;

// The coordinate a cut runs along: 0 for u, 1 for v.
float Coord(const Vertex& v, int axis) { return axis == 0 ? v.uv.x : v.uv.y; }

// Orders two vertices the same way whichever edge they are met on.
bool Before(const Vertex& a, const Vertex& b) {
    if (a.uv.x != b.uv.x) return a.uv.x < b.uv.x;
    if (a.uv.y != b.uv.y) return a.uv.y < b.uv.y;
    if (a.position.x != b.position.x) return a.position.x < b.position.x;
    return a.position.y < b.position.y;
}

// Working from the ordered ends gives the same rounding whichever way round the edge is walked.
// The two coordinates must differ; Split ensures this by calling only when they lie strictly on
// opposite sides of the line.
Vertex CutPoint(const Vertex& a, const Vertex& b, int axis, float at) {
    const Vertex& p = Before(a, b) ? a : b;
    const Vertex& q = Before(a, b) ? b : a;
    const float t = (at - Coord(p, axis)) / (Coord(q, axis) - Coord(p, axis));
    Vertex v{p.position + (q.position - p.position) * t, Lerp(p.color, q.color, t), p.uv + (q.uv - p.uv) * t};
    (axis == 0 ? v.uv.x : v.uv.y) = at;  // exactly on the line
    return v;
}

// Splits a convex polygon by the line coord = at into the parts below and above it.
void Split(const Poly& in, int axis, float at, Poly& below, Poly& above) {
    // The input must not be one of the two outputs, as they are emptied before it is read.
    below.clear();
    above.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const Vertex& a = in[i];
        const Vertex& b = in[(i + 1) % in.size()];
        const float ca = Coord(a, axis), cb = Coord(b, axis);
        // A vertex exactly on the line goes to both parts, so no cut point is needed there. A part
        // that only touches the line ends up with fewer than three vertices, and Strips drops it.
        if (ca <= at) below.push_back(a);
        if (ca >= at) above.push_back(a);
        if ((ca < at && cb > at) || (ca > at && cb < at)) {
            const Vertex cut = CutPoint(a, b, axis, at);
            below.push_back(cut);
            above.push_back(cut);
        }
    }
}

// Cuts `poly` along every whole unit of an axis, handing each part to `take`.
template <class Take>
bool Strips(const Poly& poly, int axis, Take&& take) {
    float lo = Coord(poly[0], axis), hi = lo;
    for (const Vertex& v : poly) lo = std::min(lo, Coord(v, axis)), hi = std::max(hi, Coord(v, axis));
    // Bounds the number of passes below by refusing a polygon that spans more than kMaxRepeats
    // units.
    if (!std::isfinite(lo) || !std::isfinite(hi) || double(std::ceil(hi)) - double(std::floor(lo)) > kMaxRepeats) return false;
    Poly rest = poly, below, above;
    // Counts in double, where adding 1 still advances at values too large for a float to do so.
    for (double k = std::floor(double(lo)) + 1; k < hi; ++k) {
        Split(rest, axis, float(k), below, above);
        if (below.size() >= 3) take(below, float(k - 1));
        // The part above the line becomes the input for the next unit, and the old polygon becomes
        // spare storage for Split to empty.
        rest.swap(above);
    }
    // A last part ending on a whole number belongs to the unit below it. For coordinates from 0.5
    // to 2, the loop hands out unit 0 and the rest is unit 1, so its end maps to 1, not 0.
    if (rest.size() >= 3) take(rest, std::floor(hi) == hi ? hi - 1 : std::floor(hi));
    return true;
}
}  // namespace

bool RepeatMesh(std::span<const Vertex> vertices, std::span<const int> indices, Mesh& out) {
    if (indices.size() % 3 != 0) return false;
    // Checked for the whole list up front, so a bad index is found before anything is appended or
    // read.
    for (int i : indices)
        if (i < 0 || size_t(i) >= vertices.size()) return false;
    const size_t keptVertices = out.vertices.size(), keptIndices = out.indices.size();
    bool ok = true;
    for (size_t t = 0; ok && t + 2 < indices.size(); t += 3) {
        const Poly tri{vertices[size_t(indices[t])], vertices[size_t(indices[t + 1])], vertices[size_t(indices[t + 2])]};
        ok = Strips(tri, 0, [&](const Poly& strip, float cellU) {
            ok = ok && Strips(strip, 1, [&](const Poly& cell, float cellV) {
                // Indices count from what `out` already holds. Cells do not share vertices, since
                // a point on a cut needs uv 1 in one cell and 0 in the next.
                const int first = int(out.vertices.size());
                for (Vertex v : cell) {
                    v.uv = {v.uv.x - cellU, v.uv.y - cellV};
                    out.vertices.push_back(v);
                }
                // A fan from the first corner is enough because cutting a triangle with straight
                // lines leaves convex pieces.
                for (int k = 1; k + 1 < int(cell.size()); ++k) out.indices.insert(out.indices.end(), {first, first + k, first + k + 1});
            });
        });
    }
    if (!ok) {
        // Shrinking to the sizes on entry drops the pieces of earlier triangles and keeps what the
        // caller had there before.
        out.vertices.resize(keptVertices);
        out.indices.resize(keptIndices);
    }
    return ok;
}

}  // namespace engine::gfx
