// Line breaking and alignment, measured with a fixed-pitch stand-in font.
#include <gtest/gtest.h>

#include "engine/gfx/RichText.h"
#include "engine/gfx/TextLayout.h"

namespace {
using namespace engine::gfx;
using engine::Color;

// ASCII characters are half the size wide, every other character the full size;
// bold adds one pixel per character. Lines are 1.25 × size apart.
struct FixedPitch : TextMeasure {
    float Width(std::string_view s, int size, bool bold) override {
        float w = 0;
        for (unsigned char c : s) {
            if ((c & 0xC0) == 0x80) continue;
            w += (c < 0x80 ? size / 2.0f : float(size)) + (bold ? 1 : 0);
        }
        return w;
    }
    float LineHeight(int size) override { return size * 1.25f; }
    float Ascent(int size) override { return float(size); }
};

std::vector<std::string> Lines(const TextBlock& b) {
    std::vector<std::string> out;
    for (const TextLine& l : b.lines) out.push_back(l.Text());
    return out;
}

TextBlock Lay(const std::string& text, float width, bool wrap = true, HAlign h = HAlign::Left, VAlign v = VAlign::Top, float height = 100) {
    FixedPitch m;
    return LayoutText(ParseRichText(text, {20, Color::White(), false}), {width, height, h, v, wrap}, m);
}

using L = std::vector<std::string>;

TEST(TextLayoutTest, BreaksWhereTheScriptAllows) {
    struct Case {
        const char* text;
        float width;  // at size 20: ASCII 10 px, CJK 20 px a character
        L want;
    };
    const Case cases[] = {
        {"Daily Bonus", 200, {"Daily Bonus"}},
        {"Daily Bonus", 110, {"Daily Bonus"}},        // exactly fits
        {"Daily Bonus", 100, {"Daily", "Bonus"}},     // the space at the break goes
        {"Get the daily bonus", 80, {"Get the", "daily", "bonus"}},
        {"每日奖励", 80, {"每日奖励"}},
        {"每日奖励", 60, {"每日奖", "励"}},           // between any two characters
        {"每日奖励", 40, {"每日", "奖励"}},
        {"领取奖励，明天再来", 80, {"领取奖", "励，明天", "再来"}},  // the comma stays with the character before it
        {"「每日」奖励", 40, {"「每", "日」", "奖励"}},  // opening marks stay with the one after
        {"Tap 每日奖励 now", 90, {"Tap 每日", "奖励 now"}},
        {"Supercalifragilistic", 100, {"Supercalif", "ragilistic"}},  // too long a word is cut
        {"  indented", 200, {"  indented"}},           // leading spaces of a paragraph stay
        {"one\ntwo three", 200, {"one", "two three"}},
        {"one\n\ntwo", 200, {"one", "", "two"}},
        {"end\n", 200, {"end", ""}},
        {"", 200, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(Lay(c.text, c.width)), c.want) << c.text << " in " << c.width;
}

TEST(TextLayoutTest, NoWrapKeepsOneLinePerParagraph) {
    EXPECT_EQ(Lines(Lay("Get the daily bonus", 30, false)), (L{"Get the daily bonus"}));
    EXPECT_EQ(Lines(Lay("每日奖励\nDaily Bonus", 30, false)), (L{"每日奖励", "Daily Bonus"}));
}

TEST(TextLayoutTest, StyledRunsBecomePiecesOnOneBaseline) {
    const TextBlock b = Lay("a<size=40>B</size><b>cd</b>", 500);
    ASSERT_EQ(b.lines.size(), 1u);
    const auto& p = b.lines[0].pieces;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[1].x, 10);
    EXPECT_EQ(p[2].x, 30);
    EXPECT_EQ(p[2].width, 22);  // bold: 2 × (10 + 1)
    EXPECT_TRUE(p[2].style.bold);
    // Ascent 40 for the big run, 20 for the others: their tops sit 20 px lower.
    EXPECT_EQ(p[1].y, 0);
    EXPECT_EQ(p[0].y, 20);
    EXPECT_EQ(b.lines[0].height, 50);
    EXPECT_EQ(b.width, 52);
}

TEST(TextLayoutTest, AWordSpanningStylesBreaksAsOne) {
    // "Da<b>ily</b>" is one word: it moves to the next line whole.
    EXPECT_EQ(Lines(Lay("Get Da<b>ily</b>", 60)), (L{"Get", "Daily"}));
}

TEST(TextLayoutTest, AlignsLinesAndTheBlockInTheBox) {
    struct Case {
        HAlign h;
        VAlign v;
        float firstX, lastX, top;
    };
    // Lines "ab" (20 px) and "abcd" (40 px), 25 px each, in a 100 × 100 box.
    const Case cases[] = {
        {HAlign::Left, VAlign::Top, 0, 0, 0},
        {HAlign::Center, VAlign::Middle, 40, 30, 25},
        {HAlign::Right, VAlign::Bottom, 80, 60, 50},
    };
    for (const Case& c : cases) {
        const TextBlock b = Lay("ab\nabcd", 100, true, c.h, c.v, 100);
        ASSERT_EQ(b.lines.size(), 2u);
        EXPECT_EQ(b.lines[0].pieces[0].x, c.firstX);
        EXPECT_EQ(b.lines[1].pieces[0].x, c.lastX);
        EXPECT_EQ(b.lines[0].y, c.top);
        EXPECT_EQ(b.lines[1].y, c.top + 25);
        EXPECT_EQ(b.height, 50);
    }
}

TEST(TextLayoutTest, EmptyLinesTakeTheHeightOfTheirSize) {
    const TextBlock b = Lay("a<size=40>\n\n</size>b", 200);
    ASSERT_EQ(b.lines.size(), 3u);
    EXPECT_EQ(b.lines[1].height, 50);
    EXPECT_EQ(b.height, 25 + 50 + 25);
}

TEST(TextLayoutTest, MalformedUtf8StillLaysOut) {
    // A lone continuation byte and a cut-off three-byte sequence.
    const TextBlock b = Lay(std::string("ok \x80 z\xE6\xAF"), 500);
    ASSERT_EQ(b.lines.size(), 1u);
    EXPECT_EQ(b.lines[0].Text(), std::string("ok \x80 z\xE6\xAF"));
}

}  // namespace
