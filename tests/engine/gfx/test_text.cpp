// Text drawn with the real font: both scripts, tags, wrapping, a missing font.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/core/Log.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Renderer.h"
#include "tests/engine/gfx/GfxTestSupport.h"
#include "tests/kit/TempDir.h"

namespace {
using namespace engine::gfx;
using engine::Color;
using engine::Rect;

// A cleared frame reads back as this opaque black. The scans in this file compare with it exactly,
// so even a faint smoothed edge of a glyph counts as ink.
constexpr Rgba8 kBackground{0, 0, 0, 255};

// The font is loaded once for the whole suite and shared, while each test gets a fresh fixture
// object and with it its own renderer. SetUp hands the shared font to that renderer and clears the
// frame, so no test sees another's drawing.
struct TextRenderTest : ::testing::Test {
    static inline std::shared_ptr<Font> font;
    static void SetUpTestSuite() { font = std::make_shared<Font>(); }
    static void TearDownTestSuite() { font.reset(); }

    Renderer r{400, 300};
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to draw or
        // measure with a font that did not load.
        ASSERT_TRUE(font->Ok()) << "fonts-noto-cjk is a build dependency";
        r.SetFont(font);
        r.Clear(Color::Black());
    }
    // Present comes before the read, so the image holds what was drawn since the last clear.
    Image Frame() {
        r.Present();
        return r.ReadPixels();
    }
};

TEST_F(TextRenderTest, DefaultFontIsTheChineseFaceOfNotoCjk) {
    EXPECT_EQ(font->Path(), Font::kNotoCjk);
    // A font collection holds several faces in one file, so the path alone does not tell which one
    // is in use.
    EXPECT_EQ(font->Face(), 2);
}

TEST_F(TextRenderTest, BothScriptsInkInsideTheirBoxAndNowhereElse) {
    struct Case {
        const char* text;
        int size;
        HAlign h;
        VAlign v;
    };
    const Case cases[] = {
        {"每日奖励", 40, HAlign::Left, VAlign::Top},
        {"Daily Bonus", 40, HAlign::Center, VAlign::Middle},
        {"<b>每日</b> Bonus\n<size=20>small print</size>", 40, HAlign::Right, VAlign::Bottom},
        {"领取每日奖励，明天再来领取更多金币 and come back tomorrow", 24, HAlign::Center, VAlign::Top},
    };
    // The box's right and bottom edges are 50 + 280 = 330 and 60 + 160 = 220, the limits passed to
    // the ink count below. Change them together.
    const Rect box{50, 60, 280, 160};
    for (const Case& c : cases) {
        r.Clear(Color::Black());
        r.DrawText(c.text, box, {c.size, Color::White(), false, 1, c.h, c.v});
        const auto ink = gfxtest::CountInk(Frame(), kBackground, 50, 60, 330, 220);
        // Without this lower bound a blank frame would pass, since it has no ink outside the box
        // either.
        EXPECT_GT(ink.inside, 200) << c.text;
        EXPECT_EQ(ink.outside, 0) << c.text;
    }
}

TEST_F(TextRenderTest, AlignmentMovesTheInk) {
    // The same word drawn left and right in a wide box: its ink starts far apart.
    auto firstInkColumn = [&](HAlign h) {
        r.Clear(Color::Black());
        r.DrawText("奖励", {0, 0, 400, 100}, {40, Color::White(), false, 1, h, VAlign::Top});
        const Image img = Frame();
        // Columns form the outer loop, so the first pixel found is the leftmost ink of the whole
        // frame. A blank frame gives -1, which the check that left is at least 0 catches.
        for (int x = 0; x < img.width; ++x)
            for (int y = 0; y < img.height; ++y)
                if (img.At(x, y) != kBackground) return x;
        return -1;
    };
    const int left = firstInkColumn(HAlign::Left), center = firstInkColumn(HAlign::Center), right = firstInkColumn(HAlign::Right);
    EXPECT_GE(left, 0);
    EXPECT_LT(left, 10);
    EXPECT_NEAR(center, 160, 10);  // two 40 px characters centred in 400
    // The word is 80 px wide, so it starts at 400 - 80 = 320. The tolerance of 10 allows for the
    // blank margin inside a glyph's own cell.
    EXPECT_NEAR(right, 320, 10);
}

TEST_F(TextRenderTest, ColourTagsAndStyleColourTintTheGlyphs) {
    r.DrawText("<color=#FF0000>每日</color>奖励", {0, 0, 400, 100}, {60, {0, 0, 1, 1}, false});
    const Image img = Frame();
    int red = 0, blue = 0, other = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Rgba8 p = img.At(x, y);
            if (p == kBackground) continue;
            // Two characters at 60 px put the change of colour at x = 120. Smoothed edges over
            // black only darken a pure red or blue, so the other channels stay 0. The right colour
            // on the wrong side counts as other.
            if (p.g == 0 && p.b == 0 && p.r > 0) (x < 120 ? red : other)++;
            else if (p.r == 0 && p.g == 0 && p.b > 0) (x >= 120 ? blue : other)++;
            else other++;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);
    EXPECT_EQ(other, 0);
}

TEST_F(TextRenderTest, BoldAndBiggerTextHaveMoreInk) {
    auto ink = [&](const char* text) {
        r.Clear(Color::Black());
        r.DrawText(text, {0, 0, 400, 300}, {30, Color::White(), false});
        // The box is empty, so all ink lies outside it and this is the total for the frame.
        return gfxtest::CountInk(Frame(), kBackground, 0, 0, 0, 0).outside;
    };
    const int plain = ink("Daily 奖励"), bold = ink("<b>Daily 奖励</b>"), big = ink("<size=60>Daily 奖励</size>");
    EXPECT_GT(bold, plain * 11 / 10);
    // Twice the size covers about four times the area; three times leaves room for strokes that do
    // not scale exactly.
    EXPECT_GT(big, plain * 3);
}

TEST_F(TextRenderTest, WrapsLatinAtSpacesAndChineseBetweenCharacters) {
    const TextStyle style{32, Color::White(), false};
    const TextBlock& latin = r.LayoutOf("Collect your daily bonus every morning", {200, 300}, style);
    ASSERT_GE(latin.lines.size(), 2u);
    std::string joined;
    for (const TextLine& line : latin.lines) {
        EXPECT_LE(line.width, 200);
        // This has to stop the test, because front and back on an empty string are undefined.
        ASSERT_FALSE(line.Text().empty());
        EXPECT_NE(line.Text().front(), ' ');
        EXPECT_NE(line.Text().back(), ' ');
        // The space at a break belongs to neither line, so putting one back between lines must
        // give the original sentence.
        joined += (joined.empty() ? "" : " ") + line.Text();
    }
    EXPECT_EQ(joined, "Collect your daily bonus every morning");

    const std::string chinese = "领取每日奖励明天再来";
    const TextBlock& cjk = r.LayoutOf(chinese, {100, 300}, style);
    ASSERT_GE(cjk.lines.size(), 3u);
    joined.clear();
    for (const TextLine& line : cjk.lines) {
        EXPECT_LE(line.width, 100);
        // A break between Chinese characters drops nothing, so these lines join with no separator.
        joined += line.Text();
    }
    EXPECT_EQ(joined, chinese);
    // 32 px characters in 100 px: three to a line.
    EXPECT_EQ(cjk.lines[0].Text(), "领取每");
}

TEST_F(TextRenderTest, ClipCutsOverflowingText) {
    const Rect box{100, 100, 200, 40};
    // Three lines at 36 px need far more than the box's height of 40, so some of the text has to
    // be cut off.
    r.DrawText("Daily\nBonus\n每日奖励", box, {36, Color::White(), false, 1, HAlign::Left, VAlign::Top, true, true});
    const auto ink = gfxtest::CountInk(Frame(), kBackground, 100, 100, 300, 140);
    EXPECT_GT(ink.inside, 100);
    EXPECT_EQ(ink.outside, 0);
}

TEST(FontTest, MissingFontNamesWhereItLookedAndDrawsNothing) {
    // The capture must exist before the font does, because the messages checked below are logged
    // while the font is being constructed.
    engine::LogCapture log;
    auto font = std::make_shared<Font>("/nonexistent/mine.ttf", std::vector<std::string>{"/also/missing.ttc"});
    EXPECT_FALSE(font->Ok());
    EXPECT_TRUE(log.Contains("/nonexistent/mine.ttf"));
    EXPECT_TRUE(log.Contains("/also/missing.ttc"));
    EXPECT_TRUE(log.Contains("text will not be drawn"));

    Renderer r(200, 100);
    r.SetFont(font);
    r.Clear(Color::Black());
    r.DrawText("每日奖励 Daily Bonus", {0, 0, 200, 100}, {});
    r.Present();
    // Drawing with a font that failed to load has to be harmless: the frame stays black, and the
    // layout and the glyph rendering below come back empty.
    EXPECT_EQ(gfxtest::CountInk(r.ReadPixels(), kBackground, 0, 0, 0, 0).outside, 0);
    EXPECT_TRUE(r.LayoutOf("x", {10, 10}, {}).lines.empty());
    EXPECT_FALSE(font->Render("x", 20, false));
}

TEST(FontTest, BadExplicitFontFallsBackToTheDefault) {
    kit::TempDir dir{"gfx-font"};
    const std::string junk = dir.File("junk.ttf");
    // The temporary stream closes at the end of this statement, so the junk is on disk before the
    // font tries to read it.
    std::ofstream(junk) << "not a font";
    engine::LogCapture log;
    Font font(junk);
    EXPECT_TRUE(font.Ok());
    EXPECT_EQ(font.Path(), Font::kNotoCjk);
    // The file that was turned down is named once, even though loading succeeds in the end through
    // the fallback.
    EXPECT_EQ(log.Count(junk), 1u);
}

TEST(FontTest, ExplicitFontIsUsed) {
    // Named explicitly with nothing to fall back on; a collection still opens at its Chinese face.
    Font font(Font::kNotoCjk, {});
    EXPECT_TRUE(font.Ok());
    EXPECT_EQ(font.Face(), 2);
    // Four characters at 40 px advance by about 160 in all.
    EXPECT_GT(font.Width("每日奖励", 40, false), 150);
    EXPECT_GT(font.Width("每日奖励", 40, true), font.Width("每日奖励", 40, false));
}

}  // namespace
