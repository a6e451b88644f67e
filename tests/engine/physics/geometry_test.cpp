/*
 * Checks the overlap tests between turned boxes and spheres, and the world box around a turned
 * box, against hand-placed shapes. Box and box-sphere cases sit in tables whose rows carry the
 * expected answer and a label printed on failure, and each row is tried in both argument orders.
 * Several rows lie just either side of contact, so a small error in a reach or a distance flips
 * them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/geometry.h"

namespace eng {
namespace {

// Comparisons with NaN are false, so code that only looks for a gap would find none and report
// contact; the NaN cases pin the answer to no overlap.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// size is the full edge length, while Make takes half extents: the default cube reaches 0.5 from
// its centre to each face.
OrientedBox Cube(Vec3 center, Quat rotation = {}, float size = 1) {
    return OrientedBox::Make(center, rotation, Vec3{size, size, size} * 0.5f);
}

// Turns a whole configuration, so that no test depends on the world axes lining up.
const Quat kTilt = Quat::AngleAxis(30, {1, 2, 3});

struct BoxPair {
    const char* what;
    OrientedBox a, b;
    bool overlap;
};

TEST(OverlapTest, BoxesMeetOnlyWhenNoAxisSeparatesThem) {
    Quat yaw45 = Quat::AngleAxis(45, {0, 1, 0});
    Quat roll45 = Quat::AngleAxis(45, {0, 0, 1});
    // A unit cube's edge lies 0.707 from its centre. At (1.2, 1.2) the centres are 1.697 apart,
    // beyond 0.707 + 0.5 = 1.207 along the turned face normal; at (0.8, 0.8) they are 1.131 apart
    // and meet. Two crossed edges reach 1.414 together, so 1.6 is apart and 1.3 goes through.
    const BoxPair cases[] = {
        {"same place", Cube({0, 0, 0}), Cube({0, 0, 0}), true},
        {"faces touching", Cube({0, 0, 0}), Cube({1, 0, 0}), true},
        {"small gap", Cube({0, 0, 0}), Cube({1.01f, 0, 0}), false},
        {"one inside the other", Cube({0, 0, 0}, {}, 4), Cube({0.5f, 0.5f, 0}), true},
        // The turned box's world box reaches into the other, but its own face normal separates them.
        {"turned box off a corner", Cube({0, 0, 0}), Cube({1.2f, 1.2f, 0}, roll45), false},
        {"turned box on a corner", Cube({0, 0, 0}), Cube({0.8f, 0.8f, 0}, roll45), true},
        // Two edges at right angles: only the axis across both edges separates them.
        {"crossed edges apart", Cube({0, 0, 0}, kTilt * yaw45), Cube(kTilt * Vec3{1.6f, 0, 0}, kTilt * roll45), false},
        {"crossed edges through", Cube({0, 0, 0}, kTilt * yaw45), Cube(kTilt * Vec3{1.3f, 0, 0}, kTilt * roll45), true},
        {"flat box lying on another", OrientedBox::Make({0, 0.5f, 0}, {}, {2, 0, 2}), Cube({0, 0, 0}), true},
        {"point inside", OrientedBox::Make({0.2f, 0.1f, 0}, kTilt, {}), Cube({0, 0, 0}), true},
        {"not finite", Cube({kNaN, 0, 0}), Cube({0, 0, 0}), false},
    };
    for (const BoxPair& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

struct BoxSphere {
    const char* what;
    OrientedBox box;
    Sphere sphere;
    bool overlap;
};

TEST(OverlapTest, SpheresMeetBoxesAndSpheresByTheirNearestPoints) {
    Quat roll45 = Quat::AngleAxis(45, {0, 0, 1});
    // The corner at (0.5, 0.5) is 0.566 from (0.9, 0.9) and 0.424 from (0.8, 0.8), either side of
    // the radius 0.5. The turned cube reaches x = 0.707; a sphere at 1.1 begins at 0.7 with radius
    // 0.4, but at 0.75 with 0.35.
    const BoxSphere cases[] = {
        // Both world boxes overlap; only the distance to the corner tells these apart.
        {"near a corner", Cube({0, 0, 0}), {{0.9f, 0.9f, 0}, 0.5f}, false},
        {"over a corner", Cube({0, 0, 0}), {{0.8f, 0.8f, 0}, 0.5f}, true},
        {"centre inside", Cube({0, 0, 0}, {}, 4), {{1, 1, 1}, 0.1f}, true},
        {"touching a face", Cube({0, 0, 0}), {{1, 0, 0}, 0.5f}, true},
        {"turned box reaching out", Cube({0, 0, 0}, roll45), {{1.1f, 0, 0}, 0.4f}, true},
        {"turned box short of it", Cube({0, 0, 0}, roll45), {{1.1f, 0, 0}, 0.35f}, false},
        {"point on a face", Cube({0, 0, 0}), {{0, 0.5f, 0}, 0}, true},
        {"not finite", Cube({0, 0, 0}), {{0, 0, 0}, kNaN}, false},
    };
    for (const BoxSphere& c : cases) {
        EXPECT_EQ(Overlaps(c.box, c.sphere), c.overlap) << c.what;
        EXPECT_EQ(Overlaps(c.sphere, c.box), c.overlap) << c.what << " (swapped)";
    }
    EXPECT_TRUE(Overlaps(Sphere{{0, 0, 0}, 0.5f}, Sphere{{0, 1, 0}, 0.5f}));
    EXPECT_FALSE(Overlaps(Sphere{{0, 0, 0}, 0.5f}, Sphere{{0, 1.01f, 0}, 0.5f}));
    EXPECT_FALSE(Overlaps(Sphere{{kNaN, 0, 0}, 0.5f}, Sphere{{0, 0, 0}, 0.5f}));
}

TEST(BoundsTest, ATurnedBoxIsEnclosedByItsWorldBox) {
    OrientedBox b = OrientedBox::Make({1, 2, 3}, Quat::AngleAxis(45, {0, 0, 1}), {0.5f, 0.5f, 1});
    Bounds w = b.bounds();
    EXPECT_EQ(w.center(), Vec3(1, 2, 3));
    // The two half sides of 0.5 each add 0.5 * cos 45 = 0.354, giving 0.707 on x and y; the turn
    // is about z, so z keeps its 1.
    EXPECT_NEAR(w.extents().x, 0.7071f, 1e-4f);
    EXPECT_NEAR(w.extents().y, 0.7071f, 1e-4f);
    EXPECT_NEAR(w.extents().z, 1.0f, 1e-5f);
    // Zero extents make a point, and the box ends at x = 1.707, between the two points tried.
    EXPECT_TRUE(w.Intersects(Bounds::FromCenterExtents({1.7f, 2, 3}, {})));
    EXPECT_FALSE(w.Intersects(Bounds::FromCenterExtents({1.8f, 2, 3}, {})));
}

}  // namespace
}  // namespace eng
