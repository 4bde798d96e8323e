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

namespace engine {

class Object;
class Component;

class Fields {
public:
    template <class V>
    void Add(std::string_view name, const V& value) { json[std::string(name)] = value; }
    void AddEnum(std::string_view name, std::string_view label) { json[std::string(name)] = label; }
    void AddRef(std::string_view name, const Object* target);
    void AddRef(std::string_view name, const Component* target);
    nlohmann::ordered_json& Json() { return json; }

private:
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
};

}  // namespace engine
