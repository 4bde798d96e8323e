// SkeletonData: the immutable, shareable description of a skeleton: bones,
// slots (draw order), skins of attachments, and animations.
//
// Loaded once from JSON (see SkeletonLoader.h and docs/content.md, "Skeletons")
// and shared by every Skeleton and AnimationState that uses it.
//
//   std::shared_ptr<const engine::SkeletonData> data = engine::LoadSkeletonData(path);
//   int head = data->FindBone("head");
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Math.h"

namespace engine {

struct BoneData {
    std::string Name;
    int Parent = -1;  // index into SkeletonData::Bones; always lower than the bone's own index
    BonePose Setup;
};

struct SlotData {
    std::string Name;
    int Bone = 0;
    SlotPose Setup;
};

enum class AttachmentKind { Sprite, Polygon };

struct Attachment {
    std::string Name;
    AttachmentKind Kind = AttachmentKind::Polygon;
    engine::Color Color;             // polygon fill, or sprite tint
    std::string SpritePath;          // sprites only, as written in the file (content relative)
    float Width = 0, Height = 0;     // sprites only: size in bone units, for rasterising
    // Bone-space points: the polygon outline, or the sprite's corners in the order
    // top-left, top-right, bottom-right, bottom-left of the image (texture u,v =
    // (0,0), (1,0), (1,1), (0,1)).
    std::vector<Vec2> Vertices;
    std::vector<uint16_t> Triangles; // indices into Vertices, three per triangle
};

struct Skin {
    struct Entry {
        int Name = -1;  // attachment name id
        engine::Attachment Attachment;
    };
    std::string Name;
    std::vector<std::vector<Entry>> Slots;  // per slot index

    const engine::Attachment* Find(int slot, int name) const;
};

class SkeletonData {
public:
    std::string Source;                    // file name (or label) it was loaded from
    std::vector<BoneData> Bones;           // parents before children
    std::vector<SlotData> Slots;           // draw order: first is drawn first (backmost)
    std::vector<Skin> Skins;               // Skins[0] is always "default"
    std::vector<Animation> Animations;
    std::vector<std::string> AttachmentNames;  // every attachment name, indexed by name id

    // A skeleton with nothing in it, the safe stand-in when data is missing.
    static std::shared_ptr<const SkeletonData> Empty();

    int FindBone(std::string_view name) const;      // -1 when absent
    int FindSlot(std::string_view name) const;      // -1 when absent
    int FindAttachmentName(std::string_view name) const;  // -1 when absent
    const Skin* FindSkin(std::string_view name) const;
    const Skin& DefaultSkin() const { return Skins.front(); }
    const Animation* FindAnimation(std::string_view name) const;
    // The attachment `name` of `slot` in `skin`, else in the default skin, else null.
    const Attachment* ResolveAttachment(const Skin* skin, int slot, int name) const;
};

}  // namespace engine
