#include "engine/core/Inspect.h"

#include "engine/core/Component.h"

namespace engine {

void Fields::AddRef(std::string_view name, const Object* target) {
    json[std::string(name)] = target ? nlohmann::ordered_json(target->Path()) : nlohmann::ordered_json(nullptr);
}

void Fields::AddRef(std::string_view name, const Component* target) {
    AddRef(name, target ? &target->GetObject() : nullptr);
}

}  // namespace engine
