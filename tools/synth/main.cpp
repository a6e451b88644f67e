// wr_synth RECIPE.sound OUT.wav: renders one sound recipe into a 16-bit mono WAV file.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/common/output_file.h"
#include "tools/synth/recipe.h"
#include "tools/synth/synth.h"

// Nothing is written until the recipe has been parsed, rendered and encoded, so an error in those
// steps leaves an existing output as it was. Wrong usage exits with 2, other failures with 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wr_synth RECIPE.sound OUT.wav\n");
        return 2;
    }
    std::string recipeFile = argv[1], outFile = argv[2];
    std::string error;
    auto text = tools::ReadSourceFile(recipeFile, &error);
    if (!text) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    try {
        tools::Recipe recipe = tools::ParseRecipe(*text, recipeFile);
        std::vector<float> samples = tools::Render(recipe);
        std::vector<uint8_t> wav = tools::EncodeWav16(samples, recipe.rate);
        // Only a view of wav's bytes, so wav must stay alive and unchanged until the write
        // returns.
        std::string_view bytes(reinterpret_cast<const char*>(wav.data()), wav.size());
        if (!tools::WriteFileIfChanged(outFile, bytes, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
