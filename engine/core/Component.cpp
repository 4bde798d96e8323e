/*
 * Passes a component's timed calls, routines and enabled changes on to the engine, and keeps the
 * list of registered component types. The engine is reached through the owning object, so apart
 * from SetEnabled the member functions here need a component that is already attached.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"

namespace engine {

const Object* ObjectOf(const Component* component) { return component ? &component->GetObject() : nullptr; }

namespace {
// Made on first use: registrations run during static initialisation, in no set order.
std::vector<ComponentType>& Registry() {
    static std::vector<ComponentType> types;
    return types;
}
}  // namespace

const std::vector<ComponentType>& ComponentTypes() { return Registry(); }

bool detail::RegisterComponentType(ComponentType type) {
    Registry().push_back(type);
    return true;
}

void Component::SetEnabled(bool value) {
    // Setting the same value again does nothing, so the engine hears of real changes only.
    if (enabled == value) return;
    enabled = value;
    // Without an object just the flag changes; the engine reads it when the component is attached.
    if (object) GetEngine().ComponentEnabledChanged(*this);
}

void Component::Invoke(std::string name, std::function<void()> call, double delay) {
    // The last argument is the period: 0 here, the caller's own value in InvokeRepeating.
    GetEngine().Schedule(*this, std::move(name), std::move(call), delay, 0);
}

void Component::InvokeRepeating(std::string name, std::function<void()> call, double firstDelay, double period) {
    GetEngine().Schedule(*this, std::move(name), std::move(call), firstDelay, period);
}

void Component::InvokeRepeating(std::string name, std::function<void()> call, double firstDelay, FramePeriod period) {
    GetEngine().Schedule(*this, std::move(name), std::move(call), firstDelay, period);
}

void Component::CancelInvoke(std::string_view name) { GetEngine().CancelSchedules(*this, name, false); }
void Component::CancelInvoke() { GetEngine().CancelSchedules(*this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return GetEngine().HasSchedule(*this, name, false); }
bool Component::IsInvoking() const { return GetEngine().HasSchedule(*this, {}, true); }

int Component::StartRoutine(Routine routine) { return GetEngine().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(int id) { GetEngine().StopRoutine(*this, id, false); }
void Component::StopAllRoutines() { GetEngine().StopRoutine(*this, 0, true); }

}  // namespace engine
