// DataFile: files the game keeps by name inside its data folder (DataDir.h),
// written whole: a temporary file beside the target is written and synced,
// then renamed over it, then the folder is synced, so a crash leaves the old
// file or the new one.
//
// A name is a relative path below the folder. Refused, with a logged error
// and nothing written: no data folder; an empty name; an absolute name; a ""
// ".", or ".." part; a part that is a link (each folder on the way is opened
// without following links, so a link swapped in meanwhile is refused too); a
// missing folder on the way; a target that is a link or not a plain file.
//
//   engine::SetDataFolder(dataDir);                 // the host, once
//   engine::WriteDataFile("shots/mix.bin", bytes);  // false: refused or failed, and logged
//
// Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

void SetDataFolder(std::optional<std::string> dir);
const std::optional<std::string>& DataFolder();

bool WriteDataFile(std::string_view name, std::span<const uint8_t> bytes);

}  // namespace engine
