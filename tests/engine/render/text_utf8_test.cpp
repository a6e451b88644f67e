// UTF-8 decoding, and texts with broken UTF-8: each broken sequence shows one replacement glyph.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/render/text/text_system.h"
#include "engine/render/text/utf8.h"

namespace {

using eng::DecodeUtf8;

constexpr char32_t R = eng::kReplacementChar;

TEST(Utf8, DecodesValidTextAndReplacesEachBrokenSequenceOnce) {
    struct Case {
        // A std::string, so that a case can hold a zero byte. That case passes its length of 3,
        // since a bare literal would end at the zero.
        std::string bytes;
        std::u32string chars;
    };
    // A sequence that starts correctly but is cut short counts as one: E2 82 gives a single
    // replacement. When the second byte is not allowed after the first, the first is replaced
    // alone and decoding goes on at the next byte. After E0 the second byte must be at least A0,
    // so E0 80 AF gives three.
    const Case cases[] = {
        {"", U""},
        {"42 ab", U"42 ab"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"a\xFF" "b", {U'a', R, U'b'}},                // a byte that never starts a character
        {"\x80\xBF", {R, R}},                          // stray continuation bytes
        {"\xE2\x82" "A", {R, U'A'}},                   // cut short, decoding resumes at the next character
        {"x\xF0\x9F\x98", {U'x', R}},                  // cut short by the end of the text
        {"\xC0\xAF", {R, R}},                          // overlong forms
        {"\xE0\x80\xAF", {R, R, R}},
        {"\xF0\x80\x80\xAF", {R, R, R, R}},
        {"\xED\xA0\x80", {R, R, R}},                   // a surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},            // beyond U+10FFFF
        {std::string("a\0b", 3), {U'a', 0, U'b'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.chars) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, BrokenTextLaysOutWithReplacementGlyphsAndNeverFails) {
    eng::TextSystem text;
    const eng::TextLayout replacement = text.Layout("\xEF\xBF\xBD", "Quicksand", 30, eng::TextAnchor::UpperLeft, 1, {0, 0});
    ASSERT_EQ(replacement.quads.size(), 1u);
    const eng::TextLayout& broken = text.Layout("1\xFF" "2\xE2\x82", "Quicksand", 30, eng::TextAnchor::UpperLeft, 1, {0, 0});
    // The quads are "1", a replacement for FF, "2", and one replacement for the unfinished pair E2
    // 82.
    ASSERT_EQ(broken.quads.size(), 4u);
    EXPECT_EQ(broken.quads[1].uv, replacement.quads[0].uv);
    EXPECT_EQ(broken.quads[3].uv, replacement.quads[0].uv);

    std::mt19937 random(11);
    for (int i = 0; i < 300; ++i) {
        std::string bytes(1 + random() % 24, '\0');
        // Random bytes can also form line breaks or control characters, so the loop below expects
        // no number of quads, only that each one has an existing page and a finite position.
        for (char& b : bytes) b = static_cast<char>(random());
        const eng::TextLayout& layout =
            text.Layout(bytes, "Quicksand", 10 + static_cast<int>(random() % 90), eng::TextAnchor::MiddleCenter, 1, {120, 80});
        for (const eng::GlyphQuad& q : layout.quads) {
            ASSERT_GE(q.page, 0);
            ASSERT_LT(q.page, text.AtlasPageCount());
            ASSERT_TRUE(std::isfinite(q.rect.x) && std::isfinite(q.rect.y));
        }
    }
}

}  // namespace
