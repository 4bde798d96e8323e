/*
 * Turns the runs into one flat list of characters, breaks each paragraph into lines as full as
 * they can be, then shifts the finished lines into the box. Run drives it: it gathers chars until
 * a line-break run or the end of the input, Paragraph picks the break positions, and Emit turns
 * each chosen range into a line with one piece per stretch of the same run. Place comes last,
 * because vertical alignment needs the height of the whole block. The characters hold run indexes
 * and byte offsets rather than text, so the runs must stay unchanged until Run returns.
 */
#include "engine/gfx/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine::gfx {
namespace {

// The byte range is kept beside the decoded code so that neighbouring characters of one run can be
// cut out of its text as a single substring, from the first begin to the last end.
struct Char {
    int run;
    size_t begin, end;  // bytes in the run's text
    char32_t code;
};

// Decodes one UTF-8 character at s[i]; a malformed byte counts as one U+FFFD
// so broken input still lays out (and the font shows its replacement glyph).
char32_t Decode(std::string_view s, size_t i, size_t& length) {
    // The cast matters where char is signed: a byte such as 0xE4 would otherwise be negative and
    // fail the comparisons below.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // Each failing path leaves the length at 1, so the caller steps over one bad byte and tries
    // again at the next.
    length = 1;
    if (c < 0x80) return c;
    int extra = 0;
    char32_t code = 0;
    if ((c & 0xE0) == 0xC0) { extra = 1; code = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; code = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; code = c & 0x07; }
    else return 0xFFFD;
    // The last continuation byte sits at i + extra, so a sequence cut off by the end of the text
    // is refused before it is read.
    if (i + size_t(extra) >= s.size()) return 0xFFFD;
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + size_t(k)) & 0xC0) != 0x80) return 0xFFFD;
        // Each continuation byte adds six bits: E4 B8 AD starts as 0x4, becomes 0x138 and ends as
        // 0x4E2D.
        code = (code << 6) | (b(i + size_t(k)) & 0x3F);
    }
    length = size_t(extra) + 1;
    return code;
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Closing marks stay with the character before them, opening marks with the one after.
bool NoBreakBefore(char32_t c) {
    static constexpr char32_t list[] = {',', '.', '!', '?', ';', ':', ')', ']', '}', '%', 0x3001, 0x3002, 0xFF0C, 0xFF0E,
                                        0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0xFF09, 0xFF3D, 0xFF5D, 0x3009, 0x300B, 0x300D,
                                        0x300F, 0x3011, 0x3015, 0x30FC, 0x201D, 0x2019, 0x2026};
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}
bool NoBreakAfter(char32_t c) {
    static constexpr char32_t list[] = {'(', '[', '{', 0xFF08, 0xFF3B, 0xFF5B, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x201C, 0x2018};
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

// One CJK neighbour is enough to allow a break, so Latin next to Han may be split, while two Latin
// letters never are. The two mark lists then veto it: a comma in the second place or an opening
// bracket in the first keeps the pair together.
bool BreakBetween(char32_t before, char32_t after) {
    return (IsCjk(before) || IsCjk(after)) && !NoBreakBefore(after) && !NoBreakAfter(before);
}

class Layouter {
public:
    Layouter(const std::vector<TextRun>& runs, const LayoutBox& box, TextMeasure& measure)
        : runs(runs), box(box), measure(measure) {}

    TextBlock Run() {
        for (int r = 0; r < int(runs.size()); ++r) {
            const TextRun& run = runs[size_t(r)];
            if (run.lineBreak) {
                // Called even with no characters gathered, so two line breaks in a row give a
                // blank line, as tall as the break's own style.
                Paragraph(run.style);
                chars.clear();
                continue;
            }
            for (size_t i = 0; i < run.text.size();) {
                size_t len = 1;
                const char32_t code = Decode(run.text, i, len);
                chars.push_back({r, i, i + len, code});
                i += len;
            }
        }
        // Text that ends in a line break still shows the empty line after it.
        if (!chars.empty() || (!runs.empty() && runs.back().lineBreak)) Paragraph(runs.back().style);
        Place();
        return std::move(block);
    }

private:
    // Measures stretch by stretch, since size and bold can change only where the run changes. The
    // characters of a stretch are neighbours in its text, so one substring covers them.
    float Width(size_t from, size_t to) {
        float w = 0;
        for (size_t i = from; i < to;) {
            size_t j = i;
            while (j < to && chars[j].run == chars[i].run) ++j;
            const TextRun& run = runs[size_t(chars[i].run)];
            w += measure.Width(std::string_view(run.text).substr(chars[i].begin, chars[j - 1].end - chars[i].begin), run.style.size, run.style.bold);
            i = j;
        }
        return w;
    }

    // Breaks the characters gathered since the last line break into lines.
    void Paragraph(const RunStyle& breakStyle) {
        const float maxWidth = box.wrap ? box.width : INFINITY;
        const size_t n = chars.size();
        // The current line starts at lineStart and its last accepted word ends at committed; both
        // index chars. Spaces seen after that word are counted in pending until it is known
        // whether another word follows on the same line.
        size_t lineStart = 0, committed = 0;
        float lineWidth = 0, pending = 0;
        bool any = false;
        size_t i = 0;
        while (i < n) {
            if (IsSpace(chars[i].code)) {
                size_t j = i;
                while (j < n && IsSpace(chars[j].code)) ++j;
                // Spaces are not committed here. They enter the line when a word after them fits,
                // and fall away at a break or at the end of the paragraph.
                pending += Width(i, j);
                i = j;
                continue;
            }
            size_t j = i + 1;
            while (j < n && !IsSpace(chars[j].code) && !BreakBetween(chars[j - 1].code, chars[j].code)) ++j;
            const float w = Width(i, j);
            // With a width of 100, a line of 60, a space of 5 and a word of 40 make 105, so the
            // line is emitted without the space and the word starts the next one. The 0.01 absorbs
            // float rounding, so a word that fits exactly stays.
            if (committed > lineStart && lineWidth + pending + w > maxWidth + 0.01f) {
                Emit(lineStart, committed, breakStyle);
                lineStart = i;
                lineWidth = 0;
            } else {
                lineWidth += pending;
            }
            pending = 0;
            if (committed <= lineStart && w > maxWidth + 0.01f) {
                // A word wider than the box is cut between characters rather than left sticking out.
                for (size_t k = i; k < j; ++k) {
                    const float cw = Width(k, k + 1);
                    // The first test gives each cut line at least one character, so a box narrower
                    // than a single glyph still makes progress and emits no empty lines.
                    if (k > lineStart && lineWidth + cw > maxWidth + 0.01f) {
                        Emit(lineStart, k, breakStyle);
                        lineStart = k;
                        lineWidth = 0;
                    }
                    lineWidth += cw;
                }
            } else {
                lineWidth += w;
            }
            committed = j;
            any = true;
            i = j;
        }
        Emit(lineStart, any ? committed : lineStart, breakStyle);
    }

    // Builds the line for chars [from, to). An empty range still adds a line, with no pieces and
    // the height of emptyStyle.
    void Emit(size_t from, size_t to, const RunStyle& emptyStyle) {
        TextLine line;
        float ascent = 0;
        for (size_t i = from; i < to;) {
            size_t j = i;
            while (j < to && chars[j].run == chars[i].run) ++j;
            const TextRun& run = runs[size_t(chars[i].run)];
            TextPiece piece;
            piece.text = run.text.substr(chars[i].begin, chars[j - 1].end - chars[i].begin);
            piece.style = run.style;
            piece.x = line.width;
            // The piece is measured again as a whole; the sums in Paragraph serve only to choose
            // the breaks.
            piece.width = measure.Width(piece.text, run.style.size, run.style.bold);
            line.width += piece.width;
            line.height = std::max(line.height, measure.LineHeight(run.style.size));
            // The tallest ascent sets the baseline: with ascents of 20 and 12, the smaller piece
            // is moved down by 8.
            ascent = std::max(ascent, measure.Ascent(run.style.size));
            line.pieces.push_back(std::move(piece));
            i = j;
        }
        if (line.pieces.empty()) line.height = measure.LineHeight(emptyStyle.size);
        // Pieces of different sizes share one baseline.
        for (TextPiece& p : line.pieces) p.y = ascent - measure.Ascent(p.style.size);
        block.lines.push_back(std::move(line));
    }

    // Works in two passes: the first stacks the lines from 0 and finds the block's size, the
    // second shifts them by the space left over in the box.
    void Place() {
        float y = 0;
        for (TextLine& line : block.lines) {
            line.y = y;
            y += line.height;
            block.width = std::max(block.width, line.width);
        }
        block.height = y;
        // The share of the free space that goes above the text: a block 50 high in a box of 80
        // starts at 15 when centred. Text taller than the box makes the space negative, so a
        // centred block sticks out equally at both ends, give or take the rounding.
        const float vf = box.vertical == VAlign::Top ? 0.0f : box.vertical == VAlign::Middle ? 0.5f : 1.0f;
        const float hf = box.horizontal == HAlign::Left ? 0.0f : box.horizontal == HAlign::Center ? 0.5f : 1.0f;
        const float top = std::round((box.height - block.height) * vf);
        for (TextLine& line : block.lines) {
            line.y += top;
            const float left = std::round((box.width - line.width) * hf);
            // Whole pixels keep glyph edges crisp.
            for (TextPiece& p : line.pieces) {
                p.x = std::round(left + p.x);
                p.y = std::round(line.y + p.y);
            }
        }
    }

    // The inputs are held by reference and must outlive the Layouter; LayoutText uses it within
    // one expression. The resulting block owns copies of the text and styles.
    const std::vector<TextRun>& runs;
    const LayoutBox& box;
    TextMeasure& measure;
    std::vector<Char> chars;
    TextBlock block;
};

}  // namespace

// The second range includes the wide space U+3000, but Paragraph tests for spaces first, so it is
// handled as a space and not as a place to break between characters.
bool IsCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x303F) || (c >= 0x3040 && c <= 0x9FFF) ||
           (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

std::string TextLine::Text() const {
    std::string s;
    for (const TextPiece& p : pieces) s += p.text;
    return s;
}

TextBlock LayoutText(const std::vector<TextRun>& runs, const LayoutBox& box, TextMeasure& measure) {
    return Layouter(runs, box, measure).Run();
}

}  // namespace engine::gfx
