#include "engine/core/Inspect.h"

#include "engine/core/Component.h"

namespace engine {

void Fields::AddRef(std::string_view name, const Object* target) {
    json[std::string(name)] = target ? nlohmann::ordered_json(target->Path()) : nlohmann::ordered_json(nullptr);
}

void Fields::AddRef(std::string_view name, const Component* target) {
    AddRef(name, target ? &target->GetObject() : nullptr);
}

void Fields::OnRecord(std::string_view name, std::string_view jsonText) {
    // The text comes from the record writer; a fault there shows as null rather than ending the answer.
    json[std::string(name)] = nlohmann::ordered_json::parse(jsonText, nullptr, false);
    if (json[std::string(name)].is_discarded()) json[std::string(name)] = nullptr;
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
