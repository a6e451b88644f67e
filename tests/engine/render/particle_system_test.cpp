/*
 * Steps particle effects through the frame loop at a fixed frame time and checks how long they
 * play, how many particles they hold, and how those move and fade. Settings go in while the object
 * is inactive; activating it then either starts the effect or leaves it for Play. A burst comes
 * out inside Play or activation itself, and everything later needs frame steps. The run behind
 * those steps is global state with a seed, opened before a test body and closed after it, which is
 * what makes random positions repeatable.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/frame_loop.h"
#include "render_test_support.h"

using eng::Color;
using eng::FrameLoop;
using eng::ParticleSystem;
using eng::Vec3;

namespace {

// Frame counts below are times in sixtieths of a second: 30 steps are half a second, 90 are one
// and a half.
constexpr float kDt = 1.0f / 60;

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { FrameLoop::StartRun(42); }
    void TearDown() override { FrameLoop::EndRun(); }
    // An effect that does not start by itself, set up like a scene file sets it.
    static ParticleSystem* Make(const std::function<void(ParticleSystem&)>& setup) {
        return rendertest::MakeActive<ParticleSystem>("Effect", [&](ParticleSystem& ps) {
            // Both defaults come before setup, so a case can still override them. With playOnAwake
            // left on, activation would start the effect before the test calls Play, and a nonzero
            // rate would blur the exact burst counts.
            ps.playOnAwake = false;
            ps.emissionRate = 0;
            setup(ps);
        });
    }
};

// An effect plays while it can still emit or has a live particle, so a one-shot ends at the later
// of the two. Emitting for 1 s with a 0.5 s lifetime gives 1.5 s, frame 90; a burst living 0.5 s
// inside a 1 s duration gives frame 60.
TEST_F(ParticleSystemTest, IsPlayingLastsUntilEmissionEndsAndTheLastParticleDies) {
    struct Case {
        const char* what;
        std::function<void(ParticleSystem&)> setup;
        // Stopping ends emission but lets live particles age out. Stopped at frame 30 with 0.5 s
        // lifetimes, the newest particle lasts 30 more frames, to 60. A burst born at Play with
        // 0.25 s to live ends at frame 15, whether stopped at 10 or not.
        int stopAtFrame;        // -1: never stopped
        int firstFrameStopped;  // the first frame after which isPlaying is false; -1: still playing at 600
    } cases[] = {
        {"burst outlived by the duration",
         [](ParticleSystem& p) { p.loop = false; p.duration = 1; p.burstCount = 10; p.startLifetime = 0.5f; }, -1, 60},
        {"burst outliving the duration",
         [](ParticleSystem& p) { p.loop = false; p.duration = 0.5f; p.burstCount = 5; p.startLifetime = 1; }, -1, 60},
        {"continuous one-shot ends a lifetime after its duration",
         [](ParticleSystem& p) { p.loop = false; p.duration = 1; p.emissionRate = 30; p.startLifetime = 0.5f; }, -1, 90},
        {"zero duration emits only its burst",
         [](ParticleSystem& p) { p.loop = false; p.duration = 0; p.burstCount = 3; p.startLifetime = 0.1f; }, -1, 6},
        {"looping never ends by itself",
         [](ParticleSystem& p) { p.loop = true; p.duration = 0.5f; p.emissionRate = 20; p.startLifetime = 0.3f; }, -1, -1},
        {"looping with nothing to emit still plays",
         [](ParticleSystem& p) { p.loop = true; p.duration = 1; }, -1, -1},
        {"looping stopped: live particles finish",
         [](ParticleSystem& p) { p.loop = true; p.duration = 2; p.emissionRate = 60; p.startLifetime = 0.5f; }, 30, 60},
        {"stopped with no particle alive ends at once",
         [](ParticleSystem& p) { p.loop = true; p.duration = 2; }, 30, 30},
        {"one-shot stopped early",
         [](ParticleSystem& p) { p.loop = false; p.duration = 5; p.burstCount = 2; p.startLifetime = 0.25f; }, 10, 15},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case restarts the run with the same seed, so its result does not depend on the
        // cases before it.
        FrameLoop::StartRun(42);
        ParticleSystem* ps = Make(c.setup);
        EXPECT_FALSE(ps->isPlaying());
        ps->Play();
        EXPECT_TRUE(ps->isPlaying());
        int stopped = -1;
        // Ends at the first frame found stopped. The latest finishing case needs 90 frames, so 600
        // leaves ample room, and stopped keeps its -1 for effects that are still playing.
        for (int frame = 1; frame <= 600 && stopped < 0; ++frame) {
            FrameLoop::Step(kDt);
            // Stop comes after the step and before the check, so an effect with no particles can
            // report the very frame it was stopped in.
            if (frame == c.stopAtFrame) ps->Stop();
            if (!ps->isPlaying()) stopped = frame;
        }
        EXPECT_EQ(stopped, c.firstFrameStopped);
        if (stopped >= 0) {
            EXPECT_EQ(ps->particleCount(), 0);
            EXPECT_FALSE(ps->isEmitting());
        }
    }
}

TEST_F(ParticleSystemTest, BurstsAndRatesEmitTheRightNumbers) {
    // The burst is counted without any step. Lifetimes of 10 s throughout this test keep particles
    // from dying, so the live count equals the number emitted.
    auto* burst = Make([](ParticleSystem& p) { p.burstCount = 12; p.startLifetime = 10; });
    burst->Play();
    EXPECT_EQ(burst->particleCount(), 12);

    // 60 per second for a one-second one-shot.
    auto* rate = Make([](ParticleSystem& p) { p.loop = false; p.duration = 1; p.emissionRate = 60; p.startLifetime = 10; });
    rate->Play();
    FrameLoop::Steps(30, kDt);
    EXPECT_NEAR(rate->particleCount(), 30, 1);
    FrameLoop::Steps(60, kDt);
    // After 90 frames, 1.5 s, the count is still about 60 and not 90, because emission ended with
    // the 1 s duration.
    EXPECT_NEAR(rate->particleCount(), 60, 1);

    // A looping effect bursts again at the start of every cycle.
    auto* cycles = Make([](ParticleSystem& p) { p.loop = true; p.duration = 0.5f; p.burstCount = 4; p.startLifetime = 10; });
    cycles->Play();
    // A 0.5 s cycle is 30 frames. The first burst comes at Play, the second exactly on step 30 and
    // the third on step 60, giving 4, 8 and 12.
    FrameLoop::Steps(29, kDt);
    EXPECT_EQ(cycles->particleCount(), 4);
    FrameLoop::Step(kDt);
    EXPECT_EQ(cycles->particleCount(), 8);
    FrameLoop::Steps(30, kDt);
    EXPECT_EQ(cycles->particleCount(), 12);

    // Never more than the maximum, from bursts or from the rate.
    auto* capped = Make([](ParticleSystem& p) { p.burstCount = 50; p.maxParticles = 20; p.emissionRate = 100; p.startLifetime = 10; });
    capped->Play();
    EXPECT_EQ(capped->particleCount(), 20);
    // Half a second at 100 per second would add 50 more, but the burst already filled all 20
    // places and none has come free.
    FrameLoop::Steps(30, kDt);
    EXPECT_EQ(capped->particleCount(), 20);
}

TEST_F(ParticleSystemTest, PlayRestartsFromTheBeginning) {
    auto* ps = Make([](ParticleSystem& p) { p.loop = false; p.duration = 1; p.burstCount = 3; p.emissionRate = 30; p.startLifetime = 5; });
    ps->Play();
    FrameLoop::Steps(40, kDt);
    // 40 frames at 30 per second add about 20 to the burst of 3. The second Play must drop them
    // all, leaving just its own new burst.
    EXPECT_GT(ps->particleCount(), 3);
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_FLOAT_EQ(ps->time(), 0);
    EXPECT_TRUE(ps->isEmitting());
    // Clearing a running effect keeps it emitting.
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
}

// Opens its own run with the given seed in place of the fixture's, and returns two entries,
// position then velocity, for each live particle.
std::vector<Vec3> RunAndSample(uint64_t seed) {
    FrameLoop::StartRun(seed);
    auto* ps = rendertest::MakeActive<ParticleSystem>("Sparks", [](ParticleSystem& p) {
        p.playOnAwake = true;
        p.burstCount = 8;
        p.emissionRate = 30;
        p.startLifetime = 2;
        p.startSpeed = 3;
        p.shapeRadius = 0.5f;
        p.gravity = 2;
    });
    FrameLoop::Steps(20, kDt);
    std::vector<Vec3> out;
    for (const auto& p : ps->particles()) {
        out.push_back(p.position);
        out.push_back(p.velocity);
    }
    return out;
}

TEST_F(ParticleSystemTest, ParticlesAreTheSameForTheSameSeed) {
    const auto first = RunAndSample(5);
    // Eight from the burst plus 30 per second over 20 frames, which is 10; with 2 s lifetimes none
    // has died yet.
    EXPECT_EQ(first.size(), 2u * (8 + 10));
    // Compared exactly, without tolerance: one seed must reproduce the same floats, and another
    // seed must change at least one.
    EXPECT_EQ(RunAndSample(5), first);
    EXPECT_NE(RunAndSample(6), first);
}

TEST_F(ParticleSystemTest, ParticlesStartInsideTheShapeAtTheStartSpeed) {
    auto* ps = Make([](ParticleSystem& p) { p.burstCount = 200; p.shapeRadius = 2; p.startSpeed = 4; p.startSize = 0.3f; });
    ps->transform().SetPosition({10, 0, 0});
    ps->Play();
    Vec3 mean{};
    for (const auto& p : ps->particles()) {
        // The emitter stands at x = 10, so lengths within 2 show that these positions are relative
        // to it. Measured from the world origin they would be at least 8.
        EXPECT_LE(p.position.Length(), 2.0f + 1e-4f);
        EXPECT_NEAR(p.velocity.Length(), 4.0f, 1e-4f);
        EXPECT_FLOAT_EQ(p.size, 0.3f);
        mean += p.velocity / 200.0f;
    }
    // Directions spread over the whole sphere rather than to one side.
    EXPECT_LT(mean.Length(), 0.8f);
}

TEST_F(ParticleSystemTest, GravityPullsAndColourShiftsOverLife) {
    const Color red{1, 0, 0, 1}, clearBlue{0, 0, 1, 0};
    auto* ps = Make([&](ParticleSystem& p) {
        // One particle starting at rest at the emitter, so that any movement comes from gravity
        // alone.
        p.burstCount = 1;
        p.startSpeed = 0;
        p.shapeRadius = 0;
        p.gravity = 10;
        p.startLifetime = 2;
        p.startColor = red;
        p.endColor = clearBlue;
    });
    ps->Play();
    EXPECT_EQ(ps->particles()[0].color, red);
    FrameLoop::Steps(60, kDt);
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(p.velocity.y, -10, 1e-3);
    // Adding up 60 steps misses the exact -5 slightly: about -5.08 if velocity is updated before
    // position, -4.92 if after. Hence the wider tolerance.
    EXPECT_NEAR(p.position.y, -5, 0.1);  // g t^2 / 2
    EXPECT_NEAR(p.age, 1, 1e-4);
    // Age 1 of a 2 s lifetime is halfway, so red and alpha have fallen from 1 to 0.5 and blue has
    // risen from 0 to 0.5.
    EXPECT_NEAR(p.color.r, 0.5f, 1e-3);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-3);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3);
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheEmitterAndWorldParticlesStay) {
    auto setup = [](bool world) {
        // Captures world by value, because the returned lambda runs after this call has ended.
        return [world](ParticleSystem& p) {
            p.burstCount = 1;
            p.startSpeed = 0;
            p.shapeRadius = 0;
            p.startLifetime = 5;
            p.simulateInWorldSpace = world;
        };
    };
    auto* local = Make(setup(false));
    auto* world = Make(setup(true));
    for (auto* ps : {local, world}) {
        ps->transform().SetPosition({1, 2, 3});
        ps->Play();
        // Moved after the burst was born at (1, 2, 3). With no speed and no radius, the local
        // particle must turn up at the emitter's new place and the world one at its birthplace.
        ps->transform().SetPosition({-4, 0, 0});
    }
    FrameLoop::Step(kDt);
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), (Vec3{-4, 0, 0}));
    EXPECT_EQ(world->WorldPosition(world->particles()[0]), (Vec3{1, 2, 3}));
}

TEST_F(ParticleSystemTest, PlayOnAwakeAndDeactivation) {
    auto* ps = rendertest::MakeActive<ParticleSystem>("Final", [](ParticleSystem& p) {
        p.playOnAwake = true;
        p.loop = false;
        p.burstCount = 6;
        p.emissionRate = 0;
    });
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 6);

    // Switching the object off ends the effect and its particles; on again, it plays afresh.
    FrameLoop::Steps(10, kDt);
    ps->gameObject().SetActive(false);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    // Play on an inactive object has no effect; the restart below comes from playOnAwake on
    // reactivation.
    ps->Play();
    EXPECT_FALSE(ps->isPlaying());
    ps->gameObject().SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 6);

    // A copy of a playing effect has its settings but starts stopped and empty.
    ps->playOnAwake = false;
    // With playOnAwake now off, activation does not start the copy, so if it played it could only
    // have taken that state from the original.
    auto* copy = eng::World::Instantiate(ps->gameObject())->GetComponent<ParticleSystem>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->particleCount(), 0);
    EXPECT_EQ(copy->burstCount, 6);
}

}  // namespace
