// Picture variants made from one template.
#include <gtest/gtest.h>

#include "tools/variants/variants.h"

using namespace tools;

namespace {

// Each colour slot and switch of kDescription is used here, since a colour without a slot or a
// switch that is never tested is reported as a mistake. A colour or switch added to one must be
// added to the other, or the tests that expect success fail.
const char* kTemplate =
    "<svg width=\"10\" height=\"10\">\n"
    "<rect fill=\"{{wall}}\"/>\n"
    "<!--if dirty--><circle fill=\"{{mud}}\"/><!--else--><path d=\"M0 0\"/><!--end-->\n"
    "<!--if fixture=tub-->tub<!--end--><!--if fixture!=tub-->not-tub<!--end-->\n"
    "<!-- a plain comment stays -->\n"
    "<!--if !dirty--><!--if fixture=shower-->clean-shower<!--end--><!--end-->\n"
    "</svg>\n";

const char* kDescription = R"({
  "template": "room.svg.in",
  "colors": {"wall": "#FFFFFF", "mud": "#A0703C"},
  "switches": {"dirty": false, "fixture": ["tub", "shower"]},
  "palettes": {"blue": {"wall": "#8ED8F8"}},
  "variants": [
    {"name": "plain"},
    {"name": "blue_dirty", "palette": "blue", "switches": {"dirty": true}},
    {"name": "blue_clean", "palette": "blue", "colors": {"mud": "none"}, "switches": {"fixture": "shower"}},
    {"name": "blue_clean_tub", "like": "blue_clean", "switches": {"fixture": "tub"}}
  ]
})";

// Runs parsing and expansion in one go and gives the message of whichever throws VariantsError
// first, so a case need not say which stage finds its mistake. Another kind of exception escapes
// and fails the test.
std::string Error(const std::string& description, const std::string& templ = kTemplate) {
    try {
        ExpandVariants(ParseVariants(description, "art/rooms/variants.json"), templ, "art/rooms/room.svg.in");
    } catch (const VariantsError& e) {
        return e.what();
    }
    // No mistake was found. The empty string differs from every expected message below, so a case
    // that wrongly succeeds still fails.
    return "";
}

// The description with one piece of its text replaced.
std::string With(const std::string& from, const std::string& to) {
    std::string d = kDescription;
    // Only the first match is replaced: "blue_clean" with its quotes hits the name of variants[2],
    // not the longer "blue_clean_tub" nor the later "like".
    size_t at = d.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Replacing at npos would throw std::out_of_range. The failed expectation above is already
    // recorded, and the text goes back unchanged.
    if (at != std::string::npos) d.replace(at, from.size(), to);
    return d;
}

}  // namespace

TEST(Variants, EachVariantTakesItsPaletteColoursAndSwitchesOverTheDefaults) {
    VariantsDescription d = ParseVariants(kDescription, "art/rooms/variants.json");
    EXPECT_EQ(d.templateName, "room.svg.in");
    auto out = ExpandVariants(d, kTemplate, "room.svg.in");
    // Must stop the test here on a wrong count, because out[0] to out[3] are indexed below.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].name, "plain");
    // With dirty off the else branch is kept, and fixture starts as tub, the first of its choices.
    // The nested block yields nothing, but the newline after it stays and leaves an empty line.
    EXPECT_EQ(out[0].svg,
              "<svg width=\"10\" height=\"10\">\n<rect fill=\"#FFFFFF\"/>\n<path d=\"M0 0\"/>\ntub\n"
              "<!-- a plain comment stays -->\n\n</svg>\n");
    // The palette changes only wall, so mud keeps its default #A0703C.
    EXPECT_EQ(out[1].svg,
              "<svg width=\"10\" height=\"10\">\n<rect fill=\"#8ED8F8\"/>\n<circle fill=\"#A0703C\"/>\ntub\n"
              "<!-- a plain comment stays -->\n\n</svg>\n");
    // Its mud of "none" never shows, because the only {{mud}} lies in the dirty branch. Shower
    // passes both the != test and the nested block.
    EXPECT_EQ(out[2].svg,
              "<svg width=\"10\" height=\"10\">\n<rect fill=\"#8ED8F8\"/>\n<path d=\"M0 0\"/>\nnot-tub\n"
              "<!-- a plain comment stays -->\nclean-shower\n</svg>\n");
    EXPECT_EQ(out[3].svg,
              "<svg width=\"10\" height=\"10\">\n<rect fill=\"#8ED8F8\"/>\n<path d=\"M0 0\"/>\ntub\n"
              "<!-- a plain comment stays -->\n\n</svg>\n")
        << "a variant like another takes its palette and switches and changes only its own";
}

TEST(Variants, MistakesInTheDescriptionAreNamedByTheirJsonPath) {
    const std::string f = "art/rooms/variants.json: ";
    // Each case spoils one piece of a valid description. Positions in the paths count from 0, so
    // variants[2] is blue_clean.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {With("\"mud\": \"#A0703C\"", "\"mud\": \"brown\""), f + "$.colors.mud: \"brown\" is not a colour"},
        {With("{\"name\": \"plain\"}", "{\"name\": \"plain\", \"colors\": {\"sky\": \"#000\"}}"),
         f + "$.variants[0].colors.sky: no colour slot named \"sky\""},
        {With("\"palette\": \"blue\", \"switches\": {\"dirty\": true}", "\"palette\": \"red\""),
         f + "$.variants[1].palette: no palette named \"red\""},
        {With("\"switches\": {\"dirty\": true}", "\"switches\": {\"dirt\": true}"), f + "$.variants[1].switches.dirt: no switch named \"dirt\""},
        {With("\"switches\": {\"dirty\": true}", "\"switches\": {\"dirty\": 1}"), f + "$.variants[1].switches.dirty: this switch is on or off"},
        {With("{\"fixture\": \"shower\"}", "{\"fixture\": \"bath\"}"), f + "$.variants[2].switches.fixture: \"bath\" is not one of this switch's choices"},
        {With("\"blue_clean\"", "\"plain\""), f + "$.variants[2].name: \"plain\" is made twice"},
        {With("\"like\": \"blue_clean\"", "\"like\": \"blue_clean_tub\""), f + "$.variants[3].like: no earlier variant named \"blue_clean_tub\""},
        {With("\"blue_clean\"", "\"../clean\""), f + "$.variants[2].name: a variant's name is a file name"},
        {With("\"room.svg.in\"", "\"room.svg\""), f + "$.template: a template must not end in .svg"},
        {With("\"room.svg.in\"", "\"../room.svg.in\""), f + "$.template: the template is a file beside the description"},
        {With("\"palettes\"", "\"palette\""), f + "$.palette: unknown key \"palette\""},
        {With("\"mud\": \"#A0703C\"", "\"mud\": \"#A0703C\", \"tile\": \"#DDE7F0\""),
         f + "$.colors.tile: the template art/rooms/room.svg.in has no slot {{tile}}"},
        {With("\"dirty\": false,", "\"dirty\": false, \"lamp\": true,"), f + "$.switches.lamp: the template art/rooms/room.svg.in never tests this switch"},
        {With("\"variants\": [", "\"variants\": [,"), "art/rooms/variants.json:6: not valid JSON"},
    };
    for (auto& [description, expected] : cases) {
        std::string error = Error(description);
        // Only the beginning is compared, so a message may go on with further detail after the
        // expected part.
        EXPECT_EQ(error.substr(0, expected.size()), expected) << "gave: " << error;
    }
}

TEST(Variants, MistakesInTheTemplateAreNamedByTheirLine) {
    const std::string f = "art/rooms/room.svg.in:";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<svg>\n{{sky}}\n{{wall}}{{mud}}<!--if dirty--><!--end--><!--if fixture=tub--><!--end--></svg>", f + "2: no colour slot named \"sky\""},
        {"<svg>\n\n<!--if dirt-->", f + "3: no switch named \"dirt\""},
        {"<svg>{{wall}}{{mud}}\n<!--if dirty-->\n<!--if fixture=tub--><!--end-->", f + "2: an if without its end"},
        {"<svg>\n<!--end-->", f + "2: an end without its if"},
        {"<svg>\n<!--else-->", f + "2: an else without its if"},
        {"<svg>{{wall}}{{mud}}\n<!--if dirty--><!--else-->\n<!--else--><!--end-->", f + "3: a second else for the if on line 2"},
        {"<svg>\n<!--if fixture-->", f + "2: \"fixture\" is a choice: write if fixture=CHOICE"},
        {"<svg>\n<!--if fixture=bath-->", f + "2: \"bath\" is not one of the choices of \"fixture\""},
        {"<svg>\n<!--if dirty=yes-->", f + "2: \"dirty\" is on or off"},
        {"<svg>\n{{wall\n}}", f + "2: a {{ without its }} on the same line"},
        {"<svg>\n<!-- never closed", f + "2: a comment that never ends"},
    };
    for (auto& [templ, expected] : cases) {
        std::string error = Error(kDescription, templ);
        EXPECT_EQ(error.substr(0, expected.size()), expected) << "template:\n" << templ << "\ngave: " << error;
    }
}

TEST(Variants, ColourValuesAndNamesAreChecked) {
    for (const char* ok : {"#FFF", "#a0703c", "none"}) EXPECT_TRUE(IsColorValue(ok)) << ok;
    // Two and eight digits are refused, so a colour cannot carry an alpha part.
    for (const char* bad : {"", "#FF", "#GGGGGG", "red", "#FFFFFFFF", "FFFFFF"}) EXPECT_FALSE(IsColorValue(bad)) << bad;
    for (const char* ok : {"washroom1_clean", "a", "Star-2"}) EXPECT_TRUE(IsPlainName(ok)) << ok;
    // A dot or a slash is refused, which keeps a name from bringing its own extension or leading
    // to another folder.
    for (const char* bad : {"", "_x", "a b", "a/b", "..", "a.svg"}) EXPECT_FALSE(IsPlainName(bad)) << bad;
}
