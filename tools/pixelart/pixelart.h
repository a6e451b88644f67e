#pragma once
// Colour-by-number pictures from text: a list of colours, each named by one character, then the
// rows of the picture, top row first, one character per pixel. Every colour must lie on tenths in
// each channel (0, 26, 51, 77, 102, 128, 153, 179, 204, 230 or 255), so the puzzle's palette,
// which rounds to tenths, is exactly the colours drawn.
//
//   # A duck for washroom 1.
//   colour . none
//   colour Y #FFCC33
//   colour K #333333
//   pixels
//   ..YYYY..
//   .YYKYYY.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct PixelArt {
    int width = 0;
    int height = 0;
    // RGBA, rows from the top, as PNG files store them.
    std::vector<uint8_t> rgba;
};

constexpr int kMaxPixelArtSide = 64;

// The picture described by `text`, or nullopt with "<file>:<line>: what is wrong" in *error.
std::optional<PixelArt> ParsePixelArt(std::string_view text, const std::string& file, std::string* error);
// Whether a channel value is one of the eleven tenths.
bool IsOnTenths(int channel);
// The picture as PNG bytes; empty with *error set when encoding fails.
std::string EncodePixelArtPng(const PixelArt& art, std::string* error);

}  // namespace tools
