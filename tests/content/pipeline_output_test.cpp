// What the build made of the content sources: a picture for every SVG and every variant, a sound
// for every recipe, and sounds that are quiet and loop cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "engine/audio/audio_clip.h"
#include "engine/render/png_codec.h"
#include "tests/content/content_test_support.h"
#include "tools/synth/recipe.h"
#include "tools/variants/variants.h"

using namespace content_test;
namespace fs = std::filesystem;

namespace {

// The size in the SVG's own units and the factor that turns it into pixels. The product is rounded
// to the nearest whole pixel, halves away from zero: width 25 at scale 1.5 is 37.5 and gives 38.
struct SvgSize {
    int width = 0, height = 0;
    double scale = 1;
    int PixelsWide() const { return static_cast<int>(std::lround(width * scale)); }
    int PixelsHigh() const { return static_cast<int>(std::lround(height * scale)); }
};

// The size the <svg> element asks for, as the rasterizer reads it.
std::optional<SvgSize> ReadSvgSize(const std::string& text) {
    std::smatch root;
    // The match stops at the first `>`, so the searches below see the attributes of the root
    // element and not the width of some shape inside the drawing.
    if (!std::regex_search(text, root, std::regex("<svg\\s[^>]*>"))) return std::nullopt;
    // A named copy, because the match results point into the string they were found in; it has to
    // live as long as `m` is read.
    const std::string tag = root.str();
    std::smatch m;
    SvgSize s;
    // The leading whitespace keeps attributes such as stroke-width from matching. Digits with an
    // optional px are accepted; "100%" or "12.5" gives nullopt.
    if (!std::regex_search(tag, m, std::regex("\\swidth=\"([0-9]+)(px)?\""))) return std::nullopt;
    s.width = std::stoi(m[1]);
    if (!std::regex_search(tag, m, std::regex("\\sheight=\"([0-9]+)(px)?\""))) return std::nullopt;
    s.height = std::stoi(m[1]);
    // Optional, unlike width and height: without it the scale stays 1.
    if (std::regex_search(tag, m, std::regex("\\sdata-scale=\"([0-9.]+)\""))) s.scale = std::stod(m[1]);
    return s;
}

// The sound controller's sources, by the name of its field; the file of each is sounds/<name>.wav.
const std::vector<std::string> kMusic = {"HomeSound",   "Stage1Sound", "Stage2Sound", "Stage3Sound", "Stage4Sound",
                                         "Stage5Sound", "Stage6Sound", "Stage7Sound", "Stage8Sound"};
// Held to loops of 0.5 to 8 seconds, and to the louder -6 dB ceiling, since just the names in
// kMusic get the lower one.
const std::vector<std::string> kToolLoops = {"DirtCleanerSound", "WaterCleanerSound", "WebCleanerSound", "SpraySound",
                                             "HarpicCleaner",    "FlushSound",        "WaterSuction"};
// Must not loop, and last from 0.02 to 3 seconds.
const std::vector<std::string> kCues = {"ClickSound",          "ScreenShotSound", "SmallTaskDoneSound", "TaskDoneSound",
                                        "ToolCompletionSound", "DustBinSound",    "ClouthSound"};

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// Goes from source to build: a drawing that the build skipped fails, while a PNG without an SVG
// goes unnoticed here.
TEST(ArtPipeline, EveryDrawnSvgBecomesAPngOfItsOwnSizeWithNoWordsInIt) {
    const fs::path art = SourceContent() / "art";
    auto svgs = FilesUnder(art, ".svg");
    // The listing is empty when the folder is missing, and the loop would then pass without
    // checking anything.
    ASSERT_FALSE(svgs.empty()) << "no SVG under " << art;
    for (const fs::path& svg : svgs) {
        // Taken relative to the content root, not to `art`, so that it keeps the art/ prefix and
        // names the same place in the build: art/a/b.svg must have become art/a/b.png.
        const std::string path = ContentPath(SourceContent(), svg, ".svg");
        auto text = ReadText(svg);
        ASSERT_TRUE(text) << svg;
        EXPECT_EQ(text->find("<text"), std::string::npos) << path << ": pictures hold no words (text is drawn by the UI)";
        auto size = ReadSvgSize(*text);
        ASSERT_TRUE(size) << path << ": the <svg> element needs whole-number width and height";
        std::string error;
        auto png = eng::LoadPng(BuildContent() / (path + ".png"), &error);
        ASSERT_TRUE(png) << path << ".png was not made by the build: " << error;
        EXPECT_EQ(png->width(), size->PixelsWide()) << path;
        EXPECT_EQ(png->height(), size->PixelsHigh()) << path;
    }
}

// A variant has no drawing of its own, so the template supplies the expected size, and comparing
// the pictures shows whether the variant's changes reached them.
TEST(ArtPipeline, EveryVariantIsMadeAndDrawnAndDiffersFromTheOthersOfItsTemplate) {
    for (const fs::path& file : FilesUnder(SourceContent() / "art", "variants.json")) {
        // With an empty suffix nothing is cut off. The result is the folder of variants.json,
        // where the built variants are expected under their names.
        const std::string folder = ContentPath(SourceContent(), file.parent_path(), "");
        auto text = ReadText(file);
        ASSERT_TRUE(text);
        tools::VariantsDescription d = tools::ParseVariants(*text, file.string());
        auto templ = ReadText(file.parent_path() / d.templateName);
        ASSERT_TRUE(templ) << file << ": " << d.templateName;
        EXPECT_EQ(templ->find("<text"), std::string::npos) << d.templateName << ": pictures hold no words";
        auto size = ReadSvgSize(*templ);
        ASSERT_TRUE(size) << d.templateName;

        // Begins empty for each variants.json, so pictures of different templates are never
        // compared. The shared pointers keep the earlier pictures alive after their loop step
        // ends.
        std::vector<std::pair<std::string, std::shared_ptr<eng::Picture>>> drawn;
        for (const tools::Variant& v : d.variants) {
            std::string error;
            const std::string path = folder + "/" + v.name;
            auto png = eng::LoadPng(BuildContent() / (path + ".png"), &error);
            ASSERT_TRUE(png) << path << ".png was not made by the build: " << error;
            EXPECT_EQ(png->width(), size->PixelsWide()) << path;
            EXPECT_EQ(png->height(), size->PixelsHigh()) << path;
            // Compares with each picture before it, so each pair is met once: four variants make
            // six comparisons. The four-iterator form of equal also copes with data of different
            // lengths.
            for (auto& [other, pic] : drawn)
                EXPECT_FALSE(std::equal(pic->Data().begin(), pic->Data().end(), png->Data().begin(), png->Data().end()))
                    << path << " looks exactly like " << other;
            drawn.emplace_back(path, png);
        }
    }
}

// Reads each WAV twice, with the runtime's loader and with the tests' own reader, so the file must
// suit the game and its raw samples can be measured.
TEST(SoundPipeline, EveryRecipeBecomesAMonoWavThatIsQuietAndLoopsCleanly) {
    const fs::path sounds = SourceContent() / "sounds";
    auto recipes = FilesUnder(sounds, ".sound");
    ASSERT_FALSE(recipes.empty()) << "no recipe under " << sounds;
    for (const fs::path& file : recipes) {
        const std::string path = ContentPath(SourceContent(), file, ".sound");
        const std::string name = file.stem().string();
        auto text = ReadText(file);
        ASSERT_TRUE(text);
        tools::Recipe recipe = tools::ParseRecipe(*text, path);
        const fs::path wavFile = BuildContent() / (path + ".wav");

        auto clip = eng::AudioClip::FromFile(wavFile.string());
        ASSERT_TRUE(clip) << path << ".wav was not made by the build, or the runtime cannot read it";
        EXPECT_EQ(clip->channels(), 1) << path;
        std::string error;
        auto wav = ReadWav16File(wavFile, &error);
        ASSERT_TRUE(wav) << path << ".wav: " << error;
        // Must come before the checks on the first and last sample, which need at least one.
        ASSERT_FALSE(wav->samples.empty()) << path;
        EXPECT_EQ(wav->rate, recipe.rate) << path;
        EXPECT_NEAR(clip->length(), wav->Seconds(), 0.01) << path;

        // Music plays under everything, so it stays well below the cues.
        const double ceiling = Contains(kMusic, name) ? -12.0 : -6.0;
        // Levels are negative dB and the limit is strict: a largest sample of 16384, half of full
        // scale, is about -6.02 dB and just passes for a cue, but is far too loud for music.
        EXPECT_LT(wav->PeakDb(), ceiling) << path << " is too loud";
        EXPECT_GT(wav->PeakDb(), -40.0) << path << " is nearly silent";
        // Both ends at rest: a cue starts and stops without a click, a loop meets its own start.
        const int nearZero = 33;  // 0.1 % of full scale
        EXPECT_LE(std::abs(wav->samples.front()), nearZero) << path;
        EXPECT_LE(std::abs(wav->samples.back()), nearZero) << path;
        if (recipe.loop) {
            // A loop's length need not be a whole number of samples, so one sample period of
            // difference is allowed, plus a little for floating-point rounding.
            EXPECT_NEAR(wav->Seconds(), recipe.LoopLength(), 1.0 / recipe.rate + 1e-9) << path;
        }
    }
}

// Starts from the names the controller uses, not from the files present, so a sound nobody wrote a
// recipe for is found here.
TEST(SoundPipeline, EverySourceOfTheSoundControllerHasItsSound) {
    // The limits are written as doubles so that the three tuples have one type, which the braced
    // list needs. Each tuple holds its own copy of the names, and both length limits are
    // inclusive.
    for (const auto& [names, loop, shortest, longest] :
         {std::tuple{kMusic, true, 8.0, 16.0}, std::tuple{kToolLoops, true, 0.5, 8.0}, std::tuple{kCues, false, 0.02, 3.0}}) {
        for (const std::string& name : names) {
            const std::string path = "sounds/" + name;
            auto text = ReadText(SourceContent() / (path + ".sound"));
            ASSERT_TRUE(text) << "no recipe " << path << ".sound";
            tools::Recipe recipe = tools::ParseRecipe(*text, path);
            EXPECT_EQ(recipe.loop, loop) << path << (loop ? " must loop" : " is a cue, not a loop");
            std::string error;
            auto wav = ReadWav16File(BuildContent() / (path + ".wav"), &error);
            ASSERT_TRUE(wav) << path << ".wav: " << error;
            EXPECT_GE(wav->Seconds(), shortest) << path;
            EXPECT_LE(wav->Seconds(), longest) << path;
        }
    }
}
