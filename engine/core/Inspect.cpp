#include "engine/core/Inspect.h"

#include "engine/core/Object.h"

namespace engine {
namespace {
nlohmann::ordered_json PathOf(const Object* target) {
    return target ? nlohmann::ordered_json(target->Path()) : nlohmann::ordered_json(nullptr);
}
}  // namespace

void Fields::OnRecord(std::string_view name, std::string_view jsonText) {
    // The text comes from the record writer; a fault there shows as null rather than ending the answer.
    auto value = nlohmann::ordered_json::parse(jsonText, nullptr, false);
    json[std::string(name)] = value.is_discarded() ? nlohmann::ordered_json(nullptr) : std::move(value);
}

void Fields::OnRef(std::string_view name, RefSlot& slot) { json[std::string(name)] = PathOf(slot.TargetObject()); }

void Fields::OnRefs(std::string_view name, const std::vector<RefSlot*>& slots) {
    auto list = nlohmann::ordered_json::array();
    for (RefSlot* s : slots) list.push_back(PathOf(s->TargetObject()));
    json[std::string(name)] = std::move(list);
}

}  // namespace engine
