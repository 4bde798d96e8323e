// Skeleton: one posed instance of a SkeletonData: the bones' local pose and
// world transforms, the slots' colours and attachments, the skin in use, and a
// colour over the whole figure.
//
// Skeleton space has y up and rotations in degrees, counter-clockwise. The
// skeleton's own placement (X, Y, ScaleX, ScaleY) is applied above the root
// bones; ScaleX = -1 mirrors the figure.
//
//   engine::Skeleton skeleton(data);
//   skeleton.SetSkin("blue");
//   state.Apply(skeleton);                 // AnimationState poses the bones and slots
//   skeleton.UpdateWorldTransform();
//   skeleton.BuildDrawList(list);
#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Affine2.h"
#include "engine/anim/DrawList.h"
#include "engine/anim/SkeletonData.h"

namespace engine {

class Skeleton {
public:
    struct Bone : BonePose {
        Affine2 World;       // bone space to skeleton-placement space, after UpdateWorldTransform
    };
    using Slot = SlotPose;

    // Placement of the whole figure, applied above the root bones.
    float X = 0, Y = 0, ScaleX = 1, ScaleY = 1;
    // Multiplies every slot's colour; alpha 0 hides the figure.
    engine::Color Color = engine::Color::White();

    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *data; }
    const std::shared_ptr<const SkeletonData>& DataPtr() const { return data; }

    std::span<Bone> Bones() { return bones; }
    std::span<const Bone> Bones() const { return bones; }
    std::span<Slot> Slots() { return slots; }
    std::span<const Slot> Slots() const { return slots; }
    Bone* FindBone(std::string_view name);   // null when absent; valid while the skeleton lives
    Slot* FindSlot(std::string_view name);

    void SetToSetupPose();                   // bones and slots
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();

    // Attachments are looked up in this skin first, then in the default skin.
    // An unknown name logs a warning and leaves the skin unchanged (returns false).
    bool SetSkin(std::string_view name);
    const Skin& CurrentSkin() const { return *skin; }
    // Skins worn over the current one (an outfit over a theme's clothes), the
    // first name on top: a slot looks in each of them, then in the current skin,
    // then in the default one. Unknown names log a warning and are left out;
    // an empty list takes every layer off.
    void SetSkinLayers(const std::vector<std::string>& names);
    const std::vector<const Skin*>& SkinLayers() const { return layers; }

    // Shows attachment `attachment` on slot `slot` (empty name hides the slot).
    // Unknown names log a warning and change nothing (returns false).
    bool SetAttachment(std::string_view slot, std::string_view attachment);
    // What a slot shows under the current skin, or null.
    const Attachment* AttachmentOf(int slot) const;

    // Recomputes every bone's World from the local poses, parents first.
    void UpdateWorldTransform();

    // Replaces `out` with the visible slots (an attachment and a colour alpha
    // above 0) in draw order, from the world transforms of the last update.
    void BuildDrawList(DrawList& out) const;

private:
    std::shared_ptr<const SkeletonData> data;
    const Attachment* Resolve(int slot, int name) const;

    const Skin* skin;
    std::vector<const Skin*> layers;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
};

}  // namespace engine
