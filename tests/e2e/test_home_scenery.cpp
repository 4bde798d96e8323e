// The home screen's scenery as a player sees it: two headless screenshots a
// second apart show the notes of the background scrolled sideways by the set
// speed, and the picture seamless where the texture wraps round.
#include <SDL_image.h>

#include <cmath>
#include <limits>

#include "tests/e2e/QuivProcess.h"

namespace {

// One band of rows as grey levels, column by column.
struct Band {
    int width = 0;
    std::vector<double> columns;  // mean brightness of each column over the band
};

Band ReadBand(const std::string& path, int y0, int y1) {
    Band band;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return band;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return band;
    band.width = s->w;
    band.columns.assign(size_t(s->w), 0);
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < s->w; ++x) {
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            band.columns[size_t(x)] += (p[0] + p[1] + p[2]) / 3.0 / (y1 - y0);
        }
    SDL_FreeSurface(s);
    return band;
}

TEST(HomeSceneryTest, TheBackgroundScrollsBySetSpeedAndWrapsWithoutASeam) {
    kit::TempDir dir{"e2e"};
    const std::string a = (dir.path / "home_a.png").string(), b = (dir.path / "home_b.png").string();
    const auto run = e2e::RunQuiv(dir.path, "wait 7\nscreenshot " + a + "\nwait 1\nscreenshot " + b + "\nquit\n",
                                  "--headless");
    ASSERT_EQ(run.answers.size(), 5u) << run.raw;
    // Between the last theme button and the skyline's roofs only the scrolling notes vary along a row.
    const Band first = ReadBand(a, 1505, 1535), second = ReadBand(b, 1505, 1535);
    ASSERT_EQ(first.width, 1080);
    ASSERT_EQ(second.width, 1080);
    double lo = 1e9, hi = -1e9;
    for (double c : first.columns) lo = std::min(lo, c), hi = std::max(hi, c);
    ASSERT_GT(hi - lo, 5) << "the band shows some of the pattern";

    // The second picture is the first turned round sideways: find by how much.
    int best = 0;
    double bestError = std::numeric_limits<double>::max(), stillError = 0;
    for (int shift = 0; shift < first.width; ++shift) {
        double error = 0;
        for (int x = 0; x < first.width; ++x)
            error += std::fabs(second.columns[size_t(x)] - first.columns[size_t((x + shift) % first.width)]);
        error /= first.width;
        if (shift == 0) stillError = error;
        if (error < bestError) bestError = error, best = shift;
    }
    // 90 UI units a second, set as a per-frame step of a 0.02 s fixed step: 0.1 of the texture (108 px) in 60 frames.
    EXPECT_NEAR(best, 108, 2) << "moved left by the set speed";
    EXPECT_GT(stillError, 8 * bestError) << "the two pictures differ where they stand (best " << bestError << ")";
    EXPECT_LT(bestError, 0.5) << "the whole band, the wrapped part included, matches: no seam, no gap";
}

}  // namespace
