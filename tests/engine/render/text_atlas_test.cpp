// The glyph atlas: packing without overlap, pages added when full, glyph pixels stored the right
// way up, and earlier glyphs left untouched as the atlas grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/render/text/glyph_atlas.h"
#include "engine/render/text/text_system.h"

namespace {

using eng::GlyphAtlas;
using eng::PixelRect;

// Rectangles are half-open, so ones that merely touch do not overlap: x 0 with width 4 ends where
// x 4 begins.
bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

PixelRect Grow(const PixelRect& r, int by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// The alpha of every pixel of a rectangle of a page, bottom row first.
std::vector<uint8_t> AlphaOf(const eng::Picture& page, const PixelRect& r) {
    std::vector<uint8_t> out;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) out.push_back(page.GetPixel32(x, y).a);
    return out;
}

// Turns texture coordinates back into pixels of a square page. Rounding matters because a product
// such as 22.9999 would be cut to 22 by a plain cast. The page size must be the one the atlas was
// made with.
PixelRect PixelsOf(const eng::GlyphQuad& q, int pageSize) {
    auto px = [&](float v) { return static_cast<int>(std::lround(v * pageSize)); };
    return {px(q.uv.x), px(q.uv.y), px(q.uv.width), px(q.uv.height)};
}

// All bitmaps are added before the first one is checked, so a later addition that writes over an
// earlier glyph is caught too. The fixed seed gives the same bitmaps on every run.
TEST(GlyphAtlas, PacksBitmapsApartOnAsManyPagesAsNeededAndTheRightWayUp) {
    GlyphAtlas atlas(64, 100);
    std::mt19937 random(7);
    struct Placed {
        eng::AtlasSlot slot;
        std::vector<uint8_t> alpha;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 120; ++i) {
        const int w = 1 + static_cast<int>(random() % 20);
        const int h = 1 + static_cast<int>(random() % 30);
        std::vector<uint8_t> alpha(static_cast<size_t>(w) * h);
        // Alpha is at least 1, so a pixel that was never written, and is still clear, cannot pass
        // for a stored one.
        for (auto& a : alpha) a = static_cast<uint8_t>(1 + random() % 255);
        auto slot = atlas.Add(w, h, alpha);
        ASSERT_TRUE(slot) << "bitmap " << i;
        EXPECT_EQ(slot->rect.width, w);
        EXPECT_EQ(slot->rect.height, h);
        placed.push_back({*slot, std::move(alpha)});
    }
    // The bitmaps average about 10.5 x 15.5 pixels, so 120 of them cover some 19500 pixels, while
    // a page of 64 x 64 has 4096.
    EXPECT_GT(atlas.PageCount(), 2);

    for (size_t i = 0; i < placed.size(); ++i) {
        const PixelRect r = placed[i].slot.rect;
        const eng::Picture& page = atlas.Page(placed[i].slot.page);
        // Inside the page with room for the padding, and apart from every other glyph by it.
        EXPECT_GE(r.x, GlyphAtlas::kPadding);
        EXPECT_GE(r.y, GlyphAtlas::kPadding);
        EXPECT_LE(r.x + r.width + GlyphAtlas::kPadding, page.width());
        EXPECT_LE(r.y + r.height + GlyphAtlas::kPadding, page.height());
        for (size_t j = i + 1; j < placed.size(); ++j) {
            if (placed[j].slot.page != placed[i].slot.page) continue;
            // Only one of the two rectangles is grown, which asks for a gap of one padding between
            // neighbours. Growing both would ask for two.
            EXPECT_FALSE(Overlap(Grow(r, GlyphAtlas::kPadding), placed[j].slot.rect)) << i << " and " << j;
        }
        // The bitmap's first row (its top) is the rectangle's highest row; every pixel is white.
        for (int row = 0; row < r.height; ++row) {
            for (int x = 0; x < r.width; ++x) {
                // With y = 10 and height 5, row 0 is read at y = 14 and row 4 at y = 10.
                const eng::Color32 p = page.GetPixel32(r.x + x, r.y + r.height - 1 - row);
                ASSERT_EQ(p.a, placed[i].alpha[static_cast<size_t>(row) * r.width + x]) << "bitmap " << i;
                ASSERT_EQ(p, (eng::Color32{255, 255, 255, p.a}));
            }
        }
        // The padding around it stays clear white.
        EXPECT_EQ(page.GetPixel32(r.x - 1, r.y), (eng::Color32{255, 255, 255, 0}));
        EXPECT_EQ(page.GetPixel32(r.x + r.width, r.y + r.height - 1), (eng::Color32{255, 255, 255, 0}));
    }
}

TEST(GlyphAtlas, RefusesWhatCannotFitAndAppliesOnlyChangedPages) {
    GlyphAtlas atlas(32, 2);
    const std::vector<uint8_t> big(40 * 10, 200);
    EXPECT_FALSE(atlas.Add(40, 10, big));  // wider than a page
    // A bitmap that is too big for an empty page is refused without marking the atlas as full,
    // since smaller ones still fit.
    EXPECT_FALSE(atlas.Full());
    EXPECT_FALSE(atlas.Add(0, 5, {}));
    EXPECT_FALSE(atlas.Add(3, 3, std::vector<uint8_t>(4, 1)));  // fewer bytes than pixels

    const std::vector<uint8_t> tile(28 * 28, 9);
    ASSERT_TRUE(atlas.Add(28, 28, tile));
    atlas.ApplyChanges();
    EXPECT_EQ(atlas.Page(0).Version(), 1u);
    // Two tiles 28 wide or high cannot share a page of 32, so this one opens page 1. Page 0 has no
    // new pixels and must keep its version when the changes are applied.
    ASSERT_TRUE(atlas.Add(28, 28, tile));
    atlas.ApplyChanges();
    EXPECT_EQ(atlas.Page(0).Version(), 1u);
    EXPECT_EQ(atlas.Page(1).Version(), 1u);
    // Both allowed pages are taken, so the tile is refused, the atlas now reports itself full and
    // no third page appears.
    EXPECT_FALSE(atlas.Add(28, 28, tile));
    EXPECT_TRUE(atlas.Full());
    EXPECT_EQ(atlas.PageCount(), 2);
}

TEST(GlyphAtlas, ManyLabelsAddPagesWithoutDisturbingEarlierGlyphs) {
    eng::TextSystemOptions options;
    options.atlasPageSize = 128;
    options.maxAtlasPages = 64;
    eng::TextSystem text(options);

    // A copy, not a reference, because the layouts made below could push this one out of the
    // layout cache.
    const eng::TextLayout first = text.Layout("42", "Quicksand", 30, eng::TextAnchor::MiddleCenter, 1, {60, 40});
    ASSERT_EQ(first.quads.size(), 2u);
    std::vector<std::vector<uint8_t>> before;
    for (const eng::GlyphQuad& q : first.quads) before.push_back(AlphaOf(text.AtlasPage(q.page), PixelsOf(q, 128)));
    ASSERT_EQ(text.AtlasPageCount(), 1);

    const std::string chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Sizes that rasterize at different steps need bitmaps of their own (14 uses 16, 20 uses 24),
    // so the same letters keep filling the atlas.
    for (int size : {14, 20, 30, 40, 60}) {
        for (size_t i = 0; i < chars.size(); i += 3) {
            const std::string label = chars.substr(i, 3);
            const eng::TextLayout& layout =
                text.Layout(label, "Quicksand", size, eng::TextAnchor::MiddleCenter, 1, {200, 100});
            // The 62 characters leave a last label of two, "89", so the count is compared with the
            // label's own size.
            ASSERT_EQ(layout.quads.size(), label.size()) << label << " at " << size;
            for (const eng::GlyphQuad& q : layout.quads) {
                const std::vector<uint8_t> alpha = AlphaOf(text.AtlasPage(q.page), PixelsOf(q, 128));
                EXPECT_TRUE(std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a > 128; }))
                    << "a quad of " << label << " points at ink";
            }
        }
    }
    EXPECT_GT(text.AtlasPageCount(), 2);

    // Asked again after the growth, the first label is the same glyphs in the same unchanged place.
    const eng::TextLayout& again = text.Layout("42", "Quicksand", 30, eng::TextAnchor::MiddleCenter, 1, {61, 40});
    ASSERT_EQ(again.quads.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again.quads[i].uv, first.quads[i].uv);
        EXPECT_EQ(again.quads[i].page, first.quads[i].page);
        EXPECT_EQ(AlphaOf(text.AtlasPage(first.quads[i].page), PixelsOf(first.quads[i], 128)), before[i]);
    }
}

}  // namespace
