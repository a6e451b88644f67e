/*
 * Checks ray and sphere queries against box and sphere colliders whose answers can be worked out
 * by hand. A table builds one parent and target per row and compares the hit's distance, normal
 * and point; the other tests cover ordering, colliders taken out of play, broken input and sphere
 * overlaps. Changes are queried without a Step in between, so a query has to reflect the current
 * transforms and enabled states rather than those of the last step.
 */
#include <limits>

#include "physics_fixture.h"

namespace eng {
namespace {

// Every ordered comparison with NaN is false, so a plain test such as distance < 0 does not catch
// it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFar = 1000;

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

struct RayCase {
    const char* what;
    bool sphere;
    Vec3 position;
    Vec3 euler;
    Vec3 scale;        // the object's own scale
    Vec3 parentScale;  // the scale of a parent at the origin
    Vec3 size;         // box size, or x as the sphere's radius
    Vec3 center;
    Ray ray;
    // In world units along the ray, limit included: a face at 4.5 is hit with 4.5 and missed with
    // 4.4.
    float maxDistance;
    bool hit;
    float distance;
    Vec3 normal;
};

using RaycastTest = PhysicsTest;

TEST_F(RaycastTest, RayMeetsTheColliderWhereItsTransformPutsIt) {
    const Vec3 one{1, 1, 1};
    const Ray forward{{0, 0, 0}, {0, 0, 1}};
    // Sine and cosine of 45 degrees. In the turned box row 0.5 / h is about 0.707, which gives a
    // distance of 5 - 0.507 = 4.493.
    const float h = 0.70710678f;
    // Further rows worked out: turning the box scaled to 4 in x by 90 degrees puts that side along
    // z, so 5 - 2 = 3. The scaled sphere has radius 0.5 * 3 = 1.5, hence 3.5. Off the axis by 0.3,
    // a sphere of radius 0.5 is met 0.4 before its centre, at 4.6, with normal (0.3, 0, -0.4) /
    // 0.5. A ray starting inside a shape reports distance 0 and a normal against its own
    // direction.
    const RayCase cases[] = {
        {"box ahead", false, {0, 0, 5}, {}, one, one, one, {}, forward, kFar, true, 4.5f, {0, 0, -1}},
        // Turned 45 degrees about y, the face met at x = 0.2 lies 0.507 in front of the centre.
        {"turned box", false, {0, 0, 5}, {0, 45, 0}, one, one, one, {}, {{0.2f, 0, 0}, {0, 0, 1}}, kFar, true,
         5 - (0.5f / h - 0.2f), {h, 0, -h}},
        // The parent stretches z by 4: the centre offset of 0.25 moves 1, the half depth becomes 2.
        {"box under a scaled parent", false, {0, 0, 10}, {}, one, {1, 1, 4}, one, {0, 0, 0.25f}, forward, kFar, true,
         9, {0, 0, -1}},
        {"box scaled and turned", false, {0, 0, 5}, {0, 90, 0}, {4, 1, 1}, one, one, {}, forward, kFar, true, 3,
         {0, 0, -1}},
        // A sphere grows with the largest scale axis, whatever its sign.
        {"scaled sphere", true, {0, 0, 5}, {}, {1, -3, 2}, one, {0.5f, 0, 0}, {}, forward, kFar, true, 3.5f,
         {0, 0, -1}},
        {"sphere off its axis", true, {0, 0, 5}, {}, one, one, {0.5f, 0, 0}, {}, {{0.3f, 0, 0}, {0, 0, 1}}, kFar, true,
         4.6f, {0.6f, 0, -0.8f}},
        {"beside the box", false, {2, 0, 5}, {}, one, one, one, {}, forward, kFar, false, 0, {}},
        {"behind the ray", false, {0, 0, -5}, {}, one, one, one, {}, forward, kFar, false, 0, {}},
        {"beyond the reach", false, {0, 0, 5}, {}, one, one, one, {}, forward, 4.4f, false, 0, {}},
        {"just within reach", false, {0, 0, 5}, {}, one, one, one, {}, forward, 4.5f, true, 4.5f, {0, 0, -1}},
        {"from inside a box", false, {0, 0, 0.2f}, {0, 30, 0}, one, one, one, {}, forward, kFar, true, 0, {0, 0, -1}},
        {"from inside a sphere", true, {0, 0.1f, 0}, {}, one, one, {0.5f, 0, 0}, {}, forward, kFar, true, 0,
         {0, 0, -1}},
        {"flat floor from above", false, {0, 0, 0}, {}, one, one, {10, 0, 10}, {}, {{1, 5, 1}, {0, -1, 0}}, kFar, true,
         5, {0, 1, 0}},
        {"direction not of unit length", false, {0, 0, 5}, {}, one, one, one, {}, {{0, 0, 0}, {0, 0, 10}}, kFar, true,
         4.5f, {0, 0, -1}},
    };
    for (const RayCase& c : cases) {
        // A new run must leave no target from an earlier row, or "beside the box" would hit one of
        // those still standing at z 5.
        FrameLoop::StartRun(7);
        GameObject* parent = World::Create("Parent");
        // Scale the parent before placing the child: SetPosition takes world coordinates, so
        // scaling z by 4 afterwards would carry a target from 10 to 40.
        parent->transform().SetLocalScale(c.parentScale);
        GameObject* go = World::Create("Target", parent);
        go->transform().SetPosition(c.position);
        go->transform().SetEulerAngles(c.euler);
        go->transform().SetLocalScale(c.scale);
        Collider* collider;
        if (c.sphere) {
            auto* s = go->AddComponent<SphereCollider>();
            s->radius = c.size.x;
            collider = s;
        } else {
            auto* b = go->AddComponent<BoxCollider>();
            b->size = c.size;
            collider = b;
        }
        collider->center = c.center;

        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast(c.ray, c.maxDistance, &hit), c.hit) << c.what;
        if (!c.hit) continue;
        EXPECT_EQ(hit.collider, collider) << c.what;
        EXPECT_EQ(hit.gameObject, go) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        ExpectNear(hit.normal, c.normal, c.what);
        // Normalizing matters for the direction (0, 0, 10), where the point is at z 4.5 and not
        // 45.
        ExpectNear(hit.point, c.ray.origin + Normalize(c.ray.direction) * c.distance, c.what);
    }
}

TEST_F(RaycastTest, NearestHitWinsAndAllHitsComeNearestFirst) {
    // Made in neither distance order, so sorted results cannot come from creation order.
    GameObject* far = MakeBox("Far", {0, 0, 15});
    GameObject* near = MakeBall("Near", {0, 0, 5});
    GameObject* middle = MakeBox("Middle", {0, 0, 10}, {1, 1, 1}, {0, 0, 45});
    MakeBox("Aside", {3, 0, 8});
    Ray ray{{0, 0, 0}, {0, 0, 1}};

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, kFar, &hit));
    EXPECT_EQ(hit.gameObject, near);
    EXPECT_TRUE(Physics::Raycast(ray, kFar, nullptr));

    auto all = Physics::RaycastAll(ray, kFar);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject, near);
    EXPECT_EQ(all[1].gameObject, middle);
    EXPECT_EQ(all[2].gameObject, far);
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-4f);
    // Middle's front face lies at 9.5, past this reach, which leaves Near alone.
    EXPECT_EQ(Physics::RaycastAll(ray, 9).size(), 1u);
}

TEST_F(RaycastTest, CollidersOutOfPlayAreNotHit) {
    struct Case {
        const char* what;
        void (*takeOut)(GameObject* front);
        void (*putBack)(GameObject* front);  // nullptr when it cannot come back
    };
    const Case cases[] = {
        {"collider disabled", [](GameObject* g) { g->GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject* g) { g->GetComponent<Collider>()->SetEnabled(true); }},
        {"parent deactivated", [](GameObject* g) { g->parent()->SetActive(false); },
         [](GameObject* g) { g->parent()->SetActive(true); }},
        {"object waiting to be destroyed", [](GameObject* g) { World::Destroy(g); }, nullptr},
        {"parent waiting to be destroyed", [](GameObject* g) { World::Destroy(g->parent()); }, nullptr},
        {"collider waiting to be destroyed", [](GameObject* g) { World::Destroy(g->GetComponent<Collider>()); },
         nullptr},
    };
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        FrameLoop::StartRun(7);
        GameObject* holder = World::Create("Holder");
        GameObject* front = MakeBox("Front", {0, 0, 5}, {1, 1, 1}, {}, holder);
        GameObject* back = MakeBox("Back", {0, 0, 10});
        // Queries follow at once, before any Step, so an object merely waiting to be destroyed has
        // to be skipped already.
        c.takeOut(front);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(ray, kFar, &hit)) << c.what;
        EXPECT_EQ(hit.gameObject, back) << c.what;
        EXPECT_EQ(Physics::RaycastAll(ray, kFar).size(), 1u) << c.what;
        EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 1).empty()) << c.what;
        Step();
        if (!c.putBack) continue;
        c.putBack(front);
        ASSERT_TRUE(Physics::Raycast(ray, kFar, &hit)) << c.what;
        EXPECT_EQ(hit.gameObject, front) << c.what;
    }
}

TEST_F(RaycastTest, BadRaysAndBadShapesHitNothingAndHarmNothing) {
    // The broken shapes below all sit nearer than Target, so one wrongly counted as a hit would
    // take its place.
    GameObject* target = MakeBox("Target", {0, 0, 5});
    MakeBox("Empty box", {0, 0, 3}, {0, 0, 0})->transform().SetLocalScale({0, 0, 0});
    MakeBall("Empty ball", {0, 0, 2}, 0)->transform().SetLocalScale({0, 0, 0});
    MakeBox("Broken", {0, 0, 1})->transform().SetLocalScale({kNaN, 1, 1});
    MakeBall("Broken ball", {0, 0, 1.5f}, kNaN);

    const Ray bad[] = {{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {kNaN, 0, 1}}, {{kNaN, 0, 0}, {0, 0, 1}}};
    for (const Ray& r : bad) {
        EXPECT_FALSE(Physics::Raycast(r, kFar, nullptr));
        EXPECT_TRUE(Physics::RaycastAll(r, kFar).empty());
    }
    // Runs 0.1 beside the z axis in x and y, where the empty shapes have shrunk to points, and
    // still well inside Target.
    Ray ray{{0.1f, 0.1f, 0}, {0, 0, 1}};
    EXPECT_FALSE(Physics::Raycast(ray, kNaN, nullptr));
    EXPECT_FALSE(Physics::Raycast(ray, -1, nullptr));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, kFar, &hit));
    EXPECT_EQ(hit.gameObject, target);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, kNaN).empty());
    EXPECT_TRUE(Physics::OverlapSphere({kNaN, 0, 0}, 1).empty());
    Step();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RaycastTest, OverlapSphereFindsWhatItTouchesInTheOrderItWasMade) {
    // Its near face is at x = 1.5, exactly the sphere's radius, and touching counts.
    GameObject* box = MakeBox("Box", {2, 0, 0});
    GameObject* ball = MakeBall("Ball", {-1.5f, 0, 0});
    // With sides of 1 the nearest corner is (1.1, 1.1), about 1.56 from the centre and so outside
    // 1.5.
    MakeBox("Corner", {1.6f, 1.6f, 0});  // its world box reaches in, its nearest corner does not
    MakeBall("Away", {0, 5, 0});
    auto found = Physics::OverlapSphere({0, 0, 0}, 1.5f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(&found[0]->gameObject(), box);
    EXPECT_EQ(&found[1]->gameObject(), ball);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1).empty());
}

}  // namespace
}  // namespace eng
