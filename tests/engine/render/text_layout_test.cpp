// Layout of texts in their rectangle: glyph order, the nine alignments, line breaks, wrapping,
// line spacing, size steps and the layout cache.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/text/text_system.h"

namespace {

using eng::TextAnchor;
using eng::TextLayout;
using eng::TextSystem;
using eng::Vec2;

constexpr float kEps = 1e-3f;

std::vector<uint64_t> PageVersions(const TextSystem& text) {
    std::vector<uint64_t> versions;
    for (int i = 0; i < text.AtlasPageCount(); ++i) versions.push_back(text.AtlasPage(i).Version());
    return versions;
}

float Right(const eng::Rect& r) { return r.x + r.width; }
float Top(const eng::Rect& r) { return r.y + r.height; }

TEST(TextLayout, GlyphsRunLeftToRightOnOneBaselineWithPositiveAdvances) {
    TextSystem text;
    const TextLayout& layout = text.Layout("Hello 42", "Quicksand", 40, TextAnchor::LowerLeft, 1, {1000, 100});
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.quads.size(), 7u);  // the space has no ink
    ASSERT_GT(text.AtlasPageCount(), 0);
    for (size_t i = 0; i < layout.quads.size(); ++i) {
        const eng::GlyphQuad& q = layout.quads[i];
        EXPECT_GT(q.rect.width, 0);
        EXPECT_GT(q.rect.height, 0);
        EXPECT_LT(q.page, text.AtlasPageCount());
        EXPECT_GE(q.uv.x, 0);
        EXPECT_GE(q.uv.y, 0);
        EXPECT_LE(Right(q.uv), 1);
        EXPECT_LE(Top(q.uv), 1);
        if (i > 0) {
            EXPECT_GT(q.rect.x, layout.quads[i - 1].rect.x) << "glyph " << i;
        }
    }
    // Glyphs without descenders sit on the baseline and reach up to about a cap height.
    const float baseline = layout.lines[0].baseline;
    const eng::GlyphQuad& h = layout.quads[0];
    EXPECT_NEAR(h.rect.y, baseline, 1.5f);
    EXPECT_GT(Top(h.rect) - baseline, 40 * 0.5f);
    EXPECT_LT(Top(h.rect) - baseline, 40 * 1.0f);
    // The space advances the pen: "42" starts well after "Hello" ends.
    EXPECT_GT(layout.quads[5].rect.x - Right(layout.quads[4].rect), 40 * 0.15f);
    EXPECT_GT(layout.lines[0].width, Right(layout.quads[6].rect) - 2);

    // The hook of a "j" reaches left of its pen, so at the start of a line it starts left of it.
    for (int size : {32, 48, 96}) {
        const TextLayout& j = text.Layout("j", "Quicksand", size, TextAnchor::LowerLeft, 1, {0, 0});
        ASSERT_EQ(j.quads.size(), 1u);
        EXPECT_LT(j.quads[0].rect.x, -0.5f) << size;
        EXPECT_GT(j.quads[0].rect.x, -0.1f * size) << size;
    }
}

TEST(TextLayout, GlyphsTallerOrDeeperThanTheFontKeepTheirBaseline) {
    // Each pair is a letter and the same letter with a mark that reaches past the font's ascent
    // (or descent) at that size, so the edge away from the mark must line up.
    struct Case {
        const char* font;
        int fontSize;
        const char* pair;
        bool compareBottoms;
    };
    const Case cases[] = {
        {"Quicksand", 24, "A\xC7\xBA", true},       // A, A with ring and acute
        {"DejaVu Sans", 16, "O\xC5\x90", true},     // O, O with double acute
        {"DejaVu Sans", 48, "K\xC4\xB6", false},    // K, K with cedilla
    };
    TextSystem text;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.fontSize));
        const TextLayout& layout = text.Layout(c.pair, c.font, c.fontSize, TextAnchor::LowerLeft, 1, {0, 0});
        ASSERT_EQ(layout.quads.size(), 2u);
        const eng::Rect& plain = layout.quads[0].rect;
        const eng::Rect& marked = layout.quads[1].rect;
        if (c.compareBottoms) {
            EXPECT_NEAR(marked.y, plain.y, 0.5f);
            EXPECT_GT(Top(marked), Top(plain) + 2);
        } else {
            EXPECT_NEAR(Top(marked), Top(plain), 0.5f);
            EXPECT_LT(marked.y, plain.y - 2);
        }
    }
}

TEST(TextLayout, AlignmentPlacesTheLinesInTheRectangle) {
    struct Case {
        TextAnchor anchor;
        int column;  // 0 left, 1 centre, 2 right
        int row;     // 0 upper, 1 middle, 2 lower
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0}, {TextAnchor::UpperRight, 2, 0},
        {TextAnchor::MiddleLeft, 0, 1},  {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::MiddleRight, 2, 1},
        {TextAnchor::LowerLeft, 0, 2},   {TextAnchor::LowerCenter, 1, 2}, {TextAnchor::LowerRight, 2, 2},
    };
    const Vec2 rect{600, 300};
    TextSystem text;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        const TextLayout& layout = text.Layout("Wide line\n7", "Quicksand", 50, c.anchor, 1, rect);
        ASSERT_EQ(layout.lines.size(), 2u);
        const eng::Rect& b = layout.bounds;
        EXPECT_GT(b.width, 0);
        EXPECT_GT(b.height, 0);
        const float xs[] = {b.x, b.x + b.width / 2, Right(b)};
        const float ys[] = {Top(b), b.y + b.height / 2, b.y};
        EXPECT_NEAR(xs[c.column], rect.x * c.column / 2, kEps);
        EXPECT_NEAR(ys[c.row], rect.y * (2 - c.row) / 2, kEps);
        // Each line is aligned on its own, so the short line moves with the anchor too.
        for (const eng::TextLine& line : layout.lines) {
            const float lineXs[] = {line.x, line.x + line.width / 2, line.x + line.width};
            EXPECT_NEAR(lineXs[c.column], rect.x * c.column / 2, kEps);
        }
        EXPECT_LT(layout.lines[1].width, layout.lines[0].width);
        EXPECT_LT(layout.lines[1].baseline, layout.lines[0].baseline);
        // The glyphs lie in the box of the lines.
        for (const eng::GlyphQuad& q : layout.quads) {
            EXPECT_GE(q.rect.x, b.x - 2);
            EXPECT_LE(Right(q.rect), Right(b) + 2);
            EXPECT_GE(q.rect.y, b.y - kEps);
            EXPECT_LE(Top(q.rect), Top(b) + kEps);
        }
    }
}

TEST(TextLayout, LineBreaksStartNewLinesAndEmptyLinesKeepTheirPlace) {
    TextSystem text;
    for (const char* s : {"ab\ncd\n\ne", "ab\r\ncd\r\n\r\ne", "ab\rcd\r\re"}) {
        SCOPED_TRACE(s);
        const TextLayout& layout = text.Layout(s, "Quicksand", 30, TextAnchor::UpperLeft, 1, {500, 500});
        ASSERT_EQ(layout.lines.size(), 4u);
        const int counts[] = {2, 2, 0, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(layout.lines[i].quadCount, counts[i]) << "line " << i;
            EXPECT_NEAR(layout.lines[i].x, 0, kEps);
        }
        const float pitch = layout.lines[0].baseline - layout.lines[1].baseline;
        EXPECT_GT(pitch, 30 * 0.9f);
        EXPECT_NEAR(layout.lines[2].baseline, layout.lines[1].baseline - pitch, kEps);
        EXPECT_NEAR(layout.lines[3].baseline, layout.lines[1].baseline - 2 * pitch, kEps);
    }
}

TEST(TextLayout, LineSpacingMultipliesTheDistanceBetweenBaselines) {
    TextSystem text;
    auto pitch = [&](float spacing) {
        const TextLayout& l = text.Layout("1\n2\n3", "Quicksand", 40, TextAnchor::UpperLeft, spacing, {200, 200});
        return l.lines[1].baseline - l.lines[2].baseline;
    };
    const float single = pitch(1);
    EXPECT_NEAR(pitch(2), 2 * single, kEps);
    EXPECT_NEAR(pitch(0.5f), 0.5f * single, kEps);
    // The box of the lines grows by the added spacing only.
    const float h1 = text.Layout("1\n2", "Quicksand", 40, TextAnchor::UpperLeft, 1, {200, 200}).bounds.height;
    const float h3 = text.Layout("1\n2", "Quicksand", 40, TextAnchor::UpperLeft, 3, {200, 200}).bounds.height;
    EXPECT_NEAR(h3 - h1, 2 * single, kEps);
}

TEST(TextLayout, WrapsAtSpacesToKeepLinesWithinTheWidth) {
    TextSystem text;
    const float twoWords = text.Layout("aaaa aaaa", "Quicksand", 40, TextAnchor::UpperLeft, 1, {0, 0}).lines[0].width;
    const float oneWord = text.Layout("aaaa", "Quicksand", 40, TextAnchor::UpperLeft, 1, {0, 0}).lines[0].width;

    struct Case {
        const char* text;
        float width;
        std::vector<int> quadsPerLine;
    };
    const Case cases[] = {
        {"aaaa aaaa aaaa", twoWords + 1, {8, 4}},
        {"aaaa aaaa aaaa", twoWords - 1, {4, 4, 4}},
        {"aaaa    aaaa", oneWord + 1, {4, 4}},  // spaces at the break stay at the end of the first line
        {"aaaa aaaa\naa aaaa aaaa", twoWords + 1, {8, 6, 4}},
        {"aaaa aaaa aaaa", 0, {12}},  // no width: no wrapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        const TextLayout& layout = text.Layout(c.text, "Quicksand", 40, TextAnchor::UpperCenter, 1, {c.width, 400});
        ASSERT_EQ(layout.lines.size(), c.quadsPerLine.size());
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            const eng::TextLine& line = layout.lines[i];
            EXPECT_EQ(line.quadCount, c.quadsPerLine[i]) << "line " << i;
            if (c.width > 0) {
                EXPECT_LE(line.width, c.width + kEps);
                EXPECT_GE(line.x, -kEps);
            }
        }
    }
}

TEST(TextLayout, AWordWiderThanTheRectangleBreaksBetweenCharacters) {
    TextSystem text;
    const float fiveDigits = text.Layout("12345", "Quicksand", 40, TextAnchor::UpperLeft, 1, {0, 0}).lines[0].width;
    const TextLayout& layout =
        text.Layout("no 1234567890123 yes", "Quicksand", 40, TextAnchor::UpperLeft, 1, {fiveDigits + 1, 400});
    ASSERT_GE(layout.lines.size(), 4u);
    int quads = 0;
    for (const eng::TextLine& line : layout.lines) {
        EXPECT_GT(line.quadCount, 0);
        EXPECT_LE(line.width, fiveDigits + 1 + kEps);
        quads += line.quadCount;
    }
    EXPECT_EQ(quads, 18);
    EXPECT_EQ(layout.lines.front().quadCount, 2);  // "no" alone, the long word starts a line
    EXPECT_EQ(layout.lines.back().quadCount, 3);   // "yes" is not joined to the last piece
    // Even a rectangle narrower than one glyph shows each glyph, one per line.
    EXPECT_EQ(text.Layout("123", "Quicksand", 40, TextAnchor::UpperLeft, 1, {1, 400}).lines.size(), 3u);
}

TEST(TextLayout, EmptyOrSizelessTextsDrawNothingAtTheAlignmentPoint) {
    TextSystem text;
    struct Case {
        const char* text;
        int fontSize;
    };
    for (const Case& c : {Case{"", 40}, Case{"12", 0}, Case{"12", -5}, Case{"\x01\x7f", 40}}) {
        SCOPED_TRACE(c.fontSize);
        const TextLayout& layout = text.Layout(c.text, "Quicksand", c.fontSize, TextAnchor::MiddleRight, 1, {80, 60});
        EXPECT_TRUE(layout.quads.empty());
        EXPECT_NEAR(layout.bounds.x, 80, kEps);
        EXPECT_NEAR(layout.bounds.y + layout.bounds.height / 2, 30, kEps);
        EXPECT_EQ(layout.bounds.width, 0);
    }
    // Odd numbers for the spacing, the rectangle and the anchor are taken as something sensible.
    const TextLayout& odd = text.Layout("12", "Quicksand", 40, static_cast<TextAnchor>(42), NAN, {NAN, INFINITY});
    EXPECT_EQ(odd.quads.size(), 2u);
    EXPECT_TRUE(std::isfinite(odd.bounds.x) && std::isfinite(odd.bounds.y));
}

TEST(TextLayout, FontSizesRasterizeAtAFewStepsAndScaleFromThem) {
    struct Case {
        int fontSize;
        int raster;
    };
    for (const Case& c : {Case{-3, 16}, Case{1, 16}, Case{16, 16}, Case{17, 24}, Case{24, 24}, Case{33, 48},
                          Case{100, 128}, Case{192, 192}, Case{500, 192}}) {
        EXPECT_EQ(TextSystem::RasterSize(c.fontSize), c.raster) << c.fontSize;
    }

    TextSystem text;
    const TextLayout big = text.Layout("8", "Quicksand", 24, TextAnchor::LowerLeft, 1, {100, 100});
    const std::vector<uint64_t> versions = PageVersions(text);
    // 20 shares the bitmaps of 24: no glyph is added, the quad is the same glyph made smaller.
    const TextLayout& small = text.Layout("8", "Quicksand", 20, TextAnchor::LowerLeft, 1, {100, 100});
    EXPECT_EQ(PageVersions(text), versions);
    ASSERT_EQ(small.quads.size(), 1u);
    EXPECT_EQ(small.quads[0].uv, big.quads[0].uv);
    EXPECT_NEAR(small.quads[0].rect.width, big.quads[0].rect.width * 20 / 24, kEps);
    EXPECT_NEAR(small.quads[0].rect.height, big.quads[0].rect.height * 20 / 24, kEps);
    EXPECT_NEAR(small.bounds.height, big.bounds.height * 20 / 24, kEps);
}

TEST(TextLayoutCache, TheSameLayoutComesFromTheCacheAndKnownGlyphsLeaveTheAtlasAlone) {
    TextSystem text;
    const TextLayout& first = text.Layout("12", "Quicksand", 32, TextAnchor::MiddleCenter, 1, {60, 60});
    ASSERT_EQ(first.quads.size(), 2u);
    const std::vector<uint64_t> versions = PageVersions(text);
    ASSERT_FALSE(versions.empty());
    for (uint64_t v : versions) EXPECT_GT(v, 0u) << "a page with new glyphs is applied for upload";
    const eng::TextCacheStats before = text.CacheStats();

    const TextLayout& again = text.Layout("12", "Quicksand", 32, TextAnchor::MiddleCenter, 1, {60, 60});
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(text.CacheStats().hits, before.hits + 1);
    EXPECT_EQ(text.CacheStats().misses, before.misses);
    EXPECT_EQ(PageVersions(text), versions);

    // A new layout made of glyphs already in the atlas is a miss that still adds nothing to it.
    const TextLayout& swapped = text.Layout("21", "Quicksand", 32, TextAnchor::MiddleCenter, 1, {60, 60});
    EXPECT_EQ(text.CacheStats().misses, before.misses + 1);
    EXPECT_EQ(PageVersions(text), versions);
    EXPECT_EQ(swapped.quads[0].uv, first.quads[1].uv);

    // Every input is part of the key; a layout that adds glyphs applies its page once.
    EXPECT_NE(&text.Layout("12", "Quicksand", 32, TextAnchor::MiddleCenter, 1, {61, 60}), &first);
    EXPECT_NE(&text.Layout("12", "Quicksand", 32, TextAnchor::MiddleLeft, 1, {60, 60}), &first);
    EXPECT_NE(&text.Layout("12", "Quicksand", 32, TextAnchor::MiddleCenter, 2, {60, 60}), &first);
    EXPECT_NE(&text.Layout("12", "Quicksand Bold", 32, TextAnchor::MiddleCenter, 1, {60, 60}), &first);
    const uint64_t page0 = text.AtlasPage(0).Version();
    text.Layout("abcdefgh", "Quicksand", 32, TextAnchor::MiddleCenter, 1, {60, 60});
    EXPECT_EQ(text.AtlasPage(0).Version(), page0 + 1);
    // -0 and 0 are the same rectangle.
    const TextLayout& zero = text.Layout("5", "Quicksand", 32, TextAnchor::MiddleCenter, 1, {0, 0});
    EXPECT_EQ(&text.Layout("5", "Quicksand", 32, TextAnchor::MiddleCenter, 1, {-0.0f, -0.0f}), &zero);
}

TEST(TextLayoutCache, TheLeastRecentlyUsedLayoutIsDroppedFirst) {
    eng::TextSystemOptions options;
    options.layoutCacheSize = 2;
    TextSystem text(options);
    auto layout = [&](const char* s) { text.Layout(s, "Quicksand", 30, TextAnchor::UpperLeft, 1, {100, 40}); };
    layout("1");
    layout("2");
    layout("1");  // "2" is now the oldest
    layout("3");
    EXPECT_EQ(text.CacheStats().layouts, 2u);
    const uint64_t misses = text.CacheStats().misses;
    layout("1");
    layout("3");
    EXPECT_EQ(text.CacheStats().misses, misses);
    layout("2");
    EXPECT_EQ(text.CacheStats().misses, misses + 1);
}

}  // namespace
