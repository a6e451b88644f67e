// PNG speed on full-HD pictures. Saving a finished drawing to the gallery has to stay well under
// 150 ms, so the encoder is timed on a busy painted scene and on fine noise, its slowest case.
#include <benchmark/benchmark.h>

#include "engine/render/png_codec.h"

namespace {

uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Hundreds of overlapping flat shapes with dark outlines over a gradient, like a decorated
// washroom: many edges and colours in every row.
std::shared_ptr<eng::Picture> BusyScene() {
    constexpr int kWidth = 1920, kHeight = 1080;
    auto picture = std::make_shared<eng::Picture>(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture->SetPixel32(x, y, {uint8_t(120 + x / 16), uint8_t(180 - y / 8), uint8_t(200 + (x + y) / 64), 255});
    uint32_t state = 2463534242u;
    for (int shape = 0; shape < 600; ++shape) {
        const int cx = int(NextRandom(state) % kWidth), cy = int(NextRandom(state) % kHeight);
        const int radius = 10 + int(NextRandom(state) % 90);
        const uint32_t c = NextRandom(state);
        const eng::Color32 fill{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255};
        const eng::Color32 outline{40, 30, 50, 255};
        for (int y = cy - radius; y <= cy + radius; ++y) {
            for (int x = cx - radius; x <= cx + radius; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= radius * radius) picture->SetPixel32(x, y, d2 >= (radius - 4) * (radius - 4) ? outline : fill);
            }
        }
    }
    return picture;
}

// Soft gradients under fine per-pixel noise: almost nothing repeats, the encoder's worst case.
std::shared_ptr<eng::Picture> Noise() {
    auto picture = std::make_shared<eng::Picture>(1920, 1080);
    uint32_t state = 2463534242u;
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            const uint32_t noise = NextRandom(state);
            picture->SetPixel32(x, y, {uint8_t(x / 8 + (noise & 31)), uint8_t(y / 5 + ((noise >> 8) & 31)),
                                       uint8_t((x + y) / 12 + ((noise >> 16) & 31)), 255});
        }
    }
    return picture;
}

void Encode(benchmark::State& state, const eng::Picture& picture) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> png = eng::EncodePng(picture);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.Data().size()));
}

void BM_EncodePngBusyScene1080p(benchmark::State& state) { Encode(state, *BusyScene()); }
BENCHMARK(BM_EncodePngBusyScene1080p)->Unit(benchmark::kMillisecond);

void BM_EncodePngNoise1080p(benchmark::State& state) { Encode(state, *Noise()); }
BENCHMARK(BM_EncodePngNoise1080p)->Unit(benchmark::kMillisecond);

void BM_DecodePngBusyScene1080p(benchmark::State& state) {
    const std::vector<uint8_t> png = eng::EncodePng(*BusyScene());
    for (auto _ : state) {
        auto picture = eng::DecodePng(png, nullptr);
        benchmark::DoNotOptimize(picture.get());
    }
}
BENCHMARK(BM_DecodePngBusyScene1080p)->Unit(benchmark::kMillisecond);

}  // namespace
