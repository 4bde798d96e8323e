// The player's way to a locked beat without --for-testing, through the automation protocol of a
// running quiv (headless or in a window): the home screen, a theme, the first locked tile's padlock,
// the rewarded test video to its end, its close control. `press` taps a screen point (the protocol's
// `tap`, or a real mouse click in a window).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/kit/Process.h"
#include "tests/kit/Until.h"

namespace e2e {

// A rewarded video of 2 s and nothing else that covers the game.
inline constexpr const char* kRewardedOnly = R"({"mediation": {"formats": {"rewarded": {"latency": 0.3, "duration": 2},
    "interstitial": {"fill": 0}, "appOpen": {"fill": 0}, "banner": {"fill": 0}, "mrec": {"fill": 0}}},
    "direct": {"formats": {"appOpen": {"fill": 0}, "interstitial": {"fill": 0}}}, "analytics": {}, "attribution": {}})";

struct LockedTile {
    size_t index = 0;  // among the BeatItems, in tree order
    int id = -1;
    float x = 0, y = 0;  // the padlock's centre on screen
};

// The first locked tile on the stage, with its padlock's place.
inline LockedTile FindLockedTile(kit::Child& quiv) {
    LockedTile t;
    const auto items = quiv.Ask("inspect BeatItem")["components"];
    const auto tree = quiv.Ask("tree")["objects"];
    std::vector<nlohmann::json> tiles;  // the BeatItems' objects, in the same order
    for (size_t i = 0; i < tree.size(); ++i)
        for (const auto& c : tree[i]["components"])
            if (c == "BeatItem") tiles.push_back(nlohmann::json{{"at", i}});
    for (size_t k = 0; k < items.size() && k < tiles.size(); ++k) {
        if (items[k]["fields"]["locked"] != true || items[k]["active"] != true) continue;
        const size_t at = tiles[k]["at"];
        const std::string lock = tree[at]["path"].get<std::string>() + "/LockMark";
        for (size_t j = at + 1; j < tree.size(); ++j)
            if (tree[j]["path"] == lock && tree[j]["rect"].is_array()) {
                const auto r = tree[j]["rect"];
                t = {k, items[k]["fields"]["ID"].get<int>(), r[0].get<float>() + r[2].get<float>() / 2,
                     r[1].get<float>() + r[3].get<float>() / 2};
                return t;
            }
    }
    return t;
}

inline bool TileLocked(kit::Child& quiv, size_t index) {
    const auto items = quiv.Ask("inspect BeatItem")["components"];
    return index < items.size() && items[index]["fields"]["locked"] == true;
}

// From start to the unlocked beat; the answers are checked on the way.
inline void UnlockByWatching(kit::Child& quiv, const std::function<void(float, float)>& press, LockedTile& tile) {
    ASSERT_EQ(quiv.Ask("wait 7")["ok"], true);
    // Real frames come slower on a loaded machine: the home screen may still be under its cover when the
    // first click comes, so the theme is asked for again every 5 s until the stage shows (half a minute at most).
    int tries = 0;
    ASSERT_TRUE(kit::StepUntil([&] { return tile.id >= 0; }, [&] {
        if (tries++ % 10 == 0) quiv.Ask("click Canvas/Home/Theme_0");
        quiv.Ask("wait 0.5");
        tile = FindLockedTile(quiv);
    }, 60)) << "no locked tile on the pop stage";
    ASSERT_EQ(quiv.Ask("wait 1")["ok"], true);  // the level-break cover fades out first
    press(tile.x, tile.y);
    nlohmann::json ads;
    ASSERT_TRUE(kit::StepUntil([&] { return ads.is_object() && ads["fullScreen"].is_object(); },
                               [&] { quiv.Ask("wait 0.2"); ads = quiv.Ask("ads"); }, 100))
        << "the rewarded test video never came up: " << ads.dump();
    EXPECT_EQ(ads["fullScreen"]["name"], "Rewarded");
    EXPECT_EQ(ads["gameSoundMuted"], true);
    EXPECT_TRUE(TileLocked(quiv, tile.index)) << "no reward before the video's end";
    ASSERT_TRUE(kit::StepUntil([&] { return ads["fullScreen"].is_object() && ads["fullScreen"]["rewardGranted"] == true; },
                               [&] { quiv.Ask("wait 0.5"); ads = quiv.Ask("ads"); }, 60));
}

}  // namespace e2e
