// SkeletonLoader: reads SkeletonData from the JSON skeleton format described in
// docs/content.md ("Skeletons").
//
// Every problem is reported as one error line naming the file and what is wrong
// (bad JSON, a parent bone that is missing, a slot on an unknown bone, ...), and
// the load returns null; unknown keys only warn, so a typo does not pass silently.
//
//   auto data = engine::LoadSkeletonData("content/skeletons/dancer.json");
//   if (!data) return;  // already logged
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/SkeletonData.h"

namespace engine {

std::shared_ptr<const SkeletonData> LoadSkeletonData(const std::string& path);

// Same, from JSON text; `source` names it in messages (and becomes SkeletonData::Source).
std::shared_ptr<const SkeletonData> LoadSkeletonDataFromText(std::string_view json, const std::string& source);

}  // namespace engine
