/*
 * Starts a run and checks that a new object is active.
 */
#include <gtest/gtest.h>

#include "engine/core/frame_loop.h"
#include "engine/core/world.h"

TEST(Smoke, Builds) {
    eng::FrameLoop::StartRun();
    auto* go = eng::World::Create("a");
    EXPECT_TRUE(go->activeInHierarchy());
}
