// Fields: what a component shows of itself to the automation command `inspect`:
// each plain-valued field of its data model by name; references as the
// referenced object's path; enumerations by name.
//
//   void Describe(engine::Fields& f) const override {
//       f.Add("Coin", Coin);
//       f.AddEnum("Status", int(Status), StatusName(Status));
//       f.AddRef("Human", human.Get());
//   }
#pragma once
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/FieldList.h"

namespace engine {

class Object;
class Component;

// Builds the JSON answer of `inspect` from a component's field list.
class Fields final : public FieldVisitor {
public:
    template <class V>
    void Add(std::string_view name, const V& value) { json[std::string(name)] = value; }
    void AddEnum(std::string_view name, std::string_view label) { json[std::string(name)] = label; }
    void AddRef(std::string_view name, const Object* target);
    void AddRef(std::string_view name, const Component* target);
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
