#pragma once
// One font file opened through SDL_ttf, at each pixel size the text system rasterizes it at.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct _TTF_Font;

namespace eng {

// The font's vertical measures at one pixel size, in pixels; descent is negative (below the baseline).
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int lineSkip = 0;
};

// A glyph's coverage cropped to its ink. left and top place the bitmap's upper-left corner
// relative to the pen on the baseline, x to the right and y up, in pixels.
struct RasterGlyph {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<uint8_t> alpha;  // width * height, rows from the top down
};

class FontFace {
public:
    explicit FontFace(std::string path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return m_path; }
    // Whether the file opened at that size. The first failure is kept in error() and later calls
    // fail at once, as a file that cannot be read at one size cannot be read at any.
    bool Open(int pixelSize);
    const std::string& error() const { return m_error; }

    // The calls below need a size that Open accepted; otherwise they report nothing.
    bool HasGlyph(char32_t c, int pixelSize);
    FontMetrics Metrics(int pixelSize);
    // Extra space between two glyphs from the font's kerning table, in whole pixels.
    int Kerning(char32_t previous, char32_t c, int pixelSize);
    // False when the font has no such glyph. A glyph without ink (a space) gives an empty bitmap.
    bool Rasterize(char32_t c, int pixelSize, RasterGlyph& out);

private:
    _TTF_Font* At(int pixelSize);

    std::string m_path;
    std::map<int, _TTF_Font*> m_sizes;
    bool m_failed = false;
    std::string m_error;
};

}  // namespace eng
