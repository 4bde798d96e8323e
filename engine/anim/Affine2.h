// Affine2: a 2D affine transform (2x2 linear part plus a translation).
//
// Bones chain these from the root down; a point p maps to
// (A*p.x + B*p.y + X, C*p.x + D*p.y + Y).
//
//   engine::Affine2 world = parent * Affine2::FromParts({10, 0}, 90, {2, 2});
//   engine::Vec2 p = world.Apply({1, 0});
#pragma once
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

struct Affine2 {
    float A = 1, B = 0, C = 0, D = 1;  // linear part, column vectors (A,C) and (B,D)
    float X = 0, Y = 0;                // translation

    // Translate * Rotate(degrees, counter-clockwise) * Scale.
    static Affine2 FromParts(Vec2 position, float rotationDeg, Vec2 scale) {
        const float rad = rotationDeg * kDegToRad;
        const float cs = std::cos(rad), sn = std::sin(rad);
        return {cs * scale.x, -sn * scale.y, sn * scale.x, cs * scale.y, position.x, position.y};
    }

    Vec2 Apply(Vec2 p) const { return {A * p.x + B * p.y + X, C * p.x + D * p.y + Y}; }
    Vec2 ApplyLinear(Vec2 v) const { return {A * v.x + B * v.y, C * v.x + D * v.y}; }

    // (this * o) applies o first, then this.
    Affine2 operator*(const Affine2& o) const {
        return {A * o.A + B * o.C, A * o.B + B * o.D,
                C * o.A + D * o.C, C * o.B + D * o.D,
                A * o.X + B * o.Y + X, C * o.X + D * o.Y + Y};
    }

    // World rotation of the transform's x axis, in degrees.
    float RotationDeg() const { return std::atan2(C, A) / kDegToRad; }
};

}  // namespace engine
