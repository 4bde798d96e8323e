// The art a test content pack needs and no test looks at: six 4 x 4 sprites (sprites/bg, loud,
// on, off, idle, inactive .svg) and a one-bone skeleton whose only animation is Sound_1
// (skeletons/dance.json). The pack's catalogue and loops are each test's own.
#pragma once
#include <filesystem>

#include "tests/kit/TempDir.h"

namespace kit {

inline void WritePackArt(const std::filesystem::path& pack) {
    const char* svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
    for (const char* sprite : {"bg.svg", "loud.svg", "on.svg", "off.svg", "idle.svg", "inactive.svg"})
        WriteFile(pack / "sprites" / sprite, svg);
    WriteFile(pack / "skeletons/dance.json",
              R"({"bones": [{"name": "root"}], "skins": {"default": {}},
                  "animations": {"Sound_1": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 9}]}}}}})");
}

}  // namespace kit
