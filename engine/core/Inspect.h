// Fields: the answer of the automation command `inspect` for one component,
// built by visiting its field list (engine/core/FieldList.h): each value by its
// name; references as the referenced object's path (or null), lists of them as
// lists of paths; enumerations by label; records as JSON objects.
//
//   engine::Fields fields;
//   component.ListFields(fields);
//   answer["fields"] = std::move(fields.Json());
#pragma once
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/FieldList.h"

namespace engine {

class Fields final : public FieldVisitor {
public:
    nlohmann::ordered_json& Json() { return json; }

protected:
    void OnBool(std::string_view n, bool v) override { json[std::string(n)] = v; }
    void OnInt(std::string_view n, int64_t v) override { json[std::string(n)] = v; }
    void OnNumber(std::string_view n, double v) override { json[std::string(n)] = v; }
    void OnText(std::string_view n, std::string_view v) override { json[std::string(n)] = v; }
    void OnNumbers(std::string_view n, const std::vector<double>& v) override { json[std::string(n)] = v; }
    void OnTexts(std::string_view n, const std::vector<std::string>& v) override { json[std::string(n)] = v; }
    void OnRecord(std::string_view n, std::string_view jsonText) override;
    void OnRef(std::string_view n, RefSlot& slot) override;
    void OnRefs(std::string_view n, const std::vector<RefSlot*>& slots) override;

private:
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
};

}  // namespace engine
