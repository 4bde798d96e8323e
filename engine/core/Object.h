// Object: a node of the object tree. It has a name, a tag, an active flag, a
// parent, ordered children (sibling order is draw order), a transform and
// components. Objects are made and destroyed through the Engine, which owns
// the roots; an object owns its children and its components.
//
//   engine::Object& row = engine.CreateObject("Row", &grid);
//   auto& tile = row.AddComponent<BeatItem>();
//   row.SetActive(false);      // disabled hooks run for the whole subtree
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/OwnedList.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class Engine;

// Local placement relative to the parent. Rotation is in degrees; the 2D
// world transform uses the z angle, the other two are kept for callers.
struct Transform {
    Vec3 localPosition;
    Vec3 localEuler;
    Vec3 localScale = Vec3::One();
};

class Object final : public Living {
public:
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Active flags: SetActive runs enabled/disabled hooks on the subtree whose
    // state in the hierarchy changes (and created hooks of components never created).
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    Object* Parent() const { return parent; }
    // Moves this object under a new parent (none: a root of its screen set), last
    // among the siblings. keepWorld keeps the world position.
    void SetParent(Object* newParent, bool keepWorld = false);
    const std::vector<Object*>& Children() const { return children.View(); }
    size_t ChildCount() const { return children.Size(); }
    Object* Child(size_t index) const { return index < children.Size() ? children.View()[index] : nullptr; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped into range
    void SetAsLastSibling() { SetSiblingIndex(int(1 << 30)); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Object& ancestor) const;

    // Child by name path "a/b/c" below this object; none when any step is missing.
    Object* Find(std::string_view path) const;
    // Names from the root joined by '/'.
    std::string Path() const;

    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }
    Vec3 LocalPosition() const { return transform.localPosition; }
    void SetLocalPosition(Vec3 p) { transform.localPosition = p; }
    Vec3 LocalScale() const { return transform.localScale; }
    void SetLocalScale(Vec3 s) { transform.localScale = s; }
    Vec3 LocalEuler() const { return transform.localEuler; }
    void SetLocalEuler(Vec3 e) { transform.localEuler = e; }
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    Vec3 WorldScale() const;       // product of the local scales up the chain
    Vec3 LocalToWorld(Vec3 local) const;

    // Components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsPendingDestroy(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsPendingDestroy(*c)) out.push_back(t);
        return out;
    }
    // Depth-first, this object first; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Object* child : children.View())
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    Engine& GetEngine() const { return *engine; }
    bool Survives() const { return survives; }          // marked to outlive screen-set changes (roots only)
    const std::string& ScreenSet() const { return screenSet; }
    bool IsPendingDestroy() const { return pendingDestroy; }

private:
    friend class Engine;
    friend class Component;
    Object(Engine& engine, std::string name);

    void Attach(std::unique_ptr<Component> component);
    static bool IsPendingDestroy(const Component& c);
    void RefreshHierarchyActive(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Object* child : children.View()) child->CollectInChildren<T>(out, includeInactive);
    }

    Engine* engine;
    std::string name;
    std::string tag = "Untagged";
    bool activeSelf = true;
    bool activeInHierarchy = false;  // true once activated by the engine
    bool pendingDestroy = false;
    bool survives = false;
    bool building = false;           // hooks held until its screen set or copy is complete
    std::string screenSet;
    Object* parent = nullptr;
    OwnedList<Object> children;  // in sibling order
    std::vector<std::unique_ptr<Component>> components;
    Transform transform;
};

}  // namespace engine
