#pragma once
// Lays out texts as glyph quads over a glyph atlas, for the renderer to draw as textured quads.
//
// Glyph sizes: a text of font size S is rasterized at the smallest of 16, 24, 32, 48, 64, 96, 128
// and 192 pixels that is at least S (192 for anything larger) and its quads are scaled down to S.
// Neighbouring steps are at most 1.5 times apart, so a glyph is never drawn smaller than two
// thirds of its bitmap (which bilinear filtering still shows cleanly, without mipmaps) and sizes
// up to 192 are never enlarged. Texts at any number of sizes, such as thousands of number labels
// whose size follows a zoom, share at most eight bitmaps of each glyph.
//
// Units: a font size is in the units of the text's rectangle (canvas units for UI texts), and so
// is every position a layout holds; the pixel sizes above are in those units too.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/picture.h"
#include "engine/render/text/font_catalog.h"
#include "engine/render/text/font_face.h"
#include "engine/render/text/glyph_atlas.h"
#include "engine/core/text_anchor.h"

namespace eng {

// One glyph to draw.
struct GlyphQuad {
    // Where it goes, from the lower-left corner of the text's rectangle, x right and y up.
    Rect rect;
    // Its pixels in atlas page `page`: from 0 to 1 across the page, v = 0 at the page's row 0 (the
    // bottom row), which is the first row of the picture's data and so of a texture made from it.
    Rect uv;
    int page = 0;
};

// A line of a layout. Its quads are quads[firstQuad] to quads[firstQuad + quadCount - 1].
struct TextLine {
    int firstQuad = 0;
    int quadCount = 0;
    float x = 0;         // where the pen starts
    float width = 0;     // the advance of its glyphs, spaces at its end left out
    float baseline = 0;  // y of the baseline
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<TextLine> lines;
    // The box of the lines: the widest line across, from the first line's ascent down to the last
    // line's descent. An empty text has an empty box at the point its alignment names.
    Rect bounds;
};

struct TextSystemOptions {
    int atlasPageSize = 1024;
    // A page is 4 MB at the default size; once this many are full, new glyphs draw nothing.
    int maxAtlasPages = 16;
    size_t layoutCacheSize = 8192;
    // Searched (with their subfolders) for font files by name; earlier folders win.
    std::vector<std::string> fontFolders = {"/usr/share/fonts/truetype/quicksand", "/usr/share/fonts"};
    // Used, in this order, for texts whose font cannot be found or read, and for characters the
    // text's own font lacks.
    std::vector<std::string> fallbackFonts = {"Quicksand", "DejaVu Sans"};
};

struct TextCacheStats {
    uint64_t hits = 0;
    uint64_t misses = 0;
    size_t layouts = 0;
};

class TextSystem {
public:
    explicit TextSystem(TextSystemOptions options = {});
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    // The instance that drawing and measuring of UI texts share.
    static TextSystem& Default();

    // Makes `name` mean that font file (a content font, or a replacement of an installed one).
    // Layouts made before are dropped, as their font may now be another.
    void AddFontFile(const std::string& name, const std::string& path);

    // The layout of a text in a rectangle of rectSize, aligned in it as `alignment` says, broken at
    // "\n" and wrapped at spaces to the rectangle's width (within a word when the word alone is too
    // wide; no wrapping when the width is 0 or less). Lines are lineSpacing times the font's line
    // height apart. Text that does not fit in the rectangle's height still shows, past its edge.
    // Layouts are cached by all their inputs, so asking again for the same one is a lookup. The
    // reference stays valid until layoutCacheSize other layouts have been asked for since, or the
    // next AddFontFile; use it before asking for anything else to be safe.
    const TextLayout& Layout(const std::string& utf8, const std::string& font, int fontSize, TextAnchor alignment,
                             float lineSpacing, Vec2 rectSize);

    // The atlas pages the quads point into. Layout adds pages and glyphs and then calls Apply on
    // each page it changed, so the renderer uploads a page when its Version() has gone up since its
    // last upload (TakeDirtyRegion gives the area). Pages are never removed or moved in memory.
    int AtlasPageCount() const { return m_atlas.PageCount(); }
    Picture& AtlasPage(int index) { return m_atlas.Page(index); }
    const Picture& AtlasPage(int index) const { return m_atlas.Page(index); }

    // The pixel size glyphs of that font size are rasterized at (see the top of this file).
    static int RasterSize(int fontSize);

    TextCacheStats CacheStats() const;

private:
    struct Glyph {
        int face = -1;  // the face it came from, which may be a fallback
        int left = 0, top = 0, width = 0, height = 0, advance = 0;
        int page = -1;  // -1 when it has no ink (or the atlas had no room)
        Rect uv;
    };
    struct KeyView {
        std::string_view text;
        std::string_view font;
        int fontSize;
        TextAnchor alignment;
        float lineSpacing;
        float width;
        float height;
        bool operator==(const KeyView&) const = default;
    };
    struct KeyHash {
        size_t operator()(const KeyView& k) const;
    };
    struct Entry {
        std::string text;
        std::string font;
        KeyView key;
        TextLayout layout;
    };

    TextLayout Build(const std::string& utf8, const std::string& font, int fontSize, TextAnchor alignment,
                     float lineSpacing, Vec2 rectSize);
    int ResolveFont(const std::string& name);
    int FaceForPath(const std::string& path);
    const std::vector<int>& FallbackFaces();
    const Glyph& GetGlyph(int face, int size, char32_t c);
    void ClearLayouts();

    TextSystemOptions m_options;
    FontCatalog m_catalog;
    GlyphAtlas m_atlas;
    std::vector<std::unique_ptr<FontFace>> m_faces;
    std::unordered_map<std::string, int> m_fontByName;
    std::vector<int> m_fallbackFaces;
    bool m_fallbacksResolved = false;
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    bool m_loggedAtlasFull = false;
    bool m_loggedGlyphTooLarge = false;

    // Most recently used first; the index points into it by views of the entries' own strings.
    std::list<Entry> m_entries;
    std::unordered_map<KeyView, std::list<Entry>::iterator, KeyHash> m_index;
    uint64_t m_hits = 0;
    uint64_t m_misses = 0;
};

}  // namespace eng
