/*
 * Checks what FrameLoop::StartRun puts back and how Random behaves for a given seed. The tests
 * dirty some state, such as run-long statics, objects, routines, delayed calls or the clock, then
 * start a run and look for the defaults. The random tests rely on StartRun taking the seed, so a
 * sequence can be repeated by starting again with the same one.
 */
#include <gtest/gtest.h>

#include <set>

#include "core_fixture.h"
#include "engine/core/event.h"
#include "engine/core/random.h"
#include "engine/core/run_reset.h"
#include "engine/time/delayed_calls.h"

namespace eng::test {
namespace {

// Run-long state as the game keeps it: static fields.
struct RunState {
    // The braces give the value that a new run returns to, not merely the first one.
    static inline RunLong<int> visits{3};
    static inline RunLong<std::string> lastScene{"MainMenu"};
    static inline StaticEvent<int> progress{"RunState.Progress"};
};

struct Counter {
    int total = 0;
    void Add(int v) { total += v; }
};

TEST_F(CoreTest, StartRunPutsRunLongValuesAndStaticEventsBackToTheirDefaults) {
    Counter c;
    RunState::visits = 9;
    RunState::lastScene = "Pixelart";
    RunState::progress.Add(&c, &Counter::Add);
    RunState::progress.Raise(2);
    EXPECT_EQ(c.total, 2);
    EXPECT_EQ(RunState::visits.get(), 9);

    FrameLoop::StartRun();
    EXPECT_EQ(RunState::visits.get(), 3);
    EXPECT_EQ(RunState::lastScene.get(), "MainMenu");
    EXPECT_TRUE(RunState::progress.Empty());
    RunState::progress.Raise(5);
    // The total stays at 2 because the reset dropped the subscription. It also means that a
    // subscriber need not outlive the run in which it was added.
    EXPECT_EQ(c.total, 2);
}

Routine Forever() {
    for (;;) co_await NextFrame();
}

TEST_F(CoreTest, StartRunEndsEveryObjectRoutineAndCallAndResetsTheClock) {
    GameObject* go = World::Create("go");
    auto* r = go->AddComponent<Recorder>("r");
    r->StartRoutine(Forever());
    r->CallLater("Ping", 5);
    Handle<GameObject> h = go;
    Step(10);
    TakeCalls();

    FrameLoop::StartRun(7);
    // Ending the run tears the component down in the usual order, disable before destroy.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"r.Disable", "r.Destroy"}));
    EXPECT_FALSE(h);
    EXPECT_EQ(Routines::Count(), 0);
    EXPECT_EQ(DelayedCalls::Count(), 0);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0);
    EXPECT_TRUE(SceneManager::activeScene()->roots().empty());
    EXPECT_EQ(Random::CurrentSeed(), 7u);
}

// Restarts the run with the seed and collects 20 integers and one float. The float is scaled by a
// million before truncation, as a plain cast would turn nearly every value into 0.
std::vector<int> Draws(uint64_t seed) {
    FrameLoop::StartRun(seed);
    std::vector<int> out;
    for (int i = 0; i < 20; ++i) out.push_back(Random::Range(0, 1000));
    out.push_back(static_cast<int>(Random::Value() * 1e6f));
    return out;
}

TEST_F(CoreTest, RandomNumbersRepeatForTheSameSeed) {
    EXPECT_EQ(Draws(42), Draws(42));
    EXPECT_NE(Draws(42), Draws(43));
}

TEST_F(CoreTest, RandomIntegerRangeCoversMinToJustBelowMax) {
    struct Case {
        int min, max;
    };
    for (Case c : {Case{0, 3}, Case{-2, 2}, Case{5, 6}, Case{0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Counting distinct values shows that the whole range is hit: for -2..2 these are -2, -1,
        // 0 and 1, so 4. With 2000 draws over at most four values, a missing one is no plausible
        // accident.
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min);
    }
    // An empty or reversed range yields the minimum.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
}

TEST_F(CoreTest, RandomFloatRangeStaysWithinItsBounds) {
    for (int i = 0; i < 2000; ++i) {
        float v = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        float u = Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
}

}  // namespace
}  // namespace eng::test
