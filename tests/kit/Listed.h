// What `inspect` shows of a component: its listed fields as JSON, in the order listed.
//
//   const auto j = kit::Listed(scroll);  EXPECT_EQ(kit::Names(j), ...);  EXPECT_EQ(j["target"], "Target");
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Inspect.h"

namespace kit {

inline nlohmann::ordered_json Listed(engine::Component& component) {
    engine::Fields fields;
    component.ListFields(fields);
    return fields.Json();
}

inline std::vector<std::string> Names(const nlohmann::ordered_json& listed) {
    std::vector<std::string> names;
    for (const auto& [name, value] : listed.items()) names.push_back(name);
    return names;
}

}  // namespace kit
