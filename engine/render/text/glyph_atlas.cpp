/*
 * Packs glyph bitmaps into square pages and remembers which pages have to be applied. Add pads the
 * glyph, asks Place for a cell on one page after another, opens a page when none has room, and
 * writes the pixels. The caller must then call ApplyChanges, which applies the marked pages. Cells
 * are not given back, so the atlas only grows.
 */
#include "engine/render/text/glyph_atlas.h"

#include <algorithm>

namespace eng {

namespace {

// Shelf heights are rounded up to this step, so a row opened by a short glyph (a comma) still
// takes the taller glyphs of the same size instead of leaving most of its height unused.
constexpr int kShelfStep = 8;

}  // namespace

GlyphAtlas::GlyphAtlas(int pageSize, int maxPages)
    : m_pageSize(std::clamp(pageSize, 16, kMaxPictureSide)), m_maxPages(std::max(1, maxPages)) {}

std::optional<PixelRect> GlyphAtlas::Place(PageState& page, int cellWidth, int cellHeight) {
    // A cell 19 high gets a shelf of (19 + 7) / 8 * 8 = 24. The cap matters when the page side is
    // no multiple of the step: on a page of 100, a cell 98 high would otherwise ask for 104.
    const int shelfHeight = std::min(m_pageSize, (cellHeight + kShelfStep - 1) / kShelfStep * kShelfStep);
    for (Shelf& shelf : page.shelves) {
        if (shelf.height != shelfHeight || shelf.usedWidth + cellWidth > m_pageSize) continue;
        PixelRect cell{shelf.usedWidth, shelf.y, cellWidth, cellHeight};
        shelf.usedWidth += cellWidth;
        return cell;
    }
    if (page.usedHeight + shelfHeight > m_pageSize) return std::nullopt;
    page.shelves.push_back({page.usedHeight, shelfHeight, cellWidth});
    page.usedHeight += shelfHeight;
    return PixelRect{0, page.shelves.back().y, cellWidth, cellHeight};
}

void GlyphAtlas::Write(Picture& picture, PixelRect rect, std::span<const uint8_t> alpha) {
    // The bitmap's first row is its top, and the picture's row 0 is its bottom.
    for (int row = 0; row < rect.height; ++row) {
        // With rect.y 10 and height 5, row 0 goes to y 14 and row 4 to y 10.
        const int y = rect.y + rect.height - 1 - row;
        for (int x = 0; x < rect.width; ++x)
            picture.SetPixel32(rect.x + x, y, {255, 255, 255, alpha[static_cast<size_t>(row) * rect.width + x]});
    }
}

std::optional<AtlasSlot> GlyphAtlas::Add(int width, int height, std::span<const uint8_t> alpha) {
    // Write indexes the bitmap without checks, so its size is tested here.
    if (width <= 0 || height <= 0 || alpha.size() < static_cast<size_t>(width) * height) return std::nullopt;
    const int cellWidth = width + 2 * kPadding;
    const int cellHeight = height + 2 * kPadding;
    // m_full stays untouched, which lets a caller tell a glyph that is too large from a full
    // atlas.
    if (cellWidth > m_pageSize || cellHeight > m_pageSize) return std::nullopt;

    // Ends at the latest on a fresh page, where a cell that passed the size test above fits.
    for (int i = 0;; ++i) {
        if (i == PageCount()) {
            if (PageCount() >= m_maxPages) {
                m_full = true;
                return std::nullopt;
            }
            PageState fresh;
            fresh.picture = std::make_unique<Picture>(m_pageSize, m_pageSize);
            std::span<uint8_t> bytes = fresh.picture->MutableData();
            for (size_t b = 0; b < bytes.size(); b += 4) bytes[b] = bytes[b + 1] = bytes[b + 2] = 255;
            fresh.changed = true;
            m_pages.push_back(std::move(fresh));
        }
        PageState& page = m_pages[i];
        if (auto cell = Place(page, cellWidth, cellHeight)) {
            PixelRect rect{cell->x + kPadding, cell->y + kPadding, width, height};
            Write(*page.picture, rect, alpha);
            page.changed = true;
            return AtlasSlot{i, rect};
        }
    }
}

void GlyphAtlas::ApplyChanges() {
    for (PageState& page : m_pages) {
        if (!page.changed) continue;
        page.picture->Apply();
        page.changed = false;
    }
}

}  // namespace eng
