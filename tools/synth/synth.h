#pragma once
// Rendering a parsed recipe into samples, and the WAV file they go into.
//
// Each voice renders its notes (oscillator, envelope, slide, vibrato), then its tremolo, filters
// and echo, and the voices are mixed. A loop is exactly its length long: whatever rings past the
// end (releases, echoes) is folded back onto its start, as it would sound when the loop repeats,
// and both ends are faded over a few milliseconds so the first and the last sample are zero. A cue
// lasts until its tails have died away. The finished sound is scaled so its peak sits at the
// recipe's gain.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/synth/recipe.h"

namespace tools {

// Attack and release are never shorter than these, so no note starts or stops with a click.
constexpr double kMinAttackSeconds = 0.001;
constexpr double kMinReleaseSeconds = 0.002;
// The fade at both ends of a loop, and at the end of a cue.
constexpr double kEdgeFadeSeconds = 0.003;

// Samples from -1 to 1 at recipe.rate. Throws RecipeError when the recipe makes no sound.
std::vector<float> Render(const Recipe& recipe);

// A 16-bit PCM mono WAV file of the samples.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int rate);

}  // namespace tools
