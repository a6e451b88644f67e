/*
 * Drives each frame as a fixed sequence of phases. Step mixes direct calls into the core systems
 * with hooks installed through SetHook, and both record the current phase in g_phase. StartRun
 * clears the systems before it resets the clock and seeds the random numbers.
 */
#include "engine/core/frame_loop.h"

#include <array>

#include "engine/core/asset.h"
#include "engine/core/random.h"
#include "engine/core/run_reset.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/time/clock.h"
#include "engine/time/delayed_calls.h"
#include "engine/time/routine.h"

namespace eng {

namespace {
// Built on first use, so hooks can be set even while other globals are still being initialised.
std::array<std::function<void()>, static_cast<size_t>(Phase::Count)>& Hooks() {
    static std::array<std::function<void()>, static_cast<size_t>(Phase::Count)> h;
    return h;
}
Phase g_phase = Phase::Count;

void Run(Phase p) {
    g_phase = p;
    auto& h = Hooks()[static_cast<size_t>(p)];
    if (h) h();
}
}  // namespace

// Step calls hooks only for phases it passes to Run, so one set for Update, for example, is stored
// but not called. Count is past the last slot and must not be passed.
void FrameLoop::SetHook(Phase phase, std::function<void()> hook) { Hooks()[static_cast<size_t>(phase)] = std::move(hook); }

Phase FrameLoop::CurrentPhase() { return g_phase; }

void FrameLoop::StartRun(uint64_t seed) {
    SceneManager::Clear();
    Routines::Clear();
    DelayedCalls::Clear();
    World::Clear();
    RunReset::ResetAll();
    Time::Reset();
    Random::Seed(seed);
    Trace::SetClock([] { return Time::frameCount(); }, [] { return Time::time(); });
}

void FrameLoop::EndRun() {
    SceneManager::Clear();
    Routines::Clear();
    DelayedCalls::Clear();
    World::Clear();
}

void FrameLoop::Step(float dt) {
    Time::BeginFrame(dt);
    Run(Phase::Input);
    Run(Phase::UI);
    g_phase = Phase::Start;
    World::RunStartPhase();
    g_phase = Phase::Update;
    World::RunUpdatePhase();
    g_phase = Phase::Routines;
    Routines::RunFramePhase();
    g_phase = Phase::DelayedCalls;
    DelayedCalls::RunPhase();
    Run(Phase::Tweens);
    g_phase = Phase::LateUpdate;
    World::RunLateUpdatePhase();
    Run(Phase::Physics);
    Run(Phase::Draw);
    g_phase = Phase::EndOfFrame;
    Routines::RunEndOfFramePhase();
    Run(Phase::Captures);
    g_phase = Phase::Destroy;
    World::RunDestroyPhase();
    g_phase = Phase::SceneSwitch;
    SceneManager::StepBackgroundLoads();
    SceneManager::RunSwitchPhase();
    // The hook runs after the switch, so it finds the scene change already made.
    Run(Phase::SceneSwitch);
    g_phase = Phase::Count;
}

}  // namespace eng
