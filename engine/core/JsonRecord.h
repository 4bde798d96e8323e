// JsonRecord: plain records to and from compact JSON text.
//
// A record lists its members once with QUIV_RECORD, placed last in the struct
// (it opens no access section of its own, so the struct's members must be public):
//
//   struct GameData {
//       int Coin = 0;
//       std::vector<int> ListLevel;
//       std::string Name;
//       QUIV_RECORD(GameData, Coin, ListLevel, Name)
//   };
//   engine::ToJson(data);                    // {"Coin":0,"ListLevel":[],"Name":""}
//   GameData loaded;
//   if (!engine::FromJson(text, loaded)) ...  // not JSON, or not an object
//
// Writing: one member per field, in declaration order, no spaces. Floats are
// written with the shortest text that reads back to the same value (0.1f as
// 0.1); NaN and infinities, which JSON cannot hold, as null. Texts that are not
// UTF-8 are written with U+FFFD in place of the bad bytes, and a warning.
//
// Reading matches members by name and ignores unknown ones. A member that is
// missing, or of the wrong type, keeps its constructed value. The types are
// strict: an int member takes only a JSON integer in its range (3.0 is wrong),
// a bool only true/false (0 and 1 are wrong), a float any number in range.
// A list or map keeps its good elements: one of the wrong type is left out
// (the others keep their order); a nested record reads member by member.
// Each wrong member or element is described in `problems` when given, with
// its path, e.g. "Levels[2]: expected an integer, found a string".
//
// Member types: bool, int, int64_t (any integral type), float, double,
// std::string, enums (as their integer value), std::vector<T>,
// std::map<std::string, T> (a JSON object), and records.
#pragma once
#include <cmath>
#include <charconv>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>  // ordered_json keeps members in declaration order
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

// Calls macro(x) for each further argument (up to 256 of them).
#define QUIV_RECORD_PARENS ()
#define QUIV_RECORD_EXPAND(...) QUIV_RECORD_EXPAND4(QUIV_RECORD_EXPAND4(QUIV_RECORD_EXPAND4(QUIV_RECORD_EXPAND4(__VA_ARGS__))))
#define QUIV_RECORD_EXPAND4(...) QUIV_RECORD_EXPAND3(QUIV_RECORD_EXPAND3(QUIV_RECORD_EXPAND3(QUIV_RECORD_EXPAND3(__VA_ARGS__))))
#define QUIV_RECORD_EXPAND3(...) QUIV_RECORD_EXPAND2(QUIV_RECORD_EXPAND2(QUIV_RECORD_EXPAND2(QUIV_RECORD_EXPAND2(__VA_ARGS__))))
#define QUIV_RECORD_EXPAND2(...) QUIV_RECORD_EXPAND1(QUIV_RECORD_EXPAND1(QUIV_RECORD_EXPAND1(QUIV_RECORD_EXPAND1(__VA_ARGS__))))
#define QUIV_RECORD_EXPAND1(...) __VA_ARGS__
#define QUIV_RECORD_FOR_EACH(macro, ...) __VA_OPT__(QUIV_RECORD_EXPAND(QUIV_RECORD_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define QUIV_RECORD_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(QUIV_RECORD_FOR_EACH_AGAIN QUIV_RECORD_PARENS(macro, __VA_ARGS__))
#define QUIV_RECORD_FOR_EACH_AGAIN() QUIV_RECORD_FOR_EACH_STEP
#define QUIV_RECORD_VISIT(member) visit(#member, member);

#define QUIV_RECORD(Type, ...)                                                        \
    using QuivRecordSelf = Type;                                                      \
    template <typename Visitor>                                                       \
    void QuivVisitMembers(Visitor&& visit) {                                          \
        (void)visit;                                                                  \
        QUIV_RECORD_FOR_EACH(QUIV_RECORD_VISIT, __VA_ARGS__)                          \
    }                                                                                 \
    template <typename Visitor>                                                       \
    void QuivVisitMembers(Visitor&& visit) const {                                    \
        (void)visit;                                                                  \
        QUIV_RECORD_FOR_EACH(QUIV_RECORD_VISIT, __VA_ARGS__)                          \
    }

namespace engine {
namespace record_detail {

using Json = nlohmann::ordered_json;

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsStringMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <typename T>
concept Record = requires { typename T::QuivRecordSelf; };

template <typename>
inline constexpr bool kUnsupported = false;

template <Record T>
constexpr void CheckRecord() {
    // A record that inherits QUIV_RECORD from its base would write only the base's members.
    static_assert(std::is_same_v<typename T::QuivRecordSelf, T>, "QUIV_RECORD names another type; declare it in this record");
}

inline const char* Found(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number with a fraction or exponent";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unknown value";
    }
}

class Reader {
public:
    explicit Reader(std::vector<std::string>* problems) : problems(problems) {}

    template <typename T>
    bool Read(const Json& j, T& out) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return Wrong("a boolean", j);
            out = j.get<bool>();
            return true;
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> raw{};
            if (!ReadInteger(j, raw)) return false;
            out = static_cast<T>(raw);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            return ReadInteger(j, out);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!j.is_number()) return Wrong("a number", j);
            const double d = j.get<double>();
            if (std::fabs(d) > double(std::numeric_limits<T>::max())) return Wrong("a number in range", j);
            out = T(d);
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) return Wrong("a string", j);
            out = j.get<std::string>();
            return true;
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) return Wrong("an array", j);
            T result;
            result.reserve(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                typename T::value_type item{};
                const size_t depth = Push("[" + std::to_string(i) + "]");
                const bool ok = Read(j[i], item);
                Pop(depth);
                if (ok) result.push_back(std::move(item));  // a bad element is left out, the rest kept
            }
            out = std::move(result);
            return true;
        } else if constexpr (IsStringMap<T>::value) {
            if (!j.is_object()) return Wrong("an object", j);
            T result;
            for (auto it = j.begin(); it != j.end(); ++it) {
                typename T::mapped_type item{};
                const size_t depth = Push("[\"" + it.key() + "\"]");
                const bool ok = Read(it.value(), item);
                Pop(depth);
                if (ok) result.insert_or_assign(it.key(), std::move(item));
            }
            out = std::move(result);
            return true;
        } else if constexpr (Record<T>) {
            CheckRecord<T>();
            if (!j.is_object()) return Wrong("an object", j);
            out.QuivVisitMembers([&](const char* name, auto& member) {
                const auto it = j.find(name);
                if (it == j.end()) return;
                const size_t depth = Push(path.empty() ? std::string(name) : "." + std::string(name));
                Read(*it, member);  // unchanged when wrong
                Pop(depth);
            });
            return true;
        } else {
            static_assert(kUnsupported<T>, "this member type is not supported by JSON records");
            return false;
        }
    }

private:
    template <typename T>
    bool ReadInteger(const Json& j, T& out) {
        if (!j.is_number_integer()) return Wrong("an integer", j);
        const bool fits = j.is_number_unsigned() ? std::in_range<T>(j.get<uint64_t>()) : std::in_range<T>(j.get<int64_t>());
        if (!fits) return Wrong("an integer in range", j);
        out = j.is_number_unsigned() ? T(j.get<uint64_t>()) : T(j.get<int64_t>());
        return true;
    }

    bool Wrong(const char* expected, const Json& found) {
        if (problems)
            problems->push_back((path.empty() ? std::string("value") : path) + ": expected " + expected + ", found " +
                                Found(found));
        return false;
    }

    size_t Push(const std::string& step) {
        const size_t depth = path.size();
        path += step;
        return depth;
    }
    void Pop(size_t depth) { path.resize(depth); }

    std::vector<std::string>* problems;
    std::string path;
};

// The float's shortest text read back as a double, so 0.1f is written as 0.1. A
// reader rounds that double to float a second time, which for a few values
// (7.038531e-26) lands on the neighbour; those keep their exact, longer text.
inline double ShortestDouble(float f) {
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, f);
    double d = double(f);
    std::from_chars(buf, written.ptr, d);
    return float(d) == f ? d : double(f);
}

}  // namespace record_detail

// Texts nested deeper than this are refused before parsing: an ordered_json
// copies its members, recursively, each time an object grows, so a hostile
// nesting would exhaust the stack. No file of ours comes near it.
inline constexpr size_t kMaxJsonDepth = 256;

// "not valid JSON: nested deeper than ..." when the text's arrays and objects nest
// deeper than kMaxJsonDepth (brackets in strings do not count); none otherwise.
inline std::optional<std::string> JsonDepthProblem(std::string_view text) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                return "not valid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

template <typename T>
nlohmann::ordered_json ToJsonValue(const T& value) {
    using namespace record_detail;
    if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_integral_v<T>) {
        return value;
    } else if constexpr (std::is_same_v<T, float>) {
        return std::isfinite(value) ? Json(ShortestDouble(value)) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, double>) {
        return std::isfinite(value) ? Json(value) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (IsVector<T>::value) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(ToJsonValue<typename T::value_type>(item));
        return out;
    } else if constexpr (IsStringMap<T>::value) {
        Json out = Json::object();
        for (const auto& [key, item] : value) out[key] = ToJsonValue(item);
        return out;
    } else if constexpr (Record<T>) {
        CheckRecord<T>();
        Json out = Json::object();
        value.QuivVisitMembers([&](const char* name, const auto& member) { out[name] = ToJsonValue(member); });
        return out;
    } else {
        static_assert(kUnsupported<T>, "this member type is not supported by JSON records");
        return {};
    }
}

// Reads `j` into `out`. A record takes the members `j` has over the values it
// already holds; any other type is replaced whole. False, with `out`
// unchanged, when `j` is of the wrong type.
template <typename T>
bool FromJsonValue(const nlohmann::ordered_json& j, T& out, std::vector<std::string>* problems = nullptr) {
    return record_detail::Reader(problems).Read(j, out);
}

template <typename T>
std::string ToJson(const T& record) {
    using record_detail::Json;
    const Json j = ToJsonValue(record);
    try {
        return j.dump();
    } catch (const Json::type_error&) {
        Log::Warning("JSON record holds text that is not UTF-8; the bad bytes are written as U+FFFD");
        return j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// `out` becomes a freshly constructed T with the members the text has. False,
// with `out` unchanged, when the text is not valid JSON or not an object.
template <typename T>
bool FromJson(std::string_view text, T& out, std::vector<std::string>* problems = nullptr) {
    using record_detail::Json;
    Json j;
    if (auto deep = JsonDepthProblem(text)) {
        if (problems) problems->push_back(*deep);
        return false;
    }
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        if (problems) problems->push_back(std::string("not valid JSON: ") + e.what());
        return false;
    }
    if (!j.is_object()) {
        if (problems) problems->push_back(std::string("not a JSON object: found ") + record_detail::Found(j));
        return false;
    }
    T fresh{};
    record_detail::Reader(problems).Read(j, fresh);
    out = std::move(fresh);
    return true;
}

}  // namespace engine
