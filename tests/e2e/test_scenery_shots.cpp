// The scenery as a player sees it, in headless screenshots: two of the home
// screen a second apart show the notes of the background scrolled sideways by
// the set speed, and the picture seamless where the texture wraps round; a won
// level shows confetti, which is gone once it has run.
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

// Pixels of one of the confetti's colours in the rows [y0, y1).
int ConfettiPixels(const std::string& path, int y0, int y1) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return -1;
    const int palette[][3] = {{255, 77, 89}, {255, 204, 51}, {77, 204, 255}, {128, 255, 102}, {230, 102, 255}};
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < s->w; ++x) {
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            for (const auto& c : palette) n += std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) < 12;
        }
    SDL_FreeSurface(s);
    return n;
}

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

TEST(ScenerySnapshotTest, TheBackgroundScrollsBySetSpeedAndWrapsWithoutASeam) {
    kit::TempDir dir{"e2e"};
    e2e::SkipDailyBonus(dir / "data");  // the first day's bonus would cover the home screen
    const std::string a = (dir.path / "home_a.png").string(), b = (dir.path / "home_b.png").string();
    const auto run = e2e::RunQuiv(dir.path, "wait 7\nscreenshot " + a + "\nwait 1\nscreenshot " + b + "\nquit\n",
                                  "--headless");
    ASSERT_EQ(run.answers.size(), 5u) << run.raw;
    // Between the last theme button and the menu row only the scrolling notes vary along a row.
    const Band first = ReadBand(a, 1495, 1525), second = ReadBand(b, 1495, 1525);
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

TEST(ScenerySnapshotTest, AWonLevelShowsConfettiThatIsGoneOnceItHasRun) {
    kit::TempDir dir{"e2e"};
    e2e::SkipDailyBonus(dir / "data");  // the first day's bonus would cover the home screen
    const std::string before = (dir.path / "before.png").string(), won = (dir.path / "won.png").string();
    const auto run = e2e::RunQuiv(dir.path,
                                  "wait 6.6\nclick Canvas/Home/Theme_0\nwait 1\n"
                                  "screenshot " + before + "\n"                          // 3
                                  "click Canvas/Stage/Stage/TopBar/Win\nwait 2.3\n"
                                  "screenshot " + won + "\n"                             // 6
                                  "inspect ParticleEffect\n"                             // 7
                                  "wait 5\ninspect ParticleRecycler\n"                  // 9
                                  "quit\n",
                                  "--headless");
    ASSERT_EQ(run.answers.size(), 11u) << run.raw;
    // The win's confetti; the menus carry effects of their own (the shop's, a day card's), not playing.
    nlohmann::json confetti;
    for (const auto& c : run.answers[7]["components"])
        if (c["path"] == "Canvas/Confetti/Confetti") confetti = c;
        else EXPECT_EQ(c["fields"]["Playing"], false) << c.dump();
    ASSERT_TRUE(confetti.is_object()) << run.answers[7].dump();
    EXPECT_EQ(confetti["fields"]["Playing"], true);
    EXPECT_GT(confetti["fields"]["Particles"], 0);
    // The confetti flies over the top of the stage, where the stage itself shows little of its colours.
    const int without = ConfettiPixels(before, 0, 400), with = ConfettiPixels(won, 0, 400);
    EXPECT_GT(with, without + 2000) << "confetti on screen (" << without << " such pixels before the win)";
    EXPECT_TRUE(run.answers[9]["components"].empty()) << "removed by its recycler: " << run.answers[9].dump();
}

}  // namespace
