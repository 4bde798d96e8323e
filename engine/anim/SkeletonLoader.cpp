/*
 * Turns skeleton JSON into a checked SkeletonData, or logs one error and returns null. Text from a
 * file or from the caller goes through a nesting check, then the JSON library, then Parser, which
 * fills bones, slots, skins, slot setup attachments and animations in that order. Each stage
 * resolves names against lists the earlier stages filled, so the order can't be changed freely.
 * Parser methods return false on failure and leave the message in one shared error string, which
 * also tells a missing optional member from a malformed one. Partly filled data is dropped on
 * failure.
 */
#include "engine/anim/SkeletonLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include <nlohmann/json.hpp>  // the skeleton file format is JSON

#include "engine/anim/Affine2.h"
#include "engine/anim/Triangulate.h"
#include "engine/core/JsonRecord.h"  // JsonDepthProblem
#include "engine/core/Log.h"

namespace engine {
namespace {
using Json = nlohmann::json;

// 16 shifted left by 20 is 16777216 bytes. The limit is applied when reading from a path, not to
// text passed in directly.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;  // far above any hand-made skeleton
// The limit also keeps each vertex index, at most 255, well within the uint16_t used for
// triangles.
constexpr size_t kMaxPolygonVertices = 256;          // ear clipping is cubic at worst

std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

// Walks the JSON document into a SkeletonData. The first error stops the load;
// its text is kept in `error` (without the file name, added by the caller).
class Parser {
public:
    // Keeps a reference to the label, so the string passed in must outlive the parser.
    explicit Parser(const std::string& source) : source(source) {}

    std::shared_ptr<SkeletonData> Parse(const Json& root) {
        auto data = std::make_shared<SkeletonData>();
        data->Source = source;
        // Fail returns a bool, so the comma operator records the message and then yields the null
        // pointer this method returns.
        if (!root.is_object()) return Fail("the top level must be a JSON object"), nullptr;
        Keys(root, {"bones", "slots", "skins", "animations"}, "the top level");
        // The && and || chain stops at the first stage that fails. Skins needs the slot count, and
        // setup attachments and animations need the skins, to confirm that an attachment exists
        // for a slot.
        if (!Bones(root, *data) || !Slots(root, *data) || !Skins(root, *data) || !SlotSetupAttachments(root, *data) ||
            !Animations(root, *data))
            return nullptr;
        return data;
    }

    std::string error;

private:
    const std::string& source;

    bool Fail(const std::string& message) {
        // The first message wins, so a later failure while unwinding can't hide the cause. The
        // constant false lets callers write "return Fail(...)".
        if (error.empty()) error = message;
        return false;
    }

    // Unknown keys are most likely typos; they do not stop the load.
    void Keys(const Json& obj, std::initializer_list<const char*> allowed, const std::string& where) {
        // The caller must have checked that obj is an object, because it.key() throws on an array
        // iterator.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
                Log::Warning(source + ": " + where + ": unknown key " + Quote(it.key()) + " ignored");
        }
    }

    // A missing optional key succeeds and leaves out untouched, so the caller's initial value acts
    // as the default. Present but wrong values are errors even when the key is optional.
    bool Number(const Json& obj, const char* key, float& out, const std::string& where, bool required = false) {
        const auto it = obj.find(key);
        if (it == obj.end()) return required ? Fail(where + ": missing " + Quote(key)) : true;
        if (!it->is_number()) return Fail(where + ": " + Quote(key) + " must be a number");
        const float v = it->get<float>();
        // Checked after the conversion, because a value such as 1e300 is finite as a double but
        // becomes infinite as a float.
        if (!std::isfinite(v)) return Fail(where + ": " + Quote(key) + " is out of range");
        out = v;
        return true;
    }

    bool Text(const Json& obj, const char* key, std::string& out, const std::string& where, bool required) {
        const auto it = obj.find(key);
        if (it == obj.end()) return required ? Fail(where + ": missing " + Quote(key)) : true;
        // Since empty text is refused, an out string that is still empty after an optional read
        // can only mean that the key was absent. Bones relies on this for "parent".
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            return Fail(where + ": " + Quote(key) + " must be a non-empty text");
        out = it->get<std::string>();
        return true;
    }

    // "RRGGBB" or "RRGGBBAA", hex digits, an optional leading '#'.
    bool ColorValue(const Json& obj, const char* key, engine::Color& out, const std::string& where) {
        // An absent key counts as success and keeps the colour already in out. A caller that
        // requires a colour has to test for the key itself, as SlotTimeline does.
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        // Anything but a string becomes empty text. That passes the hex test, as all_of is true
        // for an empty range, and is then refused by the length test.
        std::string s = it->is_string() ? it->get<std::string>() : std::string();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        const bool hex = std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!hex || (s.size() != 6 && s.size() != 8))
            return Fail(where + ": " + Quote(key) + " must be a colour \"RRGGBB\" or \"RRGGBBAA\", not " + it->dump());
        if (s.size() == 6) s += "ff";
        float c[4];
        // Reads two digits per channel. "#ff8000" loses its '#', gains "ff" for alpha, and becomes
        // 255, 128, 0, 255, which is about 1, 0.5, 0, 1 after the division.
        for (int i = 0; i < 4; ++i) c[i] = float(std::stoul(s.substr(size_t(i) * 2, 2), nullptr, 16)) / 255.0f;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

    // Null means either that the key is absent, which sets no error, or that it has the wrong
    // type, which does. Callers must therefore look at error before treating null as "not given".
    const Json* Member(const Json& obj, const char* key, Json::value_t type, const std::string& where) {
        const auto it = obj.find(key);
        if (it == obj.end()) return nullptr;
        if (it->type() != type) {
            Fail(where + ": " + Quote(key) + " must be " + (type == Json::value_t::array ? "an array" : "an object"));
            return nullptr;
        }
        return &*it;
    }

    bool Bones(const Json& root, SkeletonData& data) {
        const Json* bones = Member(root, "bones", Json::value_t::array, "the top level");
        if (!error.empty()) return false;
        // Bones are the one required section: an absent list and an empty one both fail, while the
        // other sections may be left out.
        if (!bones || bones->empty()) return Fail("the skeleton has no bones (\"bones\": [ { \"name\": \"root\" } ])");
        for (size_t i = 0; i < bones->size(); ++i) {
            const Json& b = (*bones)[i];
            std::string where = "bone " + std::to_string(i);
            if (!b.is_object()) return Fail(where + ": must be an object");
            BoneData bone;
            if (!Text(b, "name", bone.Name, where, true)) return false;
            where = "bone " + Quote(bone.Name);
            if (data.FindBone(bone.Name) >= 0) return Fail(where + ": defined twice");
            Keys(b, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"}, where);
            std::string parent;
            if (!Text(b, "parent", parent, where, false)) return false;
            if (!parent.empty()) {
                // Only bones already added can be found, so the parent index is always lower than
                // this bone's own. That gives the parents-first order that UpdateWorldTransform
                // depends on, and it rules out cycles.
                bone.Parent = data.FindBone(parent);
                if (bone.Parent < 0) {
                    // Looks further down the list only to pick the clearer message. A bone naming
                    // itself as parent is reported as "does not exist", because the search starts
                    // after it. The value() test comes first since reading a missing key with []
                    // on a const object is not allowed.
                    const bool later = std::any_of(bones->begin() + std::ptrdiff_t(i) + 1, bones->end(), [&](const Json& o) {
                        return o.is_object() && o.value("name", Json()).is_string() && o["name"] == parent;
                    });
                    return Fail(where + ": parent bone " + Quote(parent) +
                                (later ? " must be listed before its children" : " does not exist"));
                }
            }
            // Fields missing from the file keep the defaults BonePose gives them.
            BonePose& s = bone.Setup;
            if (!Number(b, "x", s.X, where) || !Number(b, "y", s.Y, where) || !Number(b, "rotation", s.Rotation, where) ||
                !Number(b, "scaleX", s.ScaleX, where) || !Number(b, "scaleY", s.ScaleY, where))
                return false;
            data.Bones.push_back(std::move(bone));
        }
        return true;
    }

    bool Slots(const Json& root, SkeletonData& data) {
        const Json* slots = Member(root, "slots", Json::value_t::array, "the top level");
        if (!error.empty()) return false;
        if (!slots) return true;
        for (size_t i = 0; i < slots->size(); ++i) {
            const Json& s = (*slots)[i];
            std::string where = "slot " + std::to_string(i);
            if (!s.is_object()) return Fail(where + ": must be an object");
            SlotData slot;
            if (!Text(s, "name", slot.Name, where, true)) return false;
            where = "slot " + Quote(slot.Name);
            if (data.FindSlot(slot.Name) >= 0) return Fail(where + ": defined twice");
            // "attachment" is accepted here but not read yet, as no skin is loaded at this point.
            // SlotSetupAttachments handles it later.
            Keys(s, {"name", "bone", "color", "attachment"}, where);
            std::string bone;
            if (!Text(s, "bone", bone, where, true)) return false;
            slot.Bone = data.FindBone(bone);
            if (slot.Bone < 0) return Fail(where + ": unknown bone " + Quote(bone));
            if (!ColorValue(s, "color", slot.Setup.Color, where)) return false;
            data.Slots.push_back(std::move(slot));
        }
        return true;
    }

    // An id is the name's position in AttachmentNames and is shared by all skins. When "hat"
    // appears in two skins both entries get the same id, so a slot holding that id shows the other
    // hat when the skin changes.
    int NameId(SkeletonData& data, const std::string& name) {
        const int id = data.FindAttachmentName(name);
        if (id >= 0) return id;
        data.AttachmentNames.push_back(name);
        return int(data.AttachmentNames.size()) - 1;
    }

    bool Skins(const Json& root, SkeletonData& data) {
        // Added before reading the file so that it is at index 0 whatever the file holds. The JSON
        // library iterates objects in key order, so a skin called "blue" would otherwise come
        // ahead of "default". Each skin gets one row per slot, which keeps the slot indexing below
        // in range.
        data.Skins.push_back(Skin{"default", std::vector<std::vector<Skin::Entry>>(data.Slots.size())});
        const Json* skins = Member(root, "skins", Json::value_t::object, "the top level");
        if (!error.empty()) return false;
        if (!skins) return true;
        for (auto sk = skins->begin(); sk != skins->end(); ++sk) {
            const std::string where = "skin " + Quote(sk.key());
            if (sk.key().empty()) return Fail("a skin needs a name");
            if (!sk->is_object()) return Fail(where + ": must be an object of slots");
            if (sk.key() != "default")
                data.Skins.push_back(Skin{sk.key(), std::vector<std::vector<Skin::Entry>>(data.Slots.size())});
            // Taken after the push_back above, which may move the whole vector and would leave an
            // earlier reference dangling.
            Skin& skin = sk.key() == "default" ? data.Skins.front() : data.Skins.back();
            for (auto sl = sk->begin(); sl != sk->end(); ++sl) {
                const int slot = data.FindSlot(sl.key());
                if (slot < 0) return Fail(where + ": unknown slot " + Quote(sl.key()));
                if (!sl->is_object()) return Fail(where + ", slot " + Quote(sl.key()) + ": must be an object of attachments");
                for (auto at = sl->begin(); at != sl->end(); ++at) {
                    const std::string whereAt = where + ", slot " + Quote(sl.key()) + ", attachment " + Quote(at.key());
                    if (at.key().empty()) return Fail(where + ", slot " + Quote(sl.key()) + ": an attachment needs a name");
                    Skin::Entry entry;
                    // Ids are handed out in the order names are first met here, so they depend on
                    // the file's content and shouldn't be stored outside the loaded data.
                    entry.Name = NameId(data, at.key());
                    entry.Attachment.Name = at.key();
                    if (!AttachmentValue(*at, entry.Attachment, whereAt)) return false;
                    skin.Slots[size_t(slot)].push_back(std::move(entry));
                }
            }
        }
        return true;
    }

    bool AttachmentValue(const Json& a, Attachment& out, const std::string& where) {
        if (!a.is_object()) return Fail(where + ": must be an object");
        std::string type;
        if (!Text(a, "type", type, where, true)) return false;
        if (!ColorValue(a, "color", out.Color, where)) return false;
        if (type == "polygon") {
            out.Kind = AttachmentKind::Polygon;
            Keys(a, {"type", "color", "vertices"}, where);
            const Json* v = Member(a, "vertices", Json::value_t::array, where);
            if (!error.empty()) return false;
            // A missing "vertices" arrives as null and gets the same message as a list that is too
            // short.
            if (!v || v->size() < 3) return Fail(where + ": a polygon needs \"vertices\": at least 3 [x, y] points");
            if (v->size() > kMaxPolygonVertices)
                return Fail(where + ": more than " + std::to_string(kMaxPolygonVertices) + " vertices");
            for (const Json& p : *v) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                    return Fail(where + ": each vertex must be [x, y], not " + p.dump());
                const Vec2 point{p[0].get<float>(), p[1].get<float>()};
                if (!std::isfinite(point.x) || !std::isfinite(point.y)) return Fail(where + ": a vertex is out of range");
                out.Vertices.push_back(point);
            }
            out.Triangles = Triangulate(out.Vertices);
            // An empty result is how Triangulate reports an outline it can't handle, so it must
            // not be stored as a polygon without triangles.
            if (out.Triangles.empty())
                return Fail(where + ": the vertices do not outline a simple polygon (no area, or edges cross)");
            return true;
        }
        if (type == "sprite") {
            out.Kind = AttachmentKind::Sprite;
            Keys(a, {"type", "color", "path", "width", "height", "x", "y", "rotation"}, where);
            float x = 0, y = 0, rotation = 0;
            if (!Text(a, "path", out.SpritePath, where, true) || !Number(a, "width", out.Width, where, true) ||
                !Number(a, "height", out.Height, where, true) || !Number(a, "x", x, where) || !Number(a, "y", y, where) ||
                !Number(a, "rotation", rotation, where))
                return false;
            if (!(out.Width > 0) || !(out.Height > 0)) return Fail(where + ": width and height must be above 0");
            // x, y and rotation place the sprite's centre in bone space. They are baked into the
            // corners here and not kept, so drawing needs only the bone's matrix.
            const Affine2 place = Affine2::FromParts({x, y}, rotation, {1, 1});
            const float hw = out.Width / 2, hh = out.Height / 2;
            // With y up, +hh is the top edge. A 4 by 2 sprite at x 10, y 0 without rotation gets
            // (8, 1), (12, 1), (12, -1), (8, -1), the corner order the texture coordinates expect.
            out.Vertices = {place.Apply({-hw, hh}), place.Apply({hw, hh}), place.Apply({hw, -hh}), place.Apply({-hw, -hh})};
            // The two triangles share the diagonal from corner 0, top-left, to corner 2,
            // bottom-right.
            out.Triangles = {0, 1, 2, 0, 2, 3};
            return true;
        }
        return Fail(where + ": unknown type " + Quote(type) + " (expected \"polygon\" or \"sprite\")");
    }

    // A slot's setup attachment must be defined for that slot in some skin.
    bool AttachmentForSlot(const SkeletonData& data, int slot, const std::string& name, int& id, const std::string& where) {
        // A known name isn't enough, as it may belong to another slot, so each skin is asked for
        // this slot and id together. One skin having it is sufficient; under a skin where the
        // lookup finds nothing, the slot simply shows nothing.
        id = data.FindAttachmentName(name);
        const bool found = id >= 0 && std::any_of(data.Skins.begin(), data.Skins.end(),
                                                  [&](const Skin& s) { return s.Find(slot, id) != nullptr; });
        if (!found)
            return Fail(where + ": no skin has an attachment " + Quote(name) + " for slot " +
                        Quote(data.Slots[size_t(slot)].Name));
        return true;
    }

    bool SlotSetupAttachments(const Json& root, SkeletonData& data) {
        for (size_t i = 0; i < data.Slots.size(); ++i) {
            // Index i matches on both sides because Slots added exactly one entry per JSON element
            // or failed. The loop body runs only when there are slots, so "slots" is known to
            // exist here.
            const Json& s = root["slots"][i];
            SlotData& slot = data.Slots[i];
            const std::string where = "slot " + Quote(slot.Name);
            const auto it = s.find("attachment");
            // null and a missing key are treated alike: the setup attachment keeps its default.
            if (it == s.end() || it->is_null()) continue;
            if (!it->is_string() || it->get_ref<const std::string&>().empty())
                return Fail(where + ": 'attachment' must be an attachment name or null");
            if (!AttachmentForSlot(data, int(i), it->get<std::string>(), slot.Setup.Attachment, where)) return false;
        }
        return true;
    }

    bool Animations(const Json& root, SkeletonData& data) {
        const Json* anims = Member(root, "animations", Json::value_t::object, "the top level");
        if (!error.empty()) return false;
        if (!anims) return true;
        for (auto an = anims->begin(); an != anims->end(); ++an) {
            const std::string where = "animation " + Quote(an.key());
            if (an.key().empty()) return Fail("an animation needs a name");
            if (!an->is_object()) return Fail(where + ": must be an object");
            Keys(*an, {"bones", "slots"}, where);
            Animation anim;
            anim.Name = an.key();
            if (const Json* bones = Member(*an, "bones", Json::value_t::object, where)) {
                for (auto b = bones->begin(); b != bones->end(); ++b) {
                    const int bone = data.FindBone(b.key());
                    const std::string whereBone = where + ", bone " + Quote(b.key());
                    if (bone < 0) return Fail(where + ": unknown bone " + Quote(b.key()));
                    if (!b->is_object()) return Fail(whereBone + ": must be an object of timelines");
                    Keys(*b, {"rotate", "translate", "scale"}, whereBone);
                    // The three kinds are read in this fixed order, so the timelines of a bone are
                    // stored the same way however the file arranges them.
                    if (!BoneTimeline(*b, "rotate", TimelineKind::Rotate, bone, anim, whereBone) ||
                        !BoneTimeline(*b, "translate", TimelineKind::Translate, bone, anim, whereBone) ||
                        !BoneTimeline(*b, "scale", TimelineKind::Scale, bone, anim, whereBone))
                        return false;
                }
            }
            // A "bones" value of the wrong type skips the block above just as a missing one does.
            // This check tells them apart and stops the load.
            if (!error.empty()) return false;
            if (const Json* slots = Member(*an, "slots", Json::value_t::object, where)) {
                for (auto s = slots->begin(); s != slots->end(); ++s) {
                    const int slot = data.FindSlot(s.key());
                    const std::string whereSlot = where + ", slot " + Quote(s.key());
                    if (slot < 0) return Fail(where + ": unknown slot " + Quote(s.key()));
                    if (!s->is_object()) return Fail(whereSlot + ": must be an object of timelines");
                    Keys(*s, {"color", "attachment"}, whereSlot);
                    if (!SlotTimeline(*s, "color", TimelineKind::Color, slot, data, anim, whereSlot) ||
                        !SlotTimeline(*s, "attachment", TimelineKind::Attachment, slot, data, anim, whereSlot))
                        return false;
                }
            }
            if (!error.empty()) return false;
            data.Animations.push_back(std::move(anim));
        }
        return true;
    }

    // Reads the keys of one timeline; `value` reads the kind-specific part of a key.
    template <typename ReadValue>
    bool KeyList(const Json& owner, const char* name, TimelineKind kind, int target, Animation& anim,
                 const std::string& where, std::initializer_list<const char*> keyNames, ReadValue value) {
        const Json* keys = Member(owner, name, Json::value_t::array, where);
        if (!error.empty()) return false;
        // A timeline that isn't given is fine and adds nothing, so callers can try each name in
        // turn.
        if (!keys) return true;
        const std::string whereTl = where + ", " + name;
        // Refusing an empty list means that each stored timeline has at least one key.
        if (keys->empty()) return Fail(whereTl + ": has no keys");
        Timeline tl;
        tl.Kind = kind;
        tl.Target = target;
        for (size_t i = 0; i < keys->size(); ++i) {
            const Json& k = (*keys)[i];
            const std::string whereKey = whereTl + " key " + std::to_string(i);
            if (!k.is_object()) return Fail(whereKey + ": must be an object");
            Keys(k, keyNames, whereKey);
            Keyframe key;
            if (!Number(k, "time", key.Time, whereKey)) return false;
            if (key.Time < 0) return Fail(whereKey + ": 'time' must not be negative");
            // Times may repeat but not go back: 0, 0.5, 0.5 passes and 0, 0.5, 0.4 fails.
            if (!tl.Keys.empty() && key.Time < tl.Keys.back().Time)
                return Fail(whereKey + ": keys must be in time order");
            if (const auto st = k.find("stepped"); st != k.end()) {
                if (!st->is_boolean()) return Fail(whereKey + ": 'stepped' must be true or false");
                key.Stepped = st->get<bool>();
            }
            // Runs after "stepped" is read, so the kind-specific reader has the last word on it.
            // Attachment keys use this to force Stepped on.
            if (!value(k, key, whereKey)) return false;
            // The duration is the latest key time over all timelines of the animation. If a bone's
            // last key is at 0.5 and a slot's is at 0.8, it ends up as 0.8.
            anim.Duration = std::max(anim.Duration, key.Time);
            tl.Keys.push_back(key);
        }
        anim.Timelines.push_back(std::move(tl));
        return true;
    }

    bool BoneTimeline(const Json& bone, const char* name, TimelineKind kind, int target, Animation& anim,
                      const std::string& where) {
        if (kind == TimelineKind::Rotate)
            return KeyList(bone, name, kind, target, anim, where, {"time", "angle", "stepped"},
                           [&](const Json& k, Keyframe& key, const std::string& w) {
                               return Number(k, "angle", key.Value[0], w, true);
                           });
        // The value an omitted x or y takes: 1 for scale, as 0 would flatten the bone, and 0 for
        // translate. A key with only "x": 2 becomes (2, 1) as scale and (2, 0) as translate.
        const float neutral = kind == TimelineKind::Scale ? 1.0f : 0.0f;
        return KeyList(bone, name, kind, target, anim, where, {"time", "x", "y", "stepped"},
                       [&](const Json& k, Keyframe& key, const std::string& w) {
                           key.Value[0] = key.Value[1] = neutral;
                           return Number(k, "x", key.Value[0], w) && Number(k, "y", key.Value[1], w);
                       });
    }

    bool SlotTimeline(const Json& slot, const char* name, TimelineKind kind, int target, SkeletonData& data,
                      Animation& anim, const std::string& where) {
        if (kind == TimelineKind::Color)
            return KeyList(slot, name, kind, target, anim, where, {"time", "color", "stepped"},
                           [&](const Json& k, Keyframe& key, const std::string& w) {
                               if (!k.contains("color")) return Fail(w + ": missing 'color'");
                               engine::Color c;
                               if (!ColorValue(k, "color", c, w)) return false;
                               key.Value = {c.r, c.g, c.b, c.a};
                               return true;
                           });
        return KeyList(slot, name, kind, target, anim, where, {"time", "name"},
                       [&](const Json& k, Keyframe& key, const std::string& w) {
                           // Names can't be blended, so an attachment key always holds until the
                           // next one.
                           key.Stepped = true;
                           const auto it = k.find("name");
                           if (it == k.end()) return Fail(w + ": missing 'name' (an attachment name, or null to hide)");
                           // The key keeps its default attachment id, which is how a timeline
                           // hides the slot.
                           if (it->is_null()) return true;
                           if (!it->is_string() || it->get_ref<const std::string&>().empty())
                               return Fail(w + ": 'name' must be an attachment name or null");
                           // Writes the id straight into the key, and fails the load if no skin
                           // defines that name for the target slot.
                           return AttachmentForSlot(data, target, it->get<std::string>(), key.Attachment, w);
                       });
    }
};

std::shared_ptr<const SkeletonData> Load(std::string_view text, const std::string& source) {
    Json root;
    if (auto deep = JsonDepthProblem(text)) {  // messages quote values, and quoting a deep one would exhaust the stack
        Log::Error(source + ": " + *deep);
        return nullptr;
    }
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // Syntax errors and numbers out of range; the text carries the position.
        Log::Error(source + ": not valid JSON: " + e.what());
        return nullptr;
    }
    Parser parser(source);
    std::shared_ptr<SkeletonData> data;
    try {
        data = parser.Parse(root);
    } catch (const Json::exception& e) {
        // The parser checks types before reading; this only guards against a case it missed.
        Log::Error(source + ": unexpected content: " + e.what());
        return nullptr;
    }
    // The parser's messages carry no file name, so it is put in front here, once for all of them.
    if (!data) Log::Error(source + ": " + parser.error);
    return data;
}
}  // namespace

std::shared_ptr<const SkeletonData> LoadSkeletonDataFromText(std::string_view json, const std::string& source) {
    return Load(json, source);
}

std::shared_ptr<const SkeletonData> LoadSkeletonData(const std::string& path) {
    // Passing an error code makes the check return false on trouble, such as a forbidden folder,
    // instead of throwing. Directories are refused by the same test.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Error(path + ": no such skeleton file");
        return nullptr;
    }
    // Binary mode stops newline translation, so the bytes read match the size measured below.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error(path + ": cannot open skeleton file");
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure. The sign is tested first because the cast to an unsigned type
    // would turn -1 into a huge number. The limit is checked before the buffer is allocated.
    if (size < 0 || std::uintmax_t(size) > kMaxFileBytes) {
        Log::Error(path + ": skeleton file is too large or unreadable");
        return nullptr;
    }
    in.seekg(0);
    std::string text(size_t(size), '\0');
    // Fails if fewer bytes arrive than were measured. An empty file passes, as reading 0 bytes
    // succeeds, and is then reported by Load as invalid JSON.
    if (!in.read(text.data(), size)) {
        Log::Error(path + ": cannot read skeleton file");
        return nullptr;
    }
    return Load(text, path);
}

}  // namespace engine
