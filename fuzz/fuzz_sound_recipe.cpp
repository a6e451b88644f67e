// Sound recipes, read by the build's sound synthesizer. Every recipe is parsed; a short one is
// also rendered, since rendering a long one is only slow, never different.
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "tools/synth/recipe.h"
#include "tools/synth/synth.h"

WR_FUZZ_TARGET(sound_recipe) {
    try {
        tools::Recipe recipe = tools::ParseRecipe(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.sound");
        if (recipe.NotesEnd() <= 2.0 && recipe.LoopLength() <= 2.0) (void)tools::Render(recipe);
    } catch (const std::exception&) {
        // A refused recipe is reported by an exception with its reason: the expected outcome.
    }
}
