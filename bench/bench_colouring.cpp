// Colour by number without drawing. Building a puzzle makes one label per pixel, so its cost per
// pixel should stay within 20% from 16 x 16 to 64 x 64. A paint step (the pointer's ray to a
// pixel, then the paint rule) should not depend on the picture's size: 64 x 64 within 1.5 times
// 16 x 16, and the fill picture's change to upload is the one pixel painted.
#include <benchmark/benchmark.h>

#include "bench/colouring_bench_support.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text.h"
#include "game/colouring/painting_script.h"
#include "game/colouring/textwritten.h"

namespace {

using benchsupport::ColouringScene;
using game::textwritten;

void BM_BuildPuzzle(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    ColouringScene scene;
    scene.UsePuzzle(side);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Load();
        state.ResumeTiming();
        // The frame in which the build runs.
        eng::FrameLoop::Step(1.0f / 60);
    }
    state.counters["labels"] = static_cast<double>(textwritten::TextsObj->size());
    state.counters["perPixel"] = benchmark::Counter(static_cast<double>(side) * side,
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildPuzzle)->Arg(16)->Arg(32)->Arg(48)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_PaintStep(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    ColouringScene scene;
    scene.UsePuzzle(side);
    scene.Load();
    scene.Finish();
    auto* painting = eng::World::FindFirst<game::PaintingScript>(true);
    eng::Camera* cam = eng::Camera::main();
    auto* fill = painting->fillRenderer.Get();
    auto picture = painting->fillPicture();
    // Every cell's ray, and its number; each is painted with its own number selected.
    struct Cell {
        eng::Ray ray;
        int number;
        int index;
    };
    std::vector<Cell> cells;
    const eng::Vec3 board = fill->transform().position();
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            eng::Text* label = textwritten::Label(c + static_cast<int64_t>(r) * side);
            if (!label || label->text.empty()) continue;
            const eng::Vec3 world{board.x - side / 2.0f + c + 0.5f, board.y - side / 2.0f + r + 0.5f, board.z};
            cells.push_back({cam->ScreenPointToRay(cam->WorldToScreenPoint(world)), std::stoi(label->text),
                             c + r * side});
        }
    size_t next = 0;
    int64_t dirtyPixels = 0, steps = 0;
    for (auto _ : state) {
        if (next == cells.size()) {
            // Every cell is painted: make them all unpainted again, outside the timing.
            state.PauseTiming();
            for (const Cell& cell : cells) {
                textwritten::Label(cell.index)->gameObject().SetActive(true);
                picture->SetPixel32(cell.index % side, cell.index / side, {255, 255, 255, 255});
            }
            picture->Apply();
            next = 0;
            state.ResumeTiming();
        }
        const Cell& cell = cells[next++];
        textwritten::FinalTxtIndex = cell.number;
        picture->TakeDirtyRegion();
        eng::Color colour;
        eng::Vec2 pixel;
        if (painting->IntersectsSprite(fill, cell.ray, colour, pixel)) painting->Brush(pixel, pixel);
        const eng::PixelRect dirty = picture->DirtyRegion();
        dirtyPixels += static_cast<int64_t>(dirty.width) * dirty.height;
        ++steps;
    }
    state.counters["uploadedPixelsPerStep"] = static_cast<double>(dirtyPixels) / static_cast<double>(std::max<int64_t>(steps, 1));
}
BENCHMARK(BM_PaintStep)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
