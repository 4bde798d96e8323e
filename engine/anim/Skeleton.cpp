/*
 * Holds the changeable pose of one figure beside a shared, read-only description of it. Its bone
 * and slot arrays run parallel to the lists in the data, so one index serves both sides. Work
 * flows one way: local poses and attachment ids are written, UpdateWorldTransform turns the poses
 * into matrices, and BuildDrawList reads those matrices to emit vertices. Slots store attachment
 * name ids, which are looked up through the skins at each use, so a skin change shows at once
 * without touching the slots.
 */
#include "engine/anim/Skeleton.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {
engine::Color Multiply(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

std::shared_ptr<const SkeletonData> OrEmpty(std::shared_ptr<const SkeletonData> data) {
    if (data) return data;
    Log::Error("Skeleton: no skeleton data given; using an empty skeleton");
    return SkeletonData::Empty();
}
}  // namespace

// Members initialise in the order the header declares them, data first. The skin pointer and both
// array sizes read data, so it must stay declared above them.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> d)
    : data(OrEmpty(std::move(d))), skin(&data->DefaultSkin()),
      bones(data->Bones.size()), slots(data->Slots.size()) {
    SetToSetupPose();
    UpdateWorldTransform();
}

Skeleton::Bone* Skeleton::FindBone(std::string_view name) {
    const int i = data->FindBone(name);
    return i < 0 ? nullptr : &bones[size_t(i)];
}

Skeleton::Slot* Skeleton::FindSlot(std::string_view name) {
    const int i = data->FindSlot(name);
    return i < 0 ? nullptr : &slots[size_t(i)];
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    // The cast assigns only the BonePose part, so World keeps its old matrix until
    // UpdateWorldTransform runs.
    for (size_t i = 0; i < bones.size(); ++i) static_cast<BonePose&>(bones[i]) = data->Bones[i].Setup;
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots.size(); ++i) slots[i] = data->Slots[i].Setup;
}

bool Skeleton::SetSkin(std::string_view name) {
    const Skin* found = data->FindSkin(name);
    if (!found) {
        Log::Warning(data->Source + ": no skin '" + std::string(name) + "'; keeping skin '" + skin->Name + "'");
        return false;
    }
    // The pointer leads into data, which this object keeps alive. Slots keep their name ids, so an
    // id the new skins lack shows nothing until a skin that has it returns.
    skin = found;
    return true;
}

void Skeleton::SetSkinLayers(const std::vector<std::string>& names) {
    layers.clear();
    for (const std::string& name : names) {
        if (const Skin* found = data->FindSkin(name)) layers.push_back(found);
        else Log::Warning(data->Source + ": no skin '" + name + "' to wear over '" + skin->Name + "'");
    }
}

const Attachment* Skeleton::Resolve(int slot, int name) const {
    // A negative id means the slot is hidden, or that a name lookup failed.
    if (name < 0) return nullptr;
    for (const Skin* layer : layers)
        if (const Attachment* a = layer->Find(slot, name)) return a;
    return data->ResolveAttachment(skin, slot, name);
}

bool Skeleton::SetAttachment(std::string_view slotName, std::string_view attachment) {
    const int slot = data->FindSlot(slotName);
    if (slot < 0) {
        Log::Warning(data->Source + ": no slot '" + std::string(slotName) + "'");
        return false;
    }
    if (attachment.empty()) {
        slots[size_t(slot)].Attachment = -1;
        return true;
    }
    const int name = data->FindAttachmentName(attachment);
    // An unknown name gives -1, which Resolve turns into null, so this one test covers both a name
    // that exists nowhere and one this slot lacks in the skins now worn.
    if (!Resolve(slot, name)) {
        Log::Warning(data->Source + ": slot '" + std::string(slotName) + "' has no attachment '" +
                     std::string(attachment) + "' in skin '" + skin->Name + "'");
        return false;
    }
    slots[size_t(slot)].Attachment = name;
    return true;
}

const Attachment* Skeleton::AttachmentOf(int slot) const {
    if (slot < 0 || size_t(slot) >= slots.size()) return nullptr;
    return Resolve(slot, slots[size_t(slot)].Attachment);
}

void Skeleton::UpdateWorldTransform() {
    const Affine2 placement = Affine2::FromParts({X, Y}, 0, {ScaleX, ScaleY});
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone& b = bones[i];
        const Affine2 local = Affine2::FromParts({b.X, b.Y}, b.Rotation, {b.ScaleX, b.ScaleY});
        const int parent = data->Bones[i].Parent;
        // Parents have lower indices, so the parent's World is already fresh here. Only roots take
        // the placement; children inherit it through the chain.
        b.World = (parent < 0 ? placement : bones[size_t(parent)].World) * local;
    }
}

void Skeleton::BuildDrawList(DrawList& out) const {
    out.Clear();
    for (size_t i = 0; i < slots.size(); ++i) {
        const Attachment* a = AttachmentOf(int(i));
        if (!a) continue;
        const engine::Color color = Multiply(Multiply(Color, slots[i].Color), a->Color);
        // Written as a negation so that a NaN alpha is skipped too.
        if (!(color.a > 0)) continue;
        const Affine2& world = bones[size_t(data->Slots[i].Bone)].World;

        DrawItem item;
        item.Kind = a->Kind;
        item.Slot = int(i);
        item.Color = color;
        // Must be read before this item's vertices are appended. After a 4-corner sprite at 0, the
        // next item starts at 4, and its triangle index 2 means vertex 6.
        item.FirstVertex = uint32_t(out.Vertices.size());
        item.VertexCount = uint32_t(a->Vertices.size());
        item.Triangles = a->Triangles;
        if (a->Kind == AttachmentKind::Sprite) {
            item.SpritePath = a->SpritePath;
            item.Width = a->Width;
            item.Height = a->Height;
        }
        for (const Vec2 v : a->Vertices) out.Vertices.push_back(world.Apply(v));
        out.Items.push_back(item);
    }
}

}  // namespace engine
