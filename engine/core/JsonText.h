// JsonText: outside JSON parsed one way. A text nested deeper than
// kMaxJsonDepth is refused before parsing (JsonRecord.h), and whatever the
// library throws (a syntax error, a number too large for a double such as
// 1e999, text that is not UTF-8) becomes a refusal that says where in the
// document it stopped: the member's path ("actions[3].at.time") and the
// library's reason, without the text it last read (it may be a secret).
//
//   std::string problem;
//   auto doc = engine::ParseJsonText(text, problem);
//   if (!doc) Log::Warning(file + ": " + problem);  // "not valid JSON at beats[2].id: number overflow ..."
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::optional<nlohmann::ordered_json> ParseJsonText(std::string_view text, std::string& problem);
// The same into the unordered form (std::map objects: no linear look-ups for a file of many keys).
std::optional<nlohmann::json> ParseJsonTextSorted(std::string_view text, std::string& problem);

}  // namespace engine
