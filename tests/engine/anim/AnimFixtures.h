// Small skeleton texts shared by the anim tests.
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/SkeletonLoader.h"

namespace anim_test {

// root -> arm -> hand; a polygon on root, a sprite on hand, an empty slot, a colour-variant skin.
inline const char* kFigure = R"({
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "rotation": 90, "scaleX": 2, "scaleY": 3},
    {"name": "hand", "parent": "arm", "x": 5, "rotation": 90}
  ],
  "slots": [
    {"name": "body", "bone": "root", "color": "ff000080", "attachment": "box"},
    {"name": "glove", "bone": "hand", "attachment": "mitt"},
    {"name": "hat", "bone": "root"}
  ],
  "skins": {
    "default": {
      "body": {"box": {"type": "polygon", "color": "ffffffff", "vertices": [[0, 0], [2, 0], [2, 2], [0, 2]]}},
      "glove": {"mitt": {"type": "sprite", "path": "sprites/mitt.svg", "width": 4, "height": 2, "x": 1}},
      "hat": {"cap": {"type": "polygon", "color": "00ff00ff", "vertices": [[0, 0], [1, 0], [0, 1]]}}
    },
    "blue": {
      "body": {"box": {"type": "polygon", "color": "0000ffff", "vertices": [[0, 0], [3, 0], [3, 3], [0, 3]]}}
    }
  }
})";

// One bone "b" (setup x 1, y 2, rotation 10, scaleX 2) and one slot "s" with
// attachments "one" and "two", and animations for the state tests.
inline const char* kMover = R"({
  "bones": [
    {"name": "root"},
    {"name": "b", "parent": "root", "x": 1, "y": 2, "rotation": 10, "scaleX": 2}
  ],
  "slots": [
    {"name": "s", "bone": "b", "attachment": "one"}
  ],
  "skins": {
    "default": {
      "s": {
        "one": {"type": "polygon", "vertices": [[0, 0], [1, 0], [0, 1]]},
        "two": {"type": "polygon", "vertices": [[0, 0], [2, 0], [0, 2]]}
      }
    }
  },
  "animations": {
    "Keys": {
      "bones": {"b": {
        "rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
        "translate": [{"time": 0, "x": 0, "y": 0, "stepped": true}, {"time": 0.5, "x": 10, "y": 20}],
        "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 1}]
      }},
      "slots": {"s": {
        "color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00000000"}],
        "attachment": [{"time": 0, "name": "one"}, {"time": 0.5, "name": null}, {"time": 0.75, "name": "two"}]
      }}
    },
    "Ramp": {"bones": {"b": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 100}]}}},
    "Ramp2": {"bones": {"b": {"translate": [{"time": 0, "x": 0}, {"time": 2, "x": 100}]}}},
    "HoldA": {"bones": {"b": {
      "rotate": [{"time": 0, "angle": 160}, {"time": 1, "angle": 160}],
      "translate": [{"time": 0, "x": 10}, {"time": 1, "x": 10}]
    }}},
    "HoldB": {"bones": {"b": {
      "rotate": [{"time": 0, "angle": -180}, {"time": 1, "angle": -180}],
      "translate": [{"time": 0, "x": 30}, {"time": 1, "x": 30}]
    }}},
    "Turn": {"bones": {"b": {"rotate": [{"time": 0, "angle": 20}, {"time": 1, "angle": 20}]}}},
    "Grow": {"bones": {"b": {"scale": [{"time": 0, "x": 2, "y": 2}, {"time": 1, "x": 2, "y": 2}]}}},
    "Short": {"bones": {"b": {"rotate": [{"time": 0, "angle": 5}, {"time": 0.25, "angle": 5}]}}},
    "Static": {"slots": {"s": {"attachment": [{"time": 0, "name": "two"}]}}}
  }
})";

// Builds the shared, read-only data that skeletons and animation states take, from one of the
// texts above or from a text a test writes itself. The source argument is only a label, not a path
// that is opened: the loader keeps it in the data's Source and log lines start with it. Tests that
// compare whole messages, such as "test.json: SetAnimation: no animation 'Sound_9'", therefore
// rely on the default label.
inline std::shared_ptr<const engine::SkeletonData> Load(const char* text, const std::string& source = "test.json") {
    // Nothing is kept between calls, so a test that needs two unrelated sets of data, for example
    // to see a mismatch refused, simply calls this twice with different texts and labels.
    auto data = engine::LoadSkeletonDataFromText(text, source);
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and so cannot be
    // used in a function that returns one. A failed load is thus recorded, but the code carries
    // on.
    EXPECT_NE(data, nullptr) << "fixture " << source << " must load";
    // This is null after a failed load. Tests that go on to read the data put an ASSERT on the
    // result first, so that they stop there instead of dereferencing null.
    return data;
}

}  // namespace anim_test
