#pragma once
// Atlas pages for glyph bitmaps. Every page is an RGBA8 picture that is white everywhere, glyphs
// carrying their coverage in alpha, so drawing it tinted by a text's colour gives that colour, and
// filtering at a glyph's edge blends towards white-transparent rather than dark fringes.
// Glyphs go into shelves (rows) of a few fixed heights; when no page has room a new page is added,
// and nothing already placed ever moves, so earlier texture coordinates stay valid.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/picture.h"

namespace eng {

struct AtlasSlot {
    int page = 0;
    PixelRect rect;  // the glyph's pixels in the page, lower-left origin
};

class GlyphAtlas {
public:
    // Clear pixels kept around every glyph, so filtering never picks up a neighbour.
    static constexpr int kPadding = 1;

    GlyphAtlas(int pageSize, int maxPages);

    // Copies an alpha bitmap (rows from the top down) into a free place. Nothing when it is
    // larger than a page or every page is full and no more may be added.
    std::optional<AtlasSlot> Add(int width, int height, std::span<const uint8_t> alpha);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    int PageSize() const { return m_pageSize; }
    bool Full() const { return m_full; }
    Picture& Page(int index) { return *m_pages[index].picture; }
    const Picture& Page(int index) const { return *m_pages[index].picture; }

    // Applies each page written since the last call once, so the renderer uploads it once.
    void ApplyChanges();

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int usedWidth = 0;
    };
    struct PageState {
        std::unique_ptr<Picture> picture;
        std::vector<Shelf> shelves;
        int usedHeight = 0;
        bool changed = false;
    };

    std::optional<PixelRect> Place(PageState& page, int cellWidth, int cellHeight);
    void Write(Picture& picture, PixelRect rect, std::span<const uint8_t> alpha);

    int m_pageSize;
    int m_maxPages;
    bool m_full = false;
    std::vector<PageState> m_pages;
};

}  // namespace eng
