// wr_pixelart SOURCE.pixels OUT.png: draws a colour-by-number picture from its text and writes,
// beside the PNG, the sprite layout that makes one pixel one world unit.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/output_file.h"
#include "tools/pixelart/pixelart.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wr_pixelart SOURCE.pixels OUT.png\n");
        return 2;
    }
    const std::filesystem::path source = argv[1], out = argv[2];
    std::string error;
    auto text = tools::ReadSourceFile(source, &error);
    if (!text) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto art = tools::ParsePixelArt(*text, source.string(), &error);
    if (!art) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string png = tools::EncodePixelArtPng(*art, &error);
    std::filesystem::path layout = out;
    layout.replace_extension(".sprite.json");
    if (png.empty() || !tools::WriteFileIfChanged(out, png, &error) ||
        !tools::WriteFileIfChanged(layout, "{\"pixelsPerUnit\": 1}\n", &error)) {
        std::fprintf(stderr, "%s: %s\n", source.string().c_str(), error.c_str());
        return 1;
    }
    return 0;
}
