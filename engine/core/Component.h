// Component: behaviour attached to an object. The engine calls its hooks:
//   OnCreated   when its screen set is built or its object copied (once, the
//               first time the object is active in the hierarchy)
//   OnEnabled / OnDisabled  each time it becomes / stops being active and enabled
//   OnStarted   once, before its first frame, after all created hooks of its set
//   OnFrame, OnLateFrame    every frame while active and enabled
//   OnFixedStep every fixed step (0.02 s) while active and enabled
//   OnDestroyed when it or its object is destroyed (end of frame)
//   OnApplicationPause when the application leaves or regains the foreground
// Components also own timed calls and routines.
//
//   class Spinner : public engine::Component {
//       QUIV_COMPONENT(Spinner)
//   public:
//       float Speed = 90;
//   protected:
//       void OnFrame() override { GetObject().GetTransform().localEuler.z += Speed * engine::Time::Delta(); }
//   };
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/FieldList.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TimedCallContext.h"

namespace engine {

class Component : public Living {
public:
    Component() = default;
    Component(const Component& other) : Living(other), enabled(other.enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Object& GetObject() const { return *object; }
    Transform& GetTransform() const { return object->GetTransform(); }
    Engine& GetEngine() const { return object->GetEngine(); }

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const { return enabled && object && object->ActiveInHierarchy(); }

    virtual std::string_view TypeName() const = 0;
    // A copy for a copied object; none when the component cannot be copied.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // The component's fields, listed once (engine/core/FieldList.h): a copy
    // remaps the references, `inspect` shows the values.
    virtual void ListFields(FieldVisitor&) {}

    // Timed calls, on scaled time. Each call adds a separate schedule.
    void Invoke(std::string name, std::function<void()> call, double delay);
    void InvokeRepeating(std::string name, std::function<void()> call, double firstDelay, double period);
    // Repeating every period.frames audio frames, exactly: sounds its calls start
    // land period.frames apart however long it runs (TimedCallContext.h).
    void InvokeRepeating(std::string name, std::function<void()> call, double firstDelay, FramePeriod period);
    void CancelInvoke(std::string_view name);  // every schedule of that name
    void CancelInvoke();                       // every schedule of this component
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Routines run at once up to their first wait; a stopped routine is destroyed.
    int StartRoutine(Routine routine);
    void StopRoutine(int id);
    void StopAllRoutines();

protected:
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnStarted() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnFixedStep() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class Engine;
    friend class Object;
    Object* object = nullptr;
    bool enabled = true;
    bool created = false;
    bool started = false;
    bool enabledCalled = false;  // OnEnabled ran and OnDisabled has not yet
    bool pendingDestroy = false;
    bool queuedForStart = false;
};

// Every component type linked into the program (each QUIV_COMPONENT registers
// itself before main), so checks can reach all of them, the tests' own included.
struct ComponentType {
    std::string_view name;
    // Adds a default-made one to an object; none when the type has no default constructor.
    Component* (*addDefault)(Object& to);
};
const std::vector<ComponentType>& ComponentTypes();

namespace detail {
template <class T>
std::unique_ptr<Component> CloneOf(const T& c) {
    if constexpr (std::is_copy_constructible_v<T>) return std::make_unique<T>(c);
    else return nullptr;
}
template <class T>
Component* AddDefault(Object& to) {
    if constexpr (std::is_default_constructible_v<T>) return &to.AddComponent<T>();
    else return nullptr;
}
bool RegisterComponentType(ComponentType type);
}  // namespace detail

}  // namespace engine

// Declares a component's type name and copy, and registers the type. Put it
// first in the body of a class at namespace scope.
#define QUIV_COMPONENT(Type)                                                             \
public:                                                                                  \
    [[maybe_unused]] static constexpr std::string_view StaticTypeName = #Type;          \
    std::string_view TypeName() const override { return #Type; }                        \
    std::unique_ptr<engine::Component> Clone() const override { return engine::detail::CloneOf(*this); } \
                                                                                         \
private:                                                                                 \
    static inline const bool quivRegistered =                                            \
        engine::detail::RegisterComponentType({#Type, &engine::detail::AddDefault<Type>});
