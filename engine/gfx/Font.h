// Font: the typeface every label is drawn with, opened once per pixel size
// (and bold) through SDL2_ttf. Discovery: the file given on the command line
// (--font FILE) if it opens, else the first of the search paths that opens;
// by default Debian's Noto Sans CJK, whose collection face 2 is Simplified
// Chinese and covers Latin too. When nothing opens, one error names every
// place tried and the font stays unusable: text is not drawn, nothing crashes.
//
//   auto font = std::make_shared<engine::gfx::Font>(options.fontPath);
//   renderer.SetFont(font);
#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/Image.h"
#include "engine/gfx/TextLayout.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::gfx {

class Font final : public TextMeasure {
public:
    static constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    static constexpr int kCollectionFace = 2;  // face of a .ttc collection to use (Noto CJK: Simplified Chinese)
    static constexpr int kMinSize = 1, kMaxSize = 512;

    explicit Font(const std::string& explicitPath = {}, std::vector<std::string> searchPaths = {kNotoCjk});
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Ok() const { return !path.empty(); }
    const std::string& Path() const { return path; }  // the file in use, empty when none opened
    int Face() const { return face; }

    float Width(std::string_view utf8, int size, bool bold) override;
    float LineHeight(int size) override;
    float Ascent(int size) override;
    // White glyphs whose alpha is their coverage, so any colour is a tint of
    // the same pixels. Empty when the font is unusable or the text has no glyphs.
    std::optional<Image> Render(std::string_view utf8, int size, bool bold);

private:
    bool TryOpen(const std::string& file);
    TTF_Font* At(int size, bool bold);

    std::string path;
    int face = 0;
    bool ttfStarted = false;
    std::map<std::pair<int, bool>, TTF_Font*> sizes;
    std::string scratch;  // SDL_ttf wants NUL-terminated text
};

}  // namespace engine::gfx
