// The Sandbox screen set as a player sees it: pixels of a headless screenshot where each piece must be,
// and real taps and drags through the protocol.
#include <SDL_image.h>

#include "tests/e2e/QuivProcess.h"

namespace {
using e2e::RectOf;

// Checks the screen from outside, by picture and by taps. The tree answer gives each object's
// rect, and the same numbers serve as pixel positions in the screenshot, which Picture loads and
// samples. Near compares a single point with an expected colour, while Covered tells how much of a
// rect differs from the background, for text and a skeleton whose exact pixels are not fixed. The
// second test needs no picture: it compares component fields before and after a drag.
struct Pixel {
    int r, g, b;
};

// Owns the loaded surface and frees it in the destructor. Ok must be true before At or Covered is
// called, since both read the surface without a null check.
class Picture {
public:
    explicit Picture(const std::string& path) : surface(IMG_Load(path.c_str())) {
        // At reads bytes in the order red, green, blue, which RGBA32 guarantees on any byte order
        // of the machine. If the conversion fails the surface becomes null and Ok reports it.
        if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(surface);
            surface = converted;
        }
    }
    ~Picture() { if (surface) SDL_FreeSurface(surface); }
    bool Ok() const { return surface != nullptr; }
    Pixel At(float x, float y) const {
        // The pitch is the length of a row in bytes and may include padding, so it is used in
        // place of width * 4. The fraction is cut off and the point must lie inside the picture.
        const auto* p = static_cast<const uint8_t*>(surface->pixels) + int(y) * surface->pitch + int(x) * 4;
        return {p[0], p[1], p[2]};
    }
    // Share of pixels inside the rect that differ from `background` by more than `tolerance`.
    double Covered(const std::vector<float>& r, Pixel background, int tolerance = 40) const {
        int hit = 0, all = 0;
        // Every second pixel both ways is enough for a share: a rect of 100 by 40 gives 50 * 20 =
        // 1000 samples.
        for (int y = int(r[1]); y < int(r[1] + r[3]); y += 2)
            for (int x = int(r[0]); x < int(r[0] + r[2]); x += 2, ++all) {
                const Pixel p = At(float(x), float(y));
                hit += std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > tolerance;
            }
        // A rect without area yields 0, not a division by zero.
        return all ? double(hit) / all : 0;
    }

private:
    SDL_Surface* surface;
};

// The tolerance is for the three channels together: being 10 off in each adds up to 30 and still
// passes.
bool Near(Pixel p, Pixel want, int tolerance = 30) {
    return std::abs(p.r - want.r) + std::abs(p.g - want.g) + std::abs(p.b - want.b) <= tolerance;
}

TEST(SandboxTest, ScreenshotShowsEveryPieceWhereItMustBe) {
    kit::TempDir dir{"e2e"};
    const std::string shot = (dir.path / "sandbox.png").string();
    const auto run = e2e::RunQuiv(dir.path, "step 20\ntree\nscreenshot " + shot + "\nquit\n", "--headless --start Sandbox");
    ASSERT_EQ(run.answers.size(), 4u) << run.raw;
    const auto& tree = run.answers[1];
    Picture pic(shot);
    ASSERT_TRUE(pic.Ok());
    const Pixel paper{245, 240, 230};

    const auto dial = RectOf(tree, "Sandbox/RadialFill");
    ASSERT_EQ(dial.size(), 4u);
    // A quarter of the width on both axes lands inside the circle: with a width of 200 the point
    // is about 71 from the centre, within the radius of 100. Since y grows downwards, cy - q is
    // the upper half.
    const float cx = dial[0] + dial[2] / 2, cy = dial[1] + dial[3] / 2, q = dial[2] / 4;
    EXPECT_TRUE(Near(pic.At(cx + q, cy - q), {250, 115, 89})) << "the first quarter clockwise from the top is filled";
    EXPECT_TRUE(Near(pic.At(cx - q, cy + q), {217, 209, 199})) << "the opposite quarter shows the track";
    EXPECT_TRUE(Near(pic.At(cx - q, cy - q), {217, 209, 199})) << "the fourth quarter is not filled";

    for (const char* text : {"Sandbox/Title", "Sandbox/Scripts"}) {
        const auto r = RectOf(tree, text);
        ASSERT_EQ(r.size(), 4u) << text;
        // Thin glyphs cover little of their rect, so a small share already proves that something
        // was drawn.
        EXPECT_GT(pic.Covered(r, paper), 0.03) << text << " has drawn glyphs";
    }
    const auto star = RectOf(tree, "Sandbox/Toggle");
    ASSERT_EQ(star.size(), 4u);
    const Pixel mid = pic.At(star[0] + star[2] / 2, star[1] + star[3] / 2);
    EXPECT_GT(mid.r, 200);
    EXPECT_GT(mid.g, 150);
    EXPECT_LT(mid.b, 120) << "the toggle's star is yellow";
    const auto item = RectOf(tree, "Sandbox/List/Content/Item_0");
    ASSERT_EQ(item.size(), 4u);
    const Pixel button = pic.At(item[0] + item[2] / 4, item[1] + item[3] / 2);
    EXPECT_GT(button.b, 200);
    EXPECT_LT(button.r, 120) << "the first list button is blue";
    const auto dancer = RectOf(tree, "Sandbox/Dancer");
    ASSERT_EQ(dancer.size(), 4u);
    EXPECT_GT(pic.Covered(dancer, paper), 0.05) << "the skeleton is drawn";
}

TEST(SandboxTest, TapFiresTheButtonAndADragOnTheListScrollsWithoutFiring) {
    kit::TempDir dir{"e2e"};
    const auto run = e2e::RunQuiv(dir.path,
                                  "step 5\n"
                                  "click Sandbox/Press\n"
                                  "inspect SandboxProbe\n"
                                  "inspect ScrollView\n"
                                  "drag 300 1300 300 1000 0.3\n"
                                  "step 30\n"
                                  "inspect SandboxProbe\n"
                                  "inspect ScrollView\n",
                                  "--headless --start Sandbox");
    ASSERT_EQ(run.answers.size(), 8u) << run.raw;
    // The tap before the drag sets the count to 1, so a drag that fired a button would be seen as
    // a higher number.
    EXPECT_EQ(run.answers[2]["components"][0]["fields"]["Presses"], 1) << run.answers[2].dump();
    EXPECT_EQ(run.answers[6]["components"][0]["fields"]["Presses"], 1) << "a drag is not a tap";
    // Compares all fields of the scroll view as text, so no single one has to be named.
    EXPECT_NE(run.answers[3]["components"][0]["fields"].dump(), run.answers[7]["components"][0]["fields"].dump())
        << "the list moved";
}

}  // namespace
