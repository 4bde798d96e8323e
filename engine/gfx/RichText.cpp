/*
 * Parses the markup in one pass from left to right, with no tree. ParseRichText finds line breaks
 * and tag bodies and feeds them in order to Parser, which keeps the style in force and a list of
 * open tags. Text takes whatever style is current when it is handed over, so pending text must be
 * delivered before a tag changes that style. Nothing is an error: what Parser refuses stays in the
 * output as text.
 */
#include "engine/gfx/RichText.h"

#include <optional>

namespace engine::gfx {
namespace {

// ParseSize also limits the value to three characters, so raising this alone would not admit
// larger sizes.
constexpr int kMaxSize = 999;

// Changes ASCII letters only, so UTF-8 bytes and the length stay the same and offsets found in the
// result also fit the original.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string_view Unquote(std::string_view v) {
    // The minimum of 2 keeps a lone quote from serving as both ends. Mismatched quotes stay, and
    // the value parsers then reject them.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

std::optional<int> ParseSize(std::string_view v) {
    v = Unquote(v);
    // Three digits at most keep n far from overflow. Leading zeros count: 048 is 48, while 0048 is
    // refused.
    if (v.empty() || v.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kMaxSize) return std::nullopt;
    return n;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> ParseColor(std::string_view v) {
    v = Unquote(v);
    // The lengths include the '#'. Both are odd, so the loop below always finds its digits in
    // pairs.
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
    // Alpha stays 1 when only six digits are given: #FF8000 becomes 1, 128/255 (about 0.502), 0,
    // 1.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < v.size(); i += 2, ++k) {
        const int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        ch[k] = float(hi * 16 + lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

enum class Kind { Size, Color, Bold };

struct Open {
    Kind kind;
    RunStyle before;  // what closing restores for this kind
};

class Parser {
public:
    explicit Parser(const RunStyle& base) : style(base) {}

    void Text(std::string_view s) {
        if (s.empty()) return;
        // A break's run is never extended, even if its style matches. Since empty text is dropped,
        // a<b></b>b comes out as the single run "ab".
        if (!runs.empty() && !runs.back().lineBreak && runs.back().style == style) runs.back().text += s;
        else runs.push_back({std::string(s), style, false});
    }
    void Break() { runs.push_back({std::string(), style, true}); }

    // Applies the tag body (between < and >); false when it is not one of ours.
    bool Tag(std::string_view body) {
        // Only the comparison uses the lowered copy; values are cut from body. The match is exact,
        // so a space inside the brackets makes the tag literal text.
        const std::string tag = Lower(body);
        if (tag == "b") return Push(Kind::Bold, [](RunStyle& s) { s.bold = true; });
        if (tag == "/b") return Pop(Kind::Bold);
        if (tag == "/size") return Pop(Kind::Size);
        if (tag == "/color") return Pop(Kind::Color);
        if (tag.starts_with("size=")) {
            const auto n = ParseSize(body.substr(5));
            // With a bad value Push is not reached, so the style and the open list stay untouched.
            return n && Push(Kind::Size, [&](RunStyle& s) { s.size = *n; });
        }
        if (tag.starts_with("color=")) {
            const auto c = ParseColor(body.substr(6));
            return c && Push(Kind::Color, [&](RunStyle& s) { s.color = *c; });
        }
        return false;
    }

    std::vector<TextRun> runs;

private:
    template <class F>
    bool Push(Kind kind, F&& change) {
        // The style is saved before the change, so the entry holds what closing must bring back.
        open.push_back({kind, style});
        change(style);
        return true;
    }
    // Closing restores only the closed kind's property, so overlapping tags
    // (<b><size=9>x</b>y</size>) keep the other property in force.
    bool Pop(Kind kind) {
        // Searches from the latest tag. With base size 32, <size=10>a<size=20>b</size>c</size>
        // gives c size 10 and later text 32 again.
        for (size_t i = open.size(); i-- > 0;) {
            if (open[i].kind != kind) continue;
            const RunStyle& was = open[i].before;
            switch (kind) {
                case Kind::Size: style.size = was.size; break;
                case Kind::Color: style.color = was.color; break;
                case Kind::Bold: style.bold = was.bold; break;
            }
            // The entry may lie in the middle. Those after it can stay, because each is used only
            // for its own kind's property.
            open.erase(open.begin() + long(i));
            return true;
        }
        return false;
    }

    RunStyle style;
    std::vector<Open> open;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const RunStyle& base) {
    Parser p(base);
    // The start of the text not yet handed to the parser; i runs ahead of it.
    size_t plainFrom = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            p.Text(text.substr(plainFrom, i - plainFrom));
            // \r\n is one break; a lone \r (old Mac files) is one too.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            p.Break();
            plainFrom = ++i;
            continue;
        }
        if (c == '<') {
            // A tag may not contain another '<' or a newline. In "a < b <b>c" the first '<' meets
            // the second one before any '>', so it remains plain text.
            const size_t close = text.find_first_of("<>\n", i + 1);
            if (close != std::string_view::npos && text[close] == '>') {
                const std::string_view body = text.substr(i + 1, close - i - 1);
                p.Text(text.substr(plainFrom, i - plainFrom));
                if (p.Tag(body)) {
                    plainFrom = i = close + 1;
                    continue;
                }
                // Not ours: it stays as text, starting at the '<'.
                plainFrom = i;
                // The refused tag holds no '<' or newline, so the scan can jump past it. In
                // "x<i>y" the "x" is delivered first, then "<i>y" joins the same run.
                i = close + 1;
                continue;
            }
        }
        ++i;
    }
    // At the end of the text this is an empty piece, which Text ignores, so empty input gives no
    // runs.
    p.Text(text.substr(plainFrom));
    return std::move(p.runs);
}

}  // namespace engine::gfx
