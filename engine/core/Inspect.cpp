#include "engine/core/Inspect.h"

#include "engine/core/Component.h"

namespace engine {

void Fields::AddRef(std::string_view name, const Object* target) {
    json[std::string(name)] = target ? nlohmann::ordered_json(target->Path()) : nlohmann::ordered_json(nullptr);
}

void Fields::AddRef(std::string_view name, const Component* target) {
    AddRef(name, target ? &target->GetObject() : nullptr);
}

void Fields::OnRef(std::string_view name, RefSlot& slot) { AddRef(name, slot.TargetObject()); }

void Fields::OnRefs(std::string_view name, const std::vector<RefSlot*>& slots) {
    auto list = nlohmann::ordered_json::array();
    for (RefSlot* s : slots) {
        const Object* o = s->TargetObject();
        list.push_back(o ? nlohmann::ordered_json(o->Path()) : nlohmann::ordered_json(nullptr));
    }
    json[std::string(name)] = std::move(list);
}

}  // namespace engine
