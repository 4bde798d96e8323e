// Animation: keyed timelines that pose a skeleton at a point in time.
//
// Bone timelines are relative to the setup pose (rotation and translation are
// added to it, scale multiplies it), so one animation fits every skin and every
// skeleton of the same data. Slot timelines are absolute (colour, attachment).
// Values between keys are interpolated linearly, unless the earlier key is
// stepped (then it holds until the next key); attachment keys always step.
// Before the first key a timeline holds the first key, after the last the last.
//
//   const engine::Animation* a = data->FindAnimation("Idle");
//   a->Apply(*data, 0.25f, pose);   // writes only what the animation keys
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class SkeletonData;

// The animatable part of a bone (local to its parent) and of a slot.
struct BonePose {
    float X = 0, Y = 0, Rotation = 0, ScaleX = 1, ScaleY = 1;
};

struct SlotPose {
    engine::Color Color;
    int Attachment = -1;  // attachment name id (SkeletonData::AttachmentNames), -1 = none
};

struct Pose {
    std::vector<BonePose> Bones;
    std::vector<SlotPose> Slots;
};

enum class TimelineKind { Rotate, Translate, Scale, Color, Attachment };

// Which properties a pose write touched; one bit per timeline kind.
constexpr unsigned MaskBit(TimelineKind kind) { return 1u << unsigned(kind); }

struct Keyframe {
    float Time = 0;
    std::array<float, 4> Value{};  // rotate: [0]; translate, scale: [0],[1]; colour: r,g,b,a
    int Attachment = -1;           // attachment timelines only
    bool Stepped = false;          // hold this key's value until the next key
};

struct Timeline {
    TimelineKind Kind = TimelineKind::Rotate;
    int Target = 0;                // bone index for bone timelines, slot index for slot timelines
    std::vector<Keyframe> Keys;    // sorted by time, never empty

    bool IsBoneTimeline() const { return Kind <= TimelineKind::Scale; }
    std::array<float, 4> SampleValue(float time) const;
    int SampleAttachment(float time) const;
};

class Animation {
public:
    std::string Name;
    float Duration = 0;            // time of the last key of any timeline
    std::vector<Timeline> Timelines;

    // Writes the absolute value of every keyed property at `time` into `pose`
    // (which must be sized for `data`), and ORs the touched kinds into the masks.
    void Apply(const SkeletonData& data, float time, Pose& pose,
               std::vector<unsigned>* boneMask = nullptr, std::vector<unsigned>* slotMask = nullptr) const;
};

}  // namespace engine
