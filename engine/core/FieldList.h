// FieldList: a component lists its fields once, in ListFields, and everything
// that needs to walk them runs through that one list: a copy points the
// copy's references at the copied objects, `inspect` shows the values, and
// any later saving reads the same names.
//
//   void ListFields(engine::FieldVisitor& f) override {
//       f.Value("Coin", Coin);                    // plain values, by name
//       f.Enum("Status", StatusName(Status));     // enumerations by label
//       f.Ref("Human", human);                    // a reference: remapped on copy
//       f.Refs("Rows", rows);                     // a list of references
//       f.Refs("Rest", rests, &Rest::target);     // the references inside a list of records
//       f.Record("Data", engine::ToJson(Data));   // a saved record, as its JSON text
//       f.Value("Locked", IsLocked());            // read-only derived values are fine
//   }
//
// Rules: list every engine::Ref a component holds (a copy warns for a set
// reference that is not listed, see engine/core/CopyCensus.h); values are passed by value and a
// visitor never writes them; references are passed by reference because a copy
// remaps them. Visitors override the On* hooks they care about.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Object;
class Component;

// The object a component sits on (defined with Component, so this header does not need it).
const Object* ObjectOf(const Component* component);

// Old-to-new pairs of a copy, so a copied component can point at the copies
// of the objects it pointed at inside the copied tree.
class CopyMap {
public:
    virtual ~CopyMap() = default;
    virtual Object* Map(Object* original) const = 0;  // the copy, or the original when outside the tree
    virtual Component* Map(Component* original) const = 0;
    template <class T>
    engine::Ref<T> MapRef(const engine::Ref<T>& r) const {
        T* t = r.Get();
        if (!t) return {};
        if constexpr (std::is_same_v<T, Object>) return Map(t);
        else return dynamic_cast<T*>(Map(static_cast<Component*>(t)));
    }
};

// One reference field, whatever type it points at.
class RefSlot {
public:
    virtual ~RefSlot() = default;
    // The object pointed at (for a component: the object it sits on); none when empty.
    virtual const Object* TargetObject() const = 0;
    virtual void Remap(const CopyMap& map) = 0;
    // The Ref itself, so a check can tell which references were listed.
    virtual const void* Address() const = 0;
};

template <class T>
class RefSlotOf final : public RefSlot {
public:
    explicit RefSlotOf(engine::Ref<T>& r) : ref(r) {}
    const Object* TargetObject() const override {
        T* t = ref.Get();
        if (!t) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) return t;
        else return ObjectOf(t);
    }
    void Remap(const CopyMap& map) override { ref = map.MapRef(ref); }
    const void* Address() const override { return &ref; }

private:
    engine::Ref<T>& ref;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    void Value(std::string_view name, bool v) { OnBool(name, v); }
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    void Value(std::string_view name, I v) { OnInt(name, int64_t(v)); }
    template <class F>
        requires std::is_floating_point_v<F>
    void Value(std::string_view name, F v) { OnNumber(name, double(v)); }
    void Value(std::string_view name, std::string_view v) { OnText(name, v); }
    void Value(std::string_view name, const std::string& v) { OnText(name, v); }
    void Value(std::string_view name, const char* v) { OnText(name, v ? v : ""); }
    void Value(std::string_view name, Vec2 v) { OnNumbers(name, {v.x, v.y}); }
    void Value(std::string_view name, Vec3 v) { OnNumbers(name, {v.x, v.y, v.z}); }
    void Value(std::string_view name, Color v) { OnNumbers(name, {v.r, v.g, v.b, v.a}); }
    void Value(std::string_view name, Rect v) { OnNumbers(name, {v.x, v.y, v.w, v.h}); }
    template <class N>
        requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
    void Value(std::string_view name, const std::vector<N>& v) { OnNumbers(name, std::vector<double>(v.begin(), v.end())); }
    void Value(std::string_view name, const std::vector<std::string>& v) { OnTexts(name, v); }
    // An enumeration, shown by its label.
    void Enum(std::string_view name, std::string_view label) { OnText(name, label); }
    // A whole record (engine/core/JsonRecord.h), as its JSON text.
    void Record(std::string_view name, std::string_view jsonText) { OnRecord(name, jsonText); }

    template <class T>
    void Ref(std::string_view name, engine::Ref<T>& r) {
        RefSlotOf<T> slot(r);
        OnRef(name, slot);
    }
    template <class T>
    void Refs(std::string_view name, std::vector<engine::Ref<T>>& list) {
        Refs(name, list, [](engine::Ref<T>& r) -> engine::Ref<T>& { return r; });
    }
    // The reference each item holds: `member` is a pointer to a Ref member, or a
    // callable giving an item's Ref by reference.
    template <class Item, class Member>
    void Refs(std::string_view name, std::vector<Item>& items, Member member) {
        using R = std::remove_reference_t<std::invoke_result_t<Member&, Item&>>;
        std::vector<RefSlotOf<typename R::Target>> slots;
        slots.reserve(items.size());
        for (auto& item : items) slots.emplace_back(std::invoke(member, item));
        std::vector<RefSlot*> view;
        view.reserve(slots.size());
        for (auto& s : slots) view.push_back(&s);
        OnRefs(name, view);
    }

protected:
    virtual void OnBool(std::string_view, bool) {}
    virtual void OnInt(std::string_view, int64_t) {}
    virtual void OnNumber(std::string_view, double) {}
    virtual void OnText(std::string_view, std::string_view) {}
    virtual void OnNumbers(std::string_view, const std::vector<double>&) {}
    virtual void OnTexts(std::string_view, const std::vector<std::string>&) {}
    virtual void OnRecord(std::string_view, std::string_view /*jsonText*/) {}
    virtual void OnRef(std::string_view, RefSlot&) {}
    // Default: each element as its own reference (what a copy needs).
    virtual void OnRefs(std::string_view name, const std::vector<RefSlot*>& slots) {
        for (RefSlot* s : slots) OnRef(name, *s);
    }
};

}  // namespace engine
