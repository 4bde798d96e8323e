// Fitting a window to the usable area of a small screen.
#include <gtest/gtest.h>

#include "engine/gfx/Window.h"

namespace {
using engine::gfx::FitInside;
using engine::gfx::PixelSize;

TEST(WindowFitTest, ASizeLargerThanTheRoomShrinksToFitKeepingItsShape) {
    const struct {
        PixelSize wanted, room, fitted;
    } cases[] = {
        {{540, 960}, {1920, 1080}, {540, 960}},    // fits: unchanged
        {{1080, 1920}, {1920, 1050}, {590, 1050}}, // too tall: the height decides
        {{1080, 1920}, {800, 600}, {337, 600}},
        {{1600, 900}, {1280, 1024}, {1280, 720}},  // too wide: the width decides
        {{540, 960}, {540, 960}, {540, 960}},      // exactly the room
        {{5000, 10}, {100, 100}, {100, 1}},        // never below one pixel
        {{540, 960}, {0, 0}, {540, 960}},          // the screen's size unknown: as asked
    };
    for (const auto& c : cases) {
        const PixelSize got = FitInside(c.wanted, c.room);
        EXPECT_EQ(got, c.fitted) << c.wanted.width << "x" << c.wanted.height << " in " << c.room.width << "x" << c.room.height;
        if (c.room.width > 0) {
            EXPECT_TRUE(got.width <= c.room.width && got.height <= c.room.height);
        }
    }
}

}  // namespace
