// The sound recipe reader and the synthesizer.
#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "engine/audio/audio_clip.h"
#include "tests/content/content_test_support.h"
#include "tools/synth/recipe.h"
#include "tools/synth/synth.h"

using namespace tools;

namespace {

// Parses and renders, so faults found at either step are caught. A recipe without fault gives "",
// which matches none of the expected messages. An exception of another type passes through and
// fails the test.
std::string ErrorOf(const std::string& text) {
    try {
        Render(ParseRecipe(text, "sounds/Test.sound"));
    } catch (const RecipeError& e) {
        return e.what();
    }
    return "";
}

// The largest magnitude in [from, to). The end is clamped to the sample count, so the default
// means up to the end, and an empty range gives 0.
double Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    double p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(static_cast<double>(s[i])));
    return p;
}

// Compares the neighbours inside [from, to) and counts the changes of sign, with zero taken as
// positive: 0, 0.5, 0, -0.5, 0 has two.
int ZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

// For recipes meant to be right: a RecipeError is not caught here and fails the test.
std::vector<float> RenderText(const std::string& text) { return Render(ParseRecipe(text, "sounds/Test.sound")); }

}  // namespace

// A result of 0 means "not a note". C4 lies nine semitones below A4: 440 * 2^(-9/12) = 261.626. In
// "bb3" the first b is the note and the second the flat, so a lower-case letter must not be
// mistaken for an accidental.
TEST(SoundRecipe, NoteNamesGiveEqualTemperedFrequencies) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"A4", 440.0}, {"a4", 440.0}, {"A5", 880.0}, {"C4", 261.626}, {"C#4", 277.183}, {"Db4", 277.183},
        {"Bb3", 233.082}, {"bb3", 233.082}, {"B3", 246.942}, {"E0", 20.602}, {"G9", 12543.85},
        {"H4", 0}, {"C", 0}, {"C10", 0}, {"C#", 0}, {"4", 0}, {"", 0}, {"Cx4", 0}};
    for (auto& [name, hz] : cases) EXPECT_NEAR(NoteFrequency(name), hz, 0.01) << name;
}

TEST(SoundRecipe, EachBadLineFailsNamingTheFileAndLine) {
    // Each recipe has one fault. Blank lines and comments count towards the line number, as the H4
    // case shows. A voice that plays nothing is reported at its own voice line, and a fault of the
    // whole recipe has no line number. In the last case eight tones of about 9 seconds, 1000 times
    // over, make some 72000 seconds of tones, although the sound itself would last about 10.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"voice a sine\nplay a C4\nbuzz 3\n", "sounds/Test.sound:3: unknown word \"buzz\""},
        {"tempo 120\ntempo 90\nvoice a sine\nplay a C4\n", "sounds/Test.sound:2: tempo is already set on line 1"},
        {"tempo fast\nvoice a sine\nplay a C4\n", "sounds/Test.sound:1: tempo: \"fast\" is not a number"},
        {"tempo 1000\nvoice a sine\nplay a C4\n", "sounds/Test.sound:1: tempo must be from 20 to 400"},
        {"envelope 0 0 1 0\nvoice a sine\nplay a C4\n", "sounds/Test.sound:1: envelope belongs to a voice"},
        {"voice a sine\nenvelope 0 0 1.5 0\nplay a C4\n", "sounds/Test.sound:2: sustain must be from 0 to 1"},
        {"voice a sine\nenvelope 0 0 1\nplay a C4\n", "sounds/Test.sound:2: expected envelope ATTACK DECAY SUSTAIN RELEASE"},
        {"voice a organ\nplay a C4\n", "sounds/Test.sound:1: unknown wave \"organ\""},
        {"voice a sine\nvoice a sine\nplay a C4\n", "sounds/Test.sound:2: there is already a voice named \"a\""},
        {"voice a sine\nplay b C4\n", "sounds/Test.sound:2: no voice named \"b\""},
        {"voice a sine\n\n# a comment\nplay a C4 H4\n", "sounds/Test.sound:4: \"H4\": \"H4\" is not a note"},
        {"voice a sine\nplay a C4:0\n", "sounds/Test.sound:2: note length must be more than 0"},
        {"voice a sine\nplay a C4:soon\n", "sounds/Test.sound:2: note length: \"soon\" is not a length"},
        {"voice a sine\nplay a C4@2\n", "sounds/Test.sound:2: velocity must be from 0 to 1"},
        {"voice a sine\nplay a x\n", "sounds/Test.sound:2: x (white noise) needs a noise voice"},
        {"voice a noise\nplay a x>C4\n", "sounds/Test.sound:2: white noise (x) cannot slide"},
        {"voice a sine\nplay a [C4 E4\n", "sounds/Test.sound:2: a [ without its ]"},
        {"voice a sine\nplay a C4 E4]\n", "sounds/Test.sound:2: a ] without its ["},
        {"voice a sine\nplay a [C4]*0\n", "sounds/Test.sound:2: a group's repeat count must be from 1 to 1000"},
        {"voice a sine\nplay a [[[C4]*1000]*1000]*1000\n", "sounds/Test.sound:2: more than 20000 notes"},
        {"voice a sine\nplay a 5hz\n", "sounds/Test.sound:2: \"5hz\" is outside 20 to 20000 Hz"},
        {"rate 8000\nvoice a sine\nplay a C8\n", "sounds/Test.sound:3: a tone above 3600 Hz does not fit this rate"},
        {"gain 0\nvoice a sine\nplay a C4\n", "sounds/Test.sound:1: gain must be from -60 to -1"},
        {"loop now\nvoice a sine\nplay a C4\n", "sounds/Test.sound:1: expected loop alone on its line"},
        {"loop\nlength 1\nvoice a sine\nplay a C4 D4\n", "sounds/Test.sound:4: this note starts after the loop's length (line 2)"},
        {"voice a sine\necho 3s 0.5\nplay a C4\n", "sounds/Test.sound:2: an echo delay of more than 2 seconds"},
        {"voice a sine\necho 0.25 0.95\nplay a C4\n", "sounds/Test.sound:2: echo feedback must be from 0 to 0.9"},
        {"voice a sine\nvoice b sine\nplay a C4\n", "sounds/Test.sound:2: voice \"b\" plays no notes"},
        {"voice a sine\nplay a r:4\n", "sounds/Test.sound:1: voice \"a\" plays no notes"},
        {"tempo 120\n", "sounds/Test.sound: the recipe has no voice"},
        {std::string("voice a sine\nplay a C4\nbu\x01zz\n"), "sounds/Test.sound:3: unknown word \"bu\\x01zz\""},
        {"voice a sine\nvolume 0\nplay a C4\n", "sounds/Test.sound: the recipe makes no sound"},
        {"length 61s\nvoice a sine\nplay a C4\n", "sounds/Test.sound:1: length is longer than 60 seconds"},
        {"voice a sine\nenvelope 0 0 1 11s\nplay a C4\n", "sounds/Test.sound:2: attack, decay and release last at most 10 seconds"},
        {"voice a sine\nenvelope 0 0 1 9s\nplay a [C4+E4+G4+B4+D5+F5+A5+C6:1ms]*1000\n",
         "sounds/Test.sound:1: voice \"a\" asks for more than an hour of tones"},
    };
    for (auto& [text, expected] : cases) {
        // Compares just the beginning, so a message may go on after the expected text. A shorter
        // message, or none, still fails.
        std::string error = ErrorOf(text);
        EXPECT_EQ(error.substr(0, expected.size()), expected) << "recipe:\n" << text << "gave: " << error;
    }
}

TEST(SoundRecipe, LengthsAreBeatsAtTheTempoUnlessWrittenInSeconds) {
    // The group is written out when parsed: three single notes and three rounds of F4 and a rest
    // make nine entries, with rests kept as notes that have no tones.
    Recipe r = ParseRecipe("tempo 90\nloop\nvoice a sine\nplay a C4:1 D4:1/2 E4:250ms [F4:0.5 r]*3\n", "t");
    ASSERT_EQ(r.voices[0].notes.size(), 9u);
    const auto& n = r.voices[0].notes;
    // At 90 beats a minute a beat lasts 2/3 of a second, and D4 starts one beat in, when C4 ends.
    EXPECT_NEAR(n[1].start.At(r.tempo), 60.0 / 90, 1e-9);
    EXPECT_NEAR(n[2].length.At(r.tempo), 0.25, 1e-9);
    // Index 4 is the first rest, right after the first F4; it takes over that note's half beat,
    // 1/3 of a second.
    EXPECT_NEAR(n[4].length.At(r.tempo), 30.0 / 90, 1e-9) << "a note without a length takes the one before it";
    EXPECT_TRUE(n[4].tones.empty());
    // 1 + 0.5 beats, 0.25 s, then three times half a beat and a rest of half a beat.
    EXPECT_NEAR(r.LoopLength(), (1.5 + 3.0) * 60.0 / 90 + 0.25, 1e-9) << "a loop's trailing rests belong to it";
    // Neither recipe has a gain line, so the default applies, and it depends on whether the recipe
    // loops.
    EXPECT_DOUBLE_EQ(r.gainDb, kLoopGainDb);
    EXPECT_DOUBLE_EQ(ParseRecipe("voice a sine\nplay a C4\n", "t").gainDb, kCueGainDb);
}

TEST(Synth, TheFinishedPeakSitsAtTheGainAndTheSameRecipeRendersTheSame) {
    // Two voices of different kinds sound together, so the gain has to hold for the finished mix
    // and not for one voice. At -20 dB the peak is 0.1.
    for (double gain : {-6.0, -12.0, -20.0}) {
        std::string text = "gain " + std::to_string(gain) + "\nvoice a triangle\nplay a C4:1 E4+G4:1\nvoice n noise\nplay n x:1/4\n";
        auto s = RenderText(text);
        EXPECT_NEAR(20 * std::log10(Peak(s)), gain, 0.01) << gain;
        // Exact equality of the floats, noise included: without a seed line the noise must still
        // be the same each time.
        EXPECT_EQ(s, RenderText(text));
    }
    auto a = RenderText("seed 1\nvoice n noise\nplay n x:1/4\n");
    auto b = RenderText("seed 2\nvoice n noise\nplay n x:1/4\n");
    EXPECT_NE(a, b) << "the seed changes the noise";
}

TEST(Synth, ACueLastsUntilItsReleaseAndEchoesHaveDiedAway) {
    // A note of 0.2 s and a release of 0.1 s make 0.3 s, or 2400 samples at this rate.
    auto plain = RenderText("rate 8000\nvoice a sine\nenvelope 5ms 0 1 100ms\nplay a A4:0.2s\n");
    EXPECT_NEAR(plain.size() / 8000.0, 0.3, 0.01);
    EXPECT_EQ(plain.front(), 0.0f);
    EXPECT_EQ(plain.back(), 0.0f);

    // The echo delay is 2000 samples, and the note with its release takes 0.07 s, or 560 samples.
    // Each 600-sample window below therefore holds one whole sound: the note itself, then its
    // first and second echo.
    auto echoed = RenderText("rate 8000\nvoice a sine\nenvelope 5ms 0 1 20ms\necho 0.25s 0.5\nplay a A4:0.05s\n");
    ASSERT_GT(echoed.size(), 8000u) << "ten echoes of a quarter second ring for over a second";
    const double first = Peak(echoed, 0, 600), second = Peak(echoed, 2000, 2600), third = Peak(echoed, 4000, 4600);
    // Feedback 0.5 halves the sound each time round: half after one delay, a quarter after two.
    EXPECT_NEAR(second / first, 0.5, 0.05);
    EXPECT_NEAR(third / first, 0.25, 0.05);
    EXPECT_LT(Peak(echoed, 800, 1800), first * 0.01) << "silence between the echoes";
}

TEST(Synth, ALoopIsExactlyItsLengthWithItsTailFoldedOntoItsStart) {
    // Half a second of tone at the end of a one-second loop, ringing a quarter second past it.
    auto s = RenderText("rate 8000\ntempo 120\nloop\nlength 2\nvoice a sine\nenvelope 1ms 0 1 0.25s\nplay a r:1 A4:1\n");
    // Two beats at tempo 120 are one second, so 8000 samples, with the release adding nothing to
    // the length.
    ASSERT_EQ(s.size(), 8000u);
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_EQ(s.back(), 0.0f);
    // The tone fills samples 4000 to 8000. Its release of 2000 samples wraps round to 0 to 2000,
    // so this window lies inside the tail, the next one in the silence after it, and the last one
    // in the tone itself.
    EXPECT_GT(Peak(s, 400, 1500), 0.05) << "the release goes on at the start of the next round";
    EXPECT_LT(Peak(s, 2200, 3800), 1e-6) << "and is over before the tone starts again";
    EXPECT_GT(Peak(s, 4200, 7800), 0.1);
}

TEST(Synth, ASlideGlidesFromItsFirstPitchToItsLast) {
    // One second is 16000 samples, so the two windows of 1600 below are the first and the last
    // tenth of the slide.
    auto s = RenderText("rate 16000\nvoice a sine\nenvelope 1ms 0 1 2ms\nplay a 200hz>800hz:1s\n");
    // Two crossings a cycle: a tenth of a second near the start and near the end.
    EXPECT_NEAR(ZeroCrossings(s, 0, 1600) / 0.2, 215, 20);
    // Crossings divided by 0.2 give Hz. A glide by equal ratios has reached 200 * 4^0.95, about
    // 746 Hz, in the middle of this window.
    EXPECT_NEAR(ZeroCrossings(s, 14400, 16000) / 0.2, 745, 30);
    auto v = RenderText("rate 16000\nvoice a sine\nenvelope 1ms 0 1 2ms\nvibrato 5 1\nplay a 400hz:1s\n");
    // Start values beyond any real count, so the first window replaces both.
    int least = 1 << 30, most = 0;
    // Twenty windows of 0.05 s. A steady 400 Hz tone would cross zero about 40 times in each, so a
    // spread of more than 2 has to come from the vibrato.
    for (size_t from = 0; from + 800 <= 16000; from += 800) {
        least = std::min(least, ZeroCrossings(v, from, from + 800));
        most = std::max(most, ZeroCrossings(v, from, from + 800));
    }
    EXPECT_GT(most - least, 2) << "vibrato bends the pitch up and down";
}

TEST(Synth, FiltersTakeAwayTheEndsOfTheSpectrum) {
    // The energy of the differences divided by the energy of the signal. As a ratio it does not
    // depend on loudness, which matters because each render is brought to its gain. Independent
    // neighbours give about 2, a slowly moving signal comes near 0, and 4 is the upper bound. The
    // signal must not be silent, or the division is 0/0.
    auto roughness = [](const std::vector<float>& s) {  // how much neighbouring samples differ
        double d = 0, e = 0;
        for (size_t i = 1; i < s.size(); ++i) d += std::pow(s[i] - s[i - 1], 2), e += s[i] * s[i];
        return d / e;
    };
    // The shared start of the four recipes. A filter line has to follow the voice it belongs to,
    // so it is added between this and the play line.
    const std::string noise = "rate 16000\nvoice n noise\nenvelope 1ms 0 1 2ms\n";
    double white = roughness(RenderText(noise + "play n x:0.5s\n"));
    double low = roughness(RenderText(noise + "lowpass 500\nplay n x:0.5s\n"));
    double high = roughness(RenderText(noise + "highpass 4000\nplay n x:0.5s\n"));
    // With white noise near 2, the low-passed noise must fall below about 0.2 and the high-passed
    // noise rise above about 2.4.
    EXPECT_LT(low, white * 0.1);
    EXPECT_GT(high, white * 1.2);
    // The noise voice plays a pitch here instead of x, with no filter line, so the dullness comes
    // from the pitch alone.
    double rumble = roughness(RenderText(noise + "play n 200hz:0.5s\n"));
    EXPECT_LT(rumble, white * 0.1) << "noise at a low pitch is dull";
}

TEST(Synth, WavFilesAreSixteenBitMonoPcmThatTheRuntimeReads) {
    // Silence, both signs at half and full level, and one value beyond full scale.
    std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f};
    std::vector<uint8_t> wav = EncodeWav16(samples, 22050);
    std::string error;
    auto read = content_test::ReadWav16(wav, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->channels, 1);
    EXPECT_EQ(read->rate, 22050);
    // The scale is 32767 with rounding: 0.5 gives 16383.5 and becomes 16384. Full level is
    // symmetric, so -1 gives -32767 and not -32768, and 2.0 is held at the maximum instead of
    // wrapping round to a negative sample.
    EXPECT_EQ(read->samples, (std::vector<int16_t>{0, 16384, -16384, 32767, -32767, 32767}));
    // The runtime's own loader must agree with the tests' reader on the same bytes; six values in
    // one channel are six samples.
    auto clip = eng::AudioClip::FromBytes(std::span<const uint8_t>(wav), "t.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 6);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 1);
}
