// Fonts by name: the installed files a name finds, files added by content, and what texts do when a
// font or a character is missing (one log line, then a fallback font or nothing).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/text/font_catalog.h"
#include "engine/render/text/text_system.h"

namespace {

using eng::TextAnchor;
using eng::TextSystem;

// The tests need the Quicksand and DejaVu fonts installed under these folders.
const std::string kQuicksandDir = "/usr/share/fonts/truetype/quicksand/";

// Collects log lines for as long as it lives. The sink holds a pointer to this object, so the
// destructor must remove it. It installs an empty sink and does not bring back an earlier one, so
// captures must not be nested.
class LogCapture {
public:
    LogCapture() {
        // The text arrives as a view, and emplace_back copies it into a string that outlives the
        // call.
        eng::SetLogSink([this](eng::LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    ~LogCapture() { eng::SetLogSink({}); }
    std::vector<std::string> lines;
};

// Size, anchor, spacing and rectangle are fixed, so two labels from one system differ only by
// string and font. The reference points into that system's layout cache.
const eng::TextLayout& Label(TextSystem& text, const std::string& s, const std::string& font) {
    return text.Layout(s, font, 36, TextAnchor::LowerLeft, 1, {400, 100});
}

TEST(FontCatalog, NamesFindTheInstalledFilesWhateverTheirSpelling) {
    eng::FontCatalog catalog({kQuicksandDir, "/usr/share/fonts"});
    struct Case {
        const char* name;
        std::string file;
    };
    // Case, spaces, hyphens and underscores make no difference, and a family name alone finds its
    // regular file. A style that is not installed gives an empty path, not the nearest style, and
    // so does a name made only of separators.
    const Case cases[] = {
        {"Quicksand", kQuicksandDir + "Quicksand-Regular.ttf"},
        {"Quicksand Bold", kQuicksandDir + "Quicksand-Bold.ttf"},
        {"quicksand-light", kQuicksandDir + "Quicksand-Light.ttf"},
        {"QUICKSAND_Medium", kQuicksandDir + "Quicksand-Medium.ttf"},
        {"Quicksand Regular", kQuicksandDir + "Quicksand-Regular.ttf"},
        {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"DejaVu Sans Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        {"Quicksand Heavy", ""},
        {"Comic Sans", ""},
        {"", ""},
        {" - ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(catalog.Find(c.name), c.file) << c.name;

    // A file added by name wins over the installed one, and a later addition over an earlier one.
    catalog.AddFile("Quicksand", "/content/fonts/first.ttf");
    // The spelling differs from the line above on purpose: added names are matched as loosely as
    // installed ones, so this replaces the first entry.
    catalog.AddFile("quicksand", "/content/fonts/Round.ttf");
    EXPECT_EQ(catalog.Find("Quicksand"), "/content/fonts/Round.ttf");
    EXPECT_EQ(catalog.Find("Quicksand Bold"), kQuicksandDir + "Quicksand-Bold.ttf");
}

TEST(TextFonts, AnAddedFontFileIsUsedByItsNameAndReplacesEarlierLayouts) {
    TextSystem text;
    const float regular = Label(text, "Hello", "Quicksand").lines[0].width;
    const float bold = Label(text, "Hello", "Quicksand Bold").lines[0].width;
    // The two widths must differ, or the comparisons below could not tell which file was used.
    EXPECT_GT(bold, regular);

    LogCapture log;
    text.AddFontFile("Title", kQuicksandDir + "Quicksand-Bold.ttf");
    EXPECT_NEAR(Label(text, "Hello", "Title").lines[0].width, bold, 1e-3f);
    text.AddFontFile("Quicksand", kQuicksandDir + "Quicksand-Bold.ttf");
    // The same text and font name were laid out at the start, so a layout left in the cache would
    // still have the regular width. Adding the file has to discard it.
    EXPECT_NEAR(Label(text, "Hello", "Quicksand").lines[0].width, bold, 1e-3f);
    EXPECT_TRUE(log.lines.empty());
}

TEST(TextFonts, AFontThatCannotBeUsedLogsOneLineAndFallsBackToTheGameFont) {
    const std::filesystem::path notAFont = std::filesystem::path(testing::TempDir()) / "text_font_test_not_a_font.ttf";
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // font is read from it.
    std::ofstream(notAFont) << "this is not a font";
    struct Case {
        const char* name;
        std::string file;  // added under the name first, when not empty
        const char* logMentions;
    };
    const Case cases[] = {
        {"Broken", "/nonexistent/fonts/Broken.ttf", "/nonexistent/fonts/Broken.ttf"},
        {"Garbage", notAFont.string(), "text_font_test_not_a_font.ttf"},
        {"Wingdings Of Nowhere", "", "Wingdings Of Nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh system for each case, so that a font reported in one case cannot affect the
        // count in the next.
        TextSystem text;
        if (!c.file.empty()) text.AddFontFile(c.name, c.file);
        // Laid out before the capture starts, so that only lines caused by the unusable font are
        // counted.
        const eng::TextLayout expected = Label(text, "12", "Quicksand");

        LogCapture log;
        const eng::TextLayout& layout = Label(text, "12", c.name);
        // A new text with the same bad font, then a repeat of the first one: neither may log
        // again. The reference held in layout relies on the cache keeping that entry across both
        // calls.
        Label(text, "345", c.name);
        Label(text, "12", c.name);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.logMentions), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("Quicksand-Regular.ttf"), std::string::npos) << log.lines[0];
        ASSERT_EQ(layout.quads.size(), expected.quads.size());
        for (size_t i = 0; i < expected.quads.size(); ++i) {
            EXPECT_EQ(layout.quads[i].rect, expected.quads[i].rect);
            EXPECT_EQ(layout.quads[i].uv, expected.quads[i].uv);
        }
    }
    std::filesystem::remove(notAFont);
}

TEST(TextFonts, WithNoFontAtAllTextsDrawNothingAfterOneLogLine) {
    eng::TextSystemOptions options;
    // The fallback is named but cannot be found either, because the only folder does not exist.
    options.fontFolders = {"/nonexistent/fonts"};
    options.fallbackFonts = {"Quicksand"};
    TextSystem text(options);
    LogCapture log;
    for (const char* s : {"12", "34", "12\nabc"}) {
        const eng::TextLayout& layout = Label(text, s, "Quicksand");
        EXPECT_TRUE(layout.quads.empty());
        EXPECT_TRUE(layout.lines.empty());
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("draw nothing"), std::string::npos) << log.lines[0];
    // Pages are made when glyphs need them, so a system that draws nothing has none.
    EXPECT_EQ(text.AtlasPageCount(), 0);
}

TEST(TextFonts, CharactersTheFontLacksComeFromTheFallbackFontOrShowTheReplacementGlyph) {
    TextSystem text;
    LogCapture log;
    const eng::TextLayout replacement = Label(text, "\xEF\xBF\xBD", "Quicksand");  // U+FFFD
    ASSERT_EQ(replacement.quads.size(), 1u);
    // Quicksand has no arrow; DejaVu Sans has one, which is not the replacement glyph.
    const eng::TextLayout arrow = Label(text, "1\xE2\x86\x92" "2", "Quicksand");  // 1→2
    ASSERT_EQ(arrow.quads.size(), 3u);
    EXPECT_NE(arrow.quads[1].uv, replacement.quads[0].uv);
    // No installed font has a private-use character, so it shows as the replacement glyph.
    const eng::TextLayout privateUse = Label(text, "1\xEE\x80\x80" "2", "Quicksand");  // U+E000
    ASSERT_EQ(privateUse.quads.size(), 3u);
    EXPECT_EQ(privateUse.quads[1].uv, replacement.quads[0].uv);
    EXPECT_GT(privateUse.quads[2].rect.x, privateUse.quads[1].rect.x + privateUse.quads[1].rect.width - 1);
    // Without any fallback font the game font's question mark stands in.
    eng::TextSystemOptions options;
    options.fallbackFonts = {};
    TextSystem bare(options);
    // Texture coordinates are compared only between layouts of the same system, as each system
    // fills its own atlas.
    const eng::TextLayout question = Label(bare, "?", "Quicksand");
    const eng::TextLayout missing = Label(bare, "\xEE\x80\x80", "Quicksand");
    ASSERT_EQ(missing.quads.size(), 1u);
    EXPECT_EQ(missing.quads[0].uv, question.quads[0].uv);
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
