/*
 * Exercises line components: how many segments a list of points yields, and where points end up
 * once the object's transform is applied. The fixture opens a run before each test and closes it
 * after, and the objects are built by MakeActive in between. Expected positions are worked out by
 * hand and compared with the component's world-space output.
 */
#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/frame_loop.h"
#include "render_test_support.h"

using eng::LineMesh;
using eng::LineRenderer;
using eng::Vec3;

namespace {

class LineTest : public ::testing::Test {
protected:
    void SetUp() override { eng::FrameLoop::StartRun(1); }
    void TearDown() override { eng::FrameLoop::EndRun(); }
};

TEST_F(LineTest, SegmentCountFollowsPointsAndLoop) {
    // An open line has one segment fewer than its points and a loop adds the closing one: 3 points
    // give 2 or 3. With 2 points the loop adds nothing, as it would only retrace the first
    // segment.
    struct Case {
        int points;
        bool loop;
        int segments;
    } cases[] = {{0, false, 0}, {1, true, 0}, {2, false, 1}, {2, true, 1}, {3, false, 2}, {3, true, 3}, {5, true, 5}};
    auto* line = rendertest::MakeActive<LineRenderer>("Line", [](LineRenderer&) {});
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + (c.loop ? " points, loop" : " points"));
        line->positions.assign(static_cast<size_t>(c.points), Vec3{});
        line->loop = c.loop;
        EXPECT_EQ(line->segmentCount(), c.segments);
    }
}

TEST_F(LineTest, LocalPointsAreMovedByTheTransformAndWorldPointsAreNot) {
    auto* line = rendertest::MakeActive<LineRenderer>("Line", [](LineRenderer& l) {
        l.positions = {{0, 0, 0}, {1, 0, 0}};
    });
    line->transform().SetPosition({5, 5, 0});
    line->transform().SetLocalScale({2, 2, 2});
    EXPECT_EQ(line->WorldPositions(), line->positions);
    // Scale comes before position: x = 1 * 2 + 5 = 7.
    line->useWorldSpace = false;
    EXPECT_EQ(line->WorldPositions(), (std::vector<Vec3>{{5, 5, 0}, {7, 5, 0}}));
}

TEST_F(LineTest, LineMeshHoldsAGridOfSegmentsOnOneObject) {
    // A grid in the object's x-z plane, as the colouring area builds it: n lines each way.
    const int size = 640, cell = 2, n = size / cell;
    auto* grid = rendertest::MakeActive<LineMesh>("GridMesh", [&](LineMesh& m) {
        for (int i = 0; i < n; ++i) {
            const float at = static_cast<float>(i * cell);
            m.AddSegment({at, 0, 0}, {at, 0, static_cast<float>(size)});
            m.AddSegment({0, 0, at}, {static_cast<float>(size), 0, at});
        }
    });
    EXPECT_EQ(grid->segmentCount(), 2 * n);
    grid->transform().SetPosition({-320, 0, -320});
    grid->transform().SetLocalEulerAngles({-90, 0, 0});
    const auto world = grid->WorldSegments();
    ASSERT_EQ(world.size(), static_cast<size_t>(2 * n));
    // Turned up into the x-y plane: the local z axis runs along world y.
    EXPECT_NEAR(world[0].from.x, -320, 1e-3);
    // Segment 0 runs locally from the origin to z = 640; -90 degrees about x makes that y = 640,
    // leaving z at the object's -320.
    EXPECT_NEAR(world[0].to.y, 640, 1e-3);
    EXPECT_NEAR(world[0].to.z, -320, 1e-3);
    grid->Clear();
    EXPECT_EQ(grid->segmentCount(), 0);
}

}  // namespace
