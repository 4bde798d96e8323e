/*
 * Samples keyed timelines at a point in time and writes the results into a pose. Apply walks an
 * animation's timelines; each finds its place through KeyAt and blends or holds the key values,
 * and the result is combined with the setup pose for bones or written as it is for slots.
 * Properties without a timeline are left alone, so the caller fills the pose first.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/anim/SkeletonData.h"

namespace engine {
namespace {
// Index of the last key at or before `time`, or -1 when time is before the first key.
int KeyAt(const std::vector<Keyframe>& keys, float time) {
    // Finds the first key later than `time` and steps back one, so of several keys at the same
    // time the last counts: keys at 0, 1, 1, 2 and time 1 give 3 - 1 = 2.
    const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](float t, const Keyframe& k) { return t < k.Time; });
    return int(after - keys.begin()) - 1;
}
}  // namespace

std::array<float, 4> Timeline::SampleValue(float time) const {
    const int i = KeyAt(Keys, time);
    if (i < 0) return Keys.front().Value;
    const Keyframe& k = Keys[size_t(i)];
    if (size_t(i) + 1 >= Keys.size() || k.Stepped) return k.Value;
    const Keyframe& next = Keys[size_t(i) + 1];
    const float span = next.Time - k.Time;  // > 0: upper_bound skipped keys of equal time
    // Keys at 1 and 3 sampled at 1.5 give t = 0.5 / 2 = 0.25.
    const float t = (time - k.Time) / span;
    std::array<float, 4> v;
    for (size_t c = 0; c < v.size(); ++c) v[c] = Lerp(k.Value[c], next.Value[c], t);
    return v;
}

int Timeline::SampleAttachment(float time) const {
    const int i = KeyAt(Keys, time);
    // Before the first key i is -1, and the clamp holds key 0.
    return Keys[size_t(std::max(i, 0))].Attachment;
}

void Animation::Apply(const SkeletonData& data, float time, Pose& pose,
                      std::vector<unsigned>* boneMask, std::vector<unsigned>* slotMask) const {
    for (const Timeline& tl : Timelines) {
        const size_t target = size_t(tl.Target);
        if (tl.IsBoneTimeline()) {
            const BonePose& setup = data.Bones[target].Setup;
            BonePose& bone = pose.Bones[target];
            const std::array<float, 4> v = tl.SampleValue(time);
            switch (tl.Kind) {
                case TimelineKind::Rotate: bone.Rotation = setup.Rotation + v[0]; break;
                case TimelineKind::Translate: bone.X = setup.X + v[0]; bone.Y = setup.Y + v[1]; break;
                case TimelineKind::Scale: bone.ScaleX = setup.ScaleX * v[0]; bone.ScaleY = setup.ScaleY * v[1]; break;
                default: break;
            }
            if (boneMask) (*boneMask)[target] |= MaskBit(tl.Kind);
        } else {
            SlotPose& slot = pose.Slots[target];
            if (tl.Kind == TimelineKind::Color) {
                const std::array<float, 4> v = tl.SampleValue(time);
                slot.Color = {v[0], v[1], v[2], v[3]};
            } else {
                slot.Attachment = tl.SampleAttachment(time);
            }
            if (slotMask) (*slotMask)[target] |= MaskBit(tl.Kind);
        }
    }
}

}  // namespace engine
