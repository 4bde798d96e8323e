// Utility: small stateless helpers any part of the game may use: plane
// geometry (headings, unit directions, segment and line intersections, a
// ballistic launch force), random enumeration members, counting the files of
// a folder, plain records to bytes and back, and writing a file into the
// game's data folder. Angles are degrees; a heading of 0 points up (+y) and
// grows counter-clockwise.
//
//   float heading = game::Utility::GetAngleBetweenPos({0, 0}, {-1, 0});   // 90
//   auto kind = game::Utility::GetRandomEnum<game::HapticType>();
//   auto bytes = game::Utility::ObjectToByteArray(&stats);
//   game::Utility().SaveFileToLocal(bytes, "stats.bin");   // inside the data folder only
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ByteRecord.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "game/services/EnumMembers.h"

namespace game {

class Utility {
public:
    // Heading from pos1 to pos2: up 0, left 90, right -90, down 180; 0 for two equal points.
    static float GetAngleBetweenPos(engine::Vec2 pos1, engine::Vec2 pos2);
    // Heading of a velocity; a horizontal one is 0 to the right and 180 to the left.
    static float GetAngleOfVelocity(engine::Vec2 v);
    // Angle between two directions, 0 ... 180.
    static float GetAngleBetweenVectors(engine::Vec2 a, engine::Vec2 b);
    // Unit direction from origin to des; (0, 0) when they are (nearly) equal.
    static engine::Vec2 GetForceVector(engine::Vec2 origin, engine::Vec2 des);
    // The same from the world x and y of two objects; (0, 0) when either is missing.
    static engine::Vec2 GetForceVector(const engine::Object* origin, const engine::Object* des);
    // The force that, applied once to a body of `mass`, throws it from startPos to targetPos at
    // initialAngle degrees above the horizontal under the 2D physics gravity. (0, 0, 0) where no
    // such throw exists: start and target at the same x, or a target too high for the angle.
    static engine::Vec3 GetPhysicsForceToTarget(float mass, engine::Vec3 startPos, engine::Vec3 targetPos, float initialAngle);
    // 3D segments a1-a2 and b1-b2 meet; `intersection` is where their lines meet, (0, 0, 0) when they do not.
    static bool AreLinesIntersecting(engine::Vec3& intersection, engine::Vec3 a1, engine::Vec3 a2, engine::Vec3 b1, engine::Vec3 b2);
    // 3D lines (a point and a direction each) meet in one point.
    static bool LineLineIntersection(engine::Vec3& intersection, engine::Vec3 linePoint1, engine::Vec3 lineVec1,
                                     engine::Vec3 linePoint2, engine::Vec3 lineVec2);
    // 2D segments cross; crossings closer than Constants::EPSILON to an end point do not count.
    static bool AreLinesIntersecting(engine::Vec2 l1_p1, engine::Vec2 l1_p2, engine::Vec2 l2_p1, engine::Vec2 l2_p2,
                                     bool shouldIncludeEndPoints = true);

    // A uniformly random member of T among those at positions [from, to) of its members in value
    // order (to = -1: up to the last); with exceptValues, drawn again until it is none of them. A
    // range that holds no member is narrowed to hold one; a range whose members are all excepted
    // gives the first draw (drawing again could never end).
    template <ListedEnum T>
    static T GetRandomEnum(int from = 0, int to = -1, const std::vector<T>* exceptValues = nullptr);
    template <ListedEnum T>
    static int GetEnumLength() { return int(EnumMembers<T>::Values.size()); }

    // Files directly inside folder d whose extension (".png") contains fileExtension; 0 for a missing folder.
    static int DirCount(const std::string& d, std::string_view fileExtension = "");

    // A plain record as bytes (engine/core/ByteRecord.h); none (empty) for none.
    template <class T>
    static std::vector<uint8_t> ObjectToByteArray(const T* obj) { return obj ? engine::RecordToBytes(*obj) : std::vector<uint8_t>{}; }
    // The record back; none for empty bytes, and none with a logged error for bytes that are damaged
    // or hold something else.
    template <class T>
    static std::optional<T> ByteArrayToObject(std::span<const uint8_t> arrBytes);

    // Writes Data to <data folder>/Name (engine/core/DataFile.h): a name that would leave the
    // folder is refused with a logged error and nothing is written.
    bool SaveFileToLocal(std::span<const uint8_t> Data, std::string_view Name) const;
    static void DoSavePrefab(const engine::Object* transform, const std::string& savePath, bool enableReplace = false) {
        (void)transform, (void)savePath, (void)enableReplace;
    }
};

template <ListedEnum T>
T Utility::GetRandomEnum(int from, int to, const std::vector<T>* exceptValues) {
    const auto& values = EnumMembers<T>::Values;
    const int count = int(values.size());
    int upper = to == -1 ? count : to;
    from = std::clamp(from, 0, count - 1);
    upper = std::clamp(upper, from + 1, count);
    auto draw = [&] { return values[size_t(engine::Rand().Range(from, upper))]; };
    T pick = draw();
    if (!exceptValues) return pick;
    auto excepted = [&](T v) { return std::find(exceptValues->begin(), exceptValues->end(), v) != exceptValues->end(); };
    bool any = false;
    for (int i = from; i < upper; ++i) any = any || !excepted(values[size_t(i)]);
    if (!any) return pick;
    do pick = draw();
    while (excepted(pick));
    return pick;
}

template <class T>
std::optional<T> Utility::ByteArrayToObject(std::span<const uint8_t> arrBytes) {
    if (arrBytes.empty()) return std::nullopt;
    std::string why;
    std::optional<T> out = engine::RecordFromBytes<T>(arrBytes, &why);
    if (!out) engine::Log::Error("ByteArrayToObject: " + why);
    return out;
}

}  // namespace game
