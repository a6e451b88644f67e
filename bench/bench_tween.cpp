// The tween phase with many running tweens: flat objects (at the root of the scene) moving along
// endless ping-pong loops, so no tween ends while it is measured.
#include <benchmark/benchmark.h>

#include "engine/core/color_target.h"
#include "engine/core/frame_loop.h"
#include "engine/core/world.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"

namespace {

class BenchColor : public eng::Component, public eng::ColorTarget {
public:
    eng::Color GetColor() const override { return color; }
    void SetColor(eng::Color c) override { color = c; }
    int ColorKind() const override { return 0; }
    eng::Color color;
};

void StartTweens(int count, bool mixed) {
    eng::FrameLoop::StartRun(1);
    for (int i = 0; i < count; ++i) {
        eng::GameObject* go = eng::World::Create("Item");
        float f = static_cast<float>(i);
        eng::TweenHandle h;
        if (!mixed || i % 4 == 0) {
            h = eng::Tweens::Move(go, {f, 1, 0}, 1.0f + (i % 7) * 0.1f);
        } else if (i % 4 == 1) {
            h = eng::Tweens::Scale(go, {2, 2, 2}, 0.8f).SetEase(eng::Ease::EaseInOutQuad);
        } else if (i % 4 == 2) {
            h = eng::Tweens::MoveY(go, 3, 1.3f).SetEase(eng::Ease::EaseOutBack);
        } else {
            go->AddComponent<BenchColor>();
            h = eng::Tweens::Alpha(go, 0, 0.6f).SetEase(eng::Ease::Linear);
        }
        h.SetLoop(eng::LoopType::PingPong);
    }
    // The first phase takes the new tweens in and reads their start values.
    eng::Time::BeginFrame(1.0f / 60);
    eng::Tweens::RunPhase();
}

void Run(benchmark::State& state, bool mixed) {
    const int count = static_cast<int>(state.range(0));
    StartTweens(count, mixed);
    for (auto _ : state) {
        eng::Time::BeginFrame(1.0f / 60);
        eng::Tweens::RunPhase();
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Seconds per tween update.
    state.counters["per_tween"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    eng::FrameLoop::EndRun();
}

void BM_TweenPhaseMoves(benchmark::State& state) { Run(state, false); }
void BM_TweenPhaseMixed(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_TweenPhaseMoves)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenPhaseMixed)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
