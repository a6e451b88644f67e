// How the GL back end paces frames and handles pictures over a run: at most two frames in flight
// however fast frames are made, and resident memory that stays flat while a scene idles.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/ui/text.h"
#include "gl_fixture.h"

namespace {

using eng::Color32;
using rendertest::GlTest;

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

class GlFrames : public GlTest {};

// Frames are made with nothing waiting for the GPU, as a headless run makes them. A software
// driver that is never waited for queues them all and keeps each in memory.
TEST_F(GlFrames, IdlingTenThousandFramesKeepsTwoInFlightAndMemoryFlat) {
    MakeCamera();
    eng::Canvas* canvas = MakeCanvas();
    auto picture = rendertest::SolidSprite(64, 64, Color32{200, 40, 40, 255});
    for (int i = 0; i < 40; ++i) {
        auto* image = MakeElement(canvas, {static_cast<float>(8 * i), 90}, {120, 120}, {1, 1, 1, 0.5f});
        image->sprite = picture;
    }
    MakeElement<eng::Text>(canvas, {160, 40}, {200, 40}, {0, 0, 0, 1})->text = "idle";
    int mostInFlight = 0;
    long settled = 0;
    for (int frame = 1; frame <= 10000; ++frame) {
        Step();
        mostInFlight = std::max(mostInFlight, renderer->framesInFlight());
        if (frame == 500) settled = ResidentKb();
    }
    EXPECT_LE(mostInFlight, eng::GlRenderer::kFramesInFlight);
    const long grown = ResidentKb() - settled;
    EXPECT_LT(grown, 8 * 1024) << "resident memory grew by " << grown << " kB over 9,500 idle frames";
}

}  // namespace
