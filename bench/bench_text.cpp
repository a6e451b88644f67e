// Text layout as a colouring picture draws it: 4,096 number labels ("1" to "99") each frame.
// Once the labels have been laid out, a frame is 4,096 cache lookups; the last benchmark makes
// every label a cache miss to show what a first frame (or a new zoom step) costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/text/text_system.h"

namespace {

constexpr int kLabels = 4096;

std::vector<std::string> NumberLabels() {
    std::vector<std::string> labels;
    for (int i = 0; i < kLabels; ++i) labels.push_back(std::to_string(1 + i % 99));
    return labels;
}

size_t LayoutFrame(eng::TextSystem& text, const std::vector<std::string>& labels, int fontSize, float cell) {
    size_t quads = 0;
    for (const std::string& label : labels)
        quads += text.Layout(label, "Quicksand", fontSize, eng::TextAnchor::MiddleCenter, 1, {cell, cell}).quads.size();
    return quads;
}

void BM_NumberLabelsCached(benchmark::State& state) {
    eng::TextSystem text;
    const std::vector<std::string> labels = NumberLabels();
    LayoutFrame(text, labels, 24, 32);
    for (auto _ : state) benchmark::DoNotOptimize(LayoutFrame(text, labels, 24, 32));
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_NumberLabelsCached)->Unit(benchmark::kMicrosecond);

// The labels follow a zoom through eight sizes, one size per frame, all of them cached.
void BM_NumberLabelsCachedZooming(benchmark::State& state) {
    eng::TextSystem text;
    const std::vector<std::string> labels = NumberLabels();
    const int sizes[] = {12, 16, 20, 26, 34, 44, 58, 76};
    for (int size : sizes) LayoutFrame(text, labels, size, size * 1.4f);
    int frame = 0;
    for (auto _ : state) {
        const int size = sizes[frame++ % 8];
        benchmark::DoNotOptimize(LayoutFrame(text, labels, size, size * 1.4f));
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_NumberLabelsCachedZooming)->Unit(benchmark::kMicrosecond);

// Every label misses the cache (each has a cell size of its own, new each frame); the glyphs are
// in the atlas already, so this is the cost of the layout itself.
void BM_NumberLabelsUncached(benchmark::State& state) {
    eng::TextSystem text;
    const std::vector<std::string> labels = NumberLabels();
    LayoutFrame(text, labels, 24, 32);
    float cell = 32;
    for (auto _ : state) {
        cell += 8;
        size_t quads = 0;
        for (int i = 0; i < kLabels; ++i) {
            const eng::Vec2 size{cell + i * 0.001f, 32};
            quads += text.Layout(labels[i], "Quicksand", 24, eng::TextAnchor::MiddleCenter, 1, size).quads.size();
        }
        benchmark::DoNotOptimize(quads);
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
    state.counters["misses"] = static_cast<double>(text.CacheStats().misses) / state.iterations();
}
BENCHMARK(BM_NumberLabelsUncached)->Unit(benchmark::kMicrosecond);

}  // namespace
