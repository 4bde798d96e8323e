// The panels as a player sees them, in headless screenshots: a control's label stands out from what
// is behind it.
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "tests/e2e/QuivProcess.h"

namespace {

struct Shot {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s{nullptr, SDL_FreeSurface};
    explicit Shot(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return;
        s.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(loaded);
    }
    const uint8_t* At(int x, int y) const { return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4; }
};

// Relative luminance of an sRGB pixel, and the contrast ratio of two, as the usual text guidelines take them.
double Luminance(const uint8_t* p) {
    auto linear = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}
double Contrast(const uint8_t* a, const uint8_t* b) {
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

nlohmann::json RectOf(const nlohmann::json& tree, const std::string& path) {
    for (const auto& o : tree["objects"])
        if (o["path"] == path) return o["rect"];
    return {};
}

// The daily bonus's "No, thanks" fades in over the panel: the pixels it changes, between a picture just
// before its fade-in and one after, are its letters, and each must stand out from what was there before
// (a ratio of 4.5, the usual floor for text), at the reference size and in a small window.
TEST(PanelShotTest, TheDailyBonusWayOutIsReadableOnThePanel) {
    for (const char* screen : {"1080x1920", "540x960"}) {
        kit::TempDir dir{"e2e"};
        const std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
        const auto run = e2e::RunQuiv(dir.path,
                                      "wait 6.6\nclick Canvas/DailyBonus/Box/Claim\nwait 1.5\nscreenshot " + before +
                                          "\nwait 2.5\nscreenshot " + after + "\ntree\nquit\n",
                                      std::string("--headless --today 2026-12-20 --screen ") + screen);
        ASSERT_EQ(run.answers.size(), 8u) << run.raw;
        const auto rect = RectOf(run.answers[6], "Canvas/DailyBonus/Box/Skip");
        ASSERT_EQ(rect.size(), 4u) << screen;
        const Shot a(before), b(after);
        ASSERT_TRUE(a.s && b.s) << screen;
        const int x0 = std::max(0, int(rect[0])), y0 = std::max(0, int(rect[1]));
        const int x1 = std::min(a.s->w, int(rect[0]) + int(rect[2])), y1 = std::min(a.s->h, int(rect[1]) + int(rect[3]));
        // The pixel the label changes most is wholly covered by a letter: the label's own colour.
        int most = 0;
        const uint8_t* ink = nullptr;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int d = std::abs(a.At(x, y)[0] - b.At(x, y)[0]) + std::abs(a.At(x, y)[1] - b.At(x, y)[1]) +
                              std::abs(a.At(x, y)[2] - b.At(x, y)[2]);
                if (d > most) most = d, ink = b.At(x, y);
            }
        ASSERT_NE(ink, nullptr) << screen << ": the label never showed";
        int letters = 0, faint = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int d = std::abs(a.At(x, y)[0] - b.At(x, y)[0]) + std::abs(a.At(x, y)[1] - b.At(x, y)[1]) +
                              std::abs(a.At(x, y)[2] - b.At(x, y)[2]);
                if (d < 24) continue;
                ++letters;
                faint += Contrast(ink, a.At(x, y)) < 4.5;
            }
        EXPECT_GT(letters, 100) << screen;
        EXPECT_LE(faint, letters / 50) << screen << ": " << faint << " of " << letters << " letter pixels stand on too close a colour";
    }
}

}  // namespace
