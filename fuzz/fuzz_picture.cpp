// Pictures: content art and colouring progress pictures are PNG files read from outside.
#include <span>
#include <string>

#include "engine/render/png_codec.h"
#include "fuzz/fuzz_target.h"

WR_FUZZ_TARGET(picture) {
    std::string error;
    auto picture = eng::DecodePng(std::span<const uint8_t>(data, size), &error);
    if (picture) (void)eng::EncodePng(*picture);
}
