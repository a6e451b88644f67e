// One frame of the runtime without drawing: 1,000 objects, 500 running tweens and 500 routines
// waiting for their next step.
#include <benchmark/benchmark.h>

#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace {

// Builds a populated world once, then times nothing but repeated frame steps over it. Each object
// carries a component that counts its updates, and the second half of them also run its endless
// routine, while the first half are moved by tweens.
class Ticker : public eng::Component {
public:
    int frames = 0;
    void OnUpdate() override { ++frames; }
    eng::Routine Wait() {
        // Never returns, so the routine still waits however many iterations are timed.
        for (;;) co_await eng::NextFrame();
    }
};

const bool registered = [] {
    eng::Registry::Declare<Ticker>("BenchTicker");
    return true;
}();

void BM_Frame1000Objects500Tweens500Routines(benchmark::State& state) {
    eng::SetLogEcho(false);
    eng::Tweens::Install();
    eng::FrameLoop::StartRun(7);
    std::vector<eng::GameObject*> objects;
    for (int i = 0; i < 1000; ++i) {
        auto* go = eng::World::Create("o" + std::to_string(i));
        auto* t = go->AddComponent<Ticker>();
        if (i < 500) {
            // Looping keeps the load constant: one 2-second pass lasts only about 120 steps of
            // 1/60.
            eng::Tweens::Move(go, {static_cast<float>(i), 1, 0}, 2.0f).SetLoop(eng::LoopType::PingPong);
        } else {
            t->StartRoutine(t->Wait());
        }
        objects.push_back(go);
    }
    // One untimed step keeps first-frame work out of the measurement.
    eng::FrameLoop::Step(1.0f / 60);
    for (auto _ : state) eng::FrameLoop::Step(1.0f / 60);
    state.counters["tweens"] = eng::Tweens::Count();
    state.counters["routines"] = eng::Routines::Count();
    eng::FrameLoop::EndRun();
    eng::SetLogEcho(true);
}
BENCHMARK(BM_Frame1000Objects500Tweens500Routines)->Unit(benchmark::kMicrosecond);

}  // namespace
