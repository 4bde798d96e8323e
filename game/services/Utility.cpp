/*
 * Computes headings, launch forces and intersections from plain values, and counts or writes
 * files. Nothing is kept between calls, and cases without an answer give a zero value or false
 * instead of NaN or an exception. The vector angle is built on the heading function, and the 3D
 * segment test on the 3D line test.
 */
#include "game/services/Utility.h"

#include <cmath>
#include <filesystem>

#include "engine/core/DataFile.h"
#include "engine/ui/RigidBody.h"
#include "game/services/Constants.h"

namespace game {
namespace {
using engine::Vec2;
using engine::Vec3;

constexpr float kRadToDegFlipped = -57.29578f;  // -180 / pi in single precision
constexpr float kDegToRad = 0.017453292f;

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float SqrMagnitude(Vec3 v) { return Dot(v, v); }
}  // namespace

float Utility::GetAngleBetweenPos(Vec2 pos1, Vec2 pos2) {
    const float dx = pos2.x - pos1.x, dy = pos2.y - pos1.y;
    if (dx == 0 && dy == 0) return 0;  // no heading: 0 / 0 would give NaN
    const float a = std::atan(dx / dy) * kRadToDegFlipped;
    // atan covers only the upper half-plane, -90 to 90, so downward directions get half a turn
    // more: (1, -1) gives 45 + 180 = 225.
    return dy < 0 ? a + 180 : a;
}

float Utility::GetAngleOfVelocity(Vec2 v) {
    if (v.y > 0) return std::atan(v.x / v.y) * kRadToDegFlipped;
    if (v.y < 0) return std::atan(v.x / v.y) * kRadToDegFlipped + 180;
    // Unlike GetAngleBetweenPos, which gives -90 for a move to the right. A zero velocity ends
    // here too and gives 180.
    return v.x > 0 ? 0.0f : 180.0f;
}

float Utility::GetAngleBetweenVectors(Vec2 a, Vec2 b) {
    const float d = std::fabs(GetAngleBetweenPos({0, 0}, a) - GetAngleBetweenPos({0, 0}, b));
    // Headings run from -90 up to 270, so the plain difference can take the long way round: (1, 0)
    // is -90 and (1, -1) is 225, and 315 becomes 45.
    return d > 180 ? 360 - d : d;
}

Vec2 Utility::GetForceVector(Vec2 origin, Vec2 des) {
    const Vec2 d = des - origin;
    const float length = d.Length();
    return length > 0.00001f ? d * (1 / length) : Vec2{0, 0};
}

Vec2 Utility::GetForceVector(const engine::Object* origin, const engine::Object* des) {
    if (!origin || !des) return {0, 0};
    return GetForceVector(origin->WorldPosition().xy(), des->WorldPosition().xy());
}

Vec3 Utility::GetPhysicsForceToTarget(float mass, Vec3 startPos, Vec3 targetPos, float initialAngle) {
    if (targetPos.x == startPos.x) return {};
    const float angle = initialAngle * kDegToRad;
    const float g = engine::Gravity2D().Length();
    const float dx = targetPos.x - startPos.x, dz = targetPos.z - startPos.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    const float yOffset = startPos.y - targetPos.y;
    // How far the straight line at the launch angle passes above the target, which is the drop
    // gravity must make up. At zero or less no speed reaches the target.
    const float below = distance * std::tan(angle) + yOffset;
    if (!(below > 0)) return {};
    // Solves drop = g * distance^2 / (2 * speed^2 * cos^2) for speed. With g 10, 45 degrees,
    // distance 10 and equal heights, the drop is 10 and the speed 10.
    const float speed = (1 / std::cos(angle)) * std::sqrt(0.5f * g * distance * distance / below);
    const float up = speed * std::sin(angle), along = speed * std::cos(angle);
    // The launch (0, up, along) turned about the up axis by +-90 degrees: along the x axis toward the target.
    const Vec3 velocity = targetPos.x > startPos.x ? Vec3{along, up, 0} : Vec3{-along, up, 0};
    const Vec3 force = velocity * mass;
    if (!std::isfinite(force.x) || !std::isfinite(force.y)) return {};
    return force;
}

bool Utility::LineLineIntersection(Vec3& intersection, Vec3 linePoint1, Vec3 lineVec1, Vec3 linePoint2, Vec3 lineVec2) {
    const Vec3 between = linePoint2 - linePoint1;
    const Vec3 cross12 = Cross(lineVec1, lineVec2);
    const Vec3 crossB2 = Cross(between, lineVec2);
    const float planar = Dot(between, cross12);
    const float sqr = SqrMagnitude(cross12);
    // The lines must share a plane (triple product near 0) and not be parallel (cross product not
    // near 0), or the division below would have no meaning. Both limits are absolute, so the
    // length of the direction vectors counts.
    if (std::fabs(planar) < 0.0001f && sqr > 0.0001f) {
        const float s = Dot(crossB2, cross12) / sqr;
        intersection = linePoint1 + lineVec1 * s;
        return true;
    }
    intersection = {};
    return false;
}

bool Utility::AreLinesIntersecting(Vec3& intersection, Vec3 a1, Vec3 a2, Vec3 b1, Vec3 b2) {
    Vec3 at;
    if (!LineLineIntersection(at, a1, a2 - a1, b1, b2 - b1)) {
        intersection = {};
        return false;
    }
    intersection = at;
    const float l1 = SqrMagnitude(a2 - a1);
    // The point is known to lie on the line, so it is within the segment exactly when neither end
    // is farther away than the segment is long. Squares avoid the roots.
    if (SqrMagnitude(at - a1) > l1 || SqrMagnitude(at - a2) > l1) return false;
    const float l2 = SqrMagnitude(b2 - b1);
    if (SqrMagnitude(at - b1) > l2 || SqrMagnitude(at - b2) > l2) return false;
    return true;
}

bool Utility::AreLinesIntersecting(Vec2 l1_p1, Vec2 l1_p2, Vec2 l2_p1, Vec2 l2_p2, bool shouldIncludeEndPoints) {
    const float d = (l1_p2.x - l1_p1.x) * (l2_p2.y - l2_p1.y) - (l1_p2.y - l1_p1.y) * (l2_p2.x - l2_p1.x);
    if (d == 0) return false;
    // ua and ub are the fractions along each segment where the lines cross: (0,0)-(4,0) and
    // (1,-1)-(1,1) give d = 8, ua = 0.25 and ub = 0.5.
    const float ua = ((l1_p1.y - l2_p1.y) * (l2_p2.x - l2_p1.x) - (l1_p1.x - l2_p1.x) * (l2_p2.y - l2_p1.y)) / d;
    const float ub = ((l1_p2.x - l1_p1.x) * (l1_p1.y - l2_p1.y) - (l1_p2.y - l1_p1.y) * (l1_p1.x - l2_p1.x)) / d;
    const float e = Constants::EPSILON;
    if (shouldIncludeEndPoints) return e <= ua && ua <= 1 - e && e <= ub && ub <= 1 - e;
    return e < ua && ua < 1 - e && e < ub && ub < 1 - e;
}

int Utility::DirCount(const std::string& d, std::string_view fileExtension) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int count = 0;
    for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) {
        // An entry that cannot be examined is skipped; increment then sets ec anew, so only a
        // failing step through the folder ends the count early.
        if (!it->is_regular_file(ec)) continue;
        if (it->path().extension().string().find(fileExtension) != std::string::npos) ++count;
    }
    return count;
}

bool Utility::SaveFileToLocal(std::span<const uint8_t> Data, std::string_view Name) const {
    return engine::WriteDataFile(Name, Data);
}

}  // namespace game
