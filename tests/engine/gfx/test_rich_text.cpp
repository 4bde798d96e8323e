// The rich-text subset: tags to styled runs, everything else literal.
#include <gtest/gtest.h>

#include "engine/gfx/RichText.h"

namespace {
using namespace engine::gfx;
using engine::Color;

constexpr RunStyle kBase{30, Color::White(), false};

RunStyle Sized(int n) { return {n, Color::White(), false}; }
RunStyle Bold() { return {30, Color::White(), true}; }
RunStyle Colored(Color c) { return {30, c, false}; }
TextRun T(std::string text, RunStyle s = kBase) { return {std::move(text), s, false}; }
TextRun Br(RunStyle s = kBase) { return {"", s, true}; }

std::string Show(const std::vector<TextRun>& runs) {
    std::string s;
    for (const TextRun& r : runs)
        s += r.lineBreak ? "[br]" : "[" + r.text + " s" + std::to_string(r.style.size) + (r.style.bold ? " b" : "") + "]";
    return s;
}

struct Case {
    const char* input;
    std::vector<TextRun> want;
};

TEST(RichTextTest, SplitsRunsAtTags) {
    const Color red{1, 0, 0, 1};
    const Color halfGreen{0, 1, 0, 0x80 / 255.0f};
    const Case cases[] = {
        {"", {}},
        {"Daily Bonus", {T("Daily Bonus")}},
        {"<size=48>每日</size>奖励", {T("每日", Sized(48)), T("奖励")}},
        {"<b>Daily</b> Bonus", {T("Daily", Bold()), T(" Bonus")}},
        {"<color=#FF0000>red</color>", {T("red", Colored(red))}},
        {"<color=#00ff0080>half</color>", {T("half", Colored(halfGreen))}},
        {"<color=\"#FF0000\">quoted</color>", {T("quoted", Colored(red))}},
        {"<B>caps</B>", {T("caps", Bold())}},
        // Nesting restores the outer value; closing one kind leaves the others in force.
        {"<size=10>a<size=20>b</size>c</size>", {T("a", Sized(10)), T("b", Sized(20)), T("c", Sized(10))}},
        {"<b><size=9>x</b>y</size>z", {T("x", {9, Color::White(), true}), T("y", Sized(9)), T("z")}},
        // Tags left open run to the end; empty tag pairs leave no empty runs.
        {"<b>open", {T("open", Bold())}},
        {"a<b></b>b", {T("ab")}},
        {"<b>a</b><b>b</b>", {T("ab", Bold())}},
        // Line breaks are runs of their own, carrying the style in force.
        {"one\ntwo", {T("one"), Br(), T("two")}},
        {"<size=50>a\n\nb</size>", {T("a", Sized(50)), Br(Sized(50)), Br(Sized(50)), T("b", Sized(50))}},
        {"a\r\nb", {T("a"), Br(), T("b")}},
        {"end\n", {T("end"), Br()}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.input, kBase), c.want) << c.input << " gave " << Show(ParseRichText(c.input, kBase));
}

TEST(RichTextTest, UnknownOrBrokenTagsStayLiteral) {
    const char* literal[] = {
        "<i>x</i>",           "<size=abc>x",     "<size=0>x",      "<size=1000>x", "<size=>x",
        "<color=red>x",       "<color=#FFF>x",   "<color=#GG0000>x", "</b>x",       "</size>",
        "a < b > c",          "1 < 2",           "<b",              "<>",           "x <size=20",
    };
    for (const char* input : literal) {
        const auto runs = ParseRichText(input, kBase);
        ASSERT_EQ(runs.size(), 1u) << input << " gave " << Show(runs);
        EXPECT_EQ(runs[0].text, input);
        EXPECT_EQ(runs[0].style, kBase) << input;
    }
}

TEST(RichTextTest, LiteralTagsMixWithRealOnes) {
    EXPECT_EQ(ParseRichText("<b><i>x</i></b>", kBase), (std::vector<TextRun>{T("<i>x</i>", Bold())}));
    // A '<' that a newline cuts off from its '>' is text, and the newline still breaks.
    EXPECT_EQ(ParseRichText("a<b\n>c", kBase), (std::vector<TextRun>{T("a<b"), Br(), T(">c")}));
}

}  // namespace
