/*
 * Answers lookups by name or id over the loaded lists, returning -1 or null when nothing matches.
 * Names are resolved to indices once, and attachments are then found by slot index and name id, in
 * a given skin first and the default skin second.
 */
#include "engine/anim/SkeletonData.h"

namespace engine {
namespace {
// Lists are short (tens of entries), so a linear search beats a map here.
template <typename T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Name == name) return int(i);
    return -1;
}
}  // namespace

const Attachment* Skin::Find(int slot, int name) const {
    // A skin may have no slot rows at all, as in Empty(), so the index is checked against this
    // skin's own list.
    if (slot < 0 || size_t(slot) >= Slots.size()) return nullptr;
    for (const Entry& e : Slots[size_t(slot)])
        if (e.Name == name) return &e.Attachment;
    return nullptr;
}

std::shared_ptr<const SkeletonData> SkeletonData::Empty() {
    static const std::shared_ptr<const SkeletonData> empty = [] {
        auto d = std::make_shared<SkeletonData>();
        d->Source = "(empty skeleton)";
        // DefaultSkin() takes the front of Skins, so even an empty skeleton needs this entry.
        d->Skins.push_back(Skin{"default", {}});
        return d;
    }();
    return empty;
}

int SkeletonData::FindBone(std::string_view name) const { return IndexByName(Bones, name); }
int SkeletonData::FindSlot(std::string_view name) const { return IndexByName(Slots, name); }

int SkeletonData::FindAttachmentName(std::string_view name) const {
    for (size_t i = 0; i < AttachmentNames.size(); ++i)
        if (AttachmentNames[i] == name) return int(i);
    return -1;
}

const Skin* SkeletonData::FindSkin(std::string_view name) const {
    const int i = IndexByName(Skins, name);
    return i < 0 ? nullptr : &Skins[size_t(i)];
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    const int i = IndexByName(Animations, name);
    return i < 0 ? nullptr : &Animations[size_t(i)];
}

const Attachment* SkeletonData::ResolveAttachment(const Skin* skin, int slot, int name) const {
    if (name < 0) return nullptr;
    // A null skin is allowed and goes straight to the default one.
    if (skin) {
        if (const Attachment* a = skin->Find(slot, name)) return a;
    }
    return DefaultSkin().Find(slot, name);
}

}  // namespace engine
