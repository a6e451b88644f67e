// What every draggable element's controller shares: the reach test, the completion burst, following
// the pointer, and switching an element between draggable and not.
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "tests/game/stage/stage_test_support.h"

namespace stagetest {
namespace {

using eng::GameObject;
using eng::Vec3;

// Opens the protected helpers of the base to the tests.
class Helper : public game::InstrumentBaseController {
public:
    using game::InstrumentBaseController::FollowPointer;
    using game::InstrumentBaseController::PlayCompletionBurst;
};

// The scene starts without a main camera, which the pointer test depends on; tests that need more
// objects make them themselves.
class InstrumentBase : public StageTest {
public:
    void SetUp() override {
        StageTest::SetUp();
        EnterEmptyScene("Washroom1CleanUp");
    }
    // A target at `at` with markers at `m0` and `m1` (world positions); `markers` of them made.
    static GameObject* Target(Vec3 at, Vec3 m0, Vec3 m1, int markers = 2) {
        // The target is moved before its markers are made, so moving it cannot carry them along.
        // Marker0 and Marker1 become its first and second child.
        GameObject* t = eng::World::Create("Target");
        t->transform().SetPosition(at);
        if (markers > 0) eng::World::Create("Marker0", t)->transform().SetPosition(m0);
        if (markers > 1) eng::World::Create("Marker1", t)->transform().SetPosition(m1);
        return t;
    }
    // An element with `count` one-shot effects in CompletionParticlesUI.
    static Helper* Element(int count) {
        auto* h = eng::World::Create("Element")->AddComponent<Helper>();
        for (int i = 0; i < count; ++i) {
            auto* ps = eng::World::Create("Burst" + std::to_string(i))->AddComponent<eng::ParticleSystem>();
            ps->loop = false;
            ps->Stop();  // it played on awake when it was added
            ps->Clear();
            // Appended in creation order, so a position in the list equals the number in the
            // effect's name.
            h->CompletionParticlesUI.emplace_back(ps);
        }
        return h;
    }
    // The index of the effect that plays after one burst (-1 for none), with every effect stopped
    // again afterwards.
    static int Burst(Helper* h, GameObject* target) {
        // Stopping and clearing every effect afterwards means that isPlaying in the next call can
        // only come from that call's burst. A list entry may hold no effect, hence the null
        // checks.
        h->PlayCompletionBurst(target);
        int played = -1;
        for (size_t i = 0; i < h->CompletionParticlesUI.size(); ++i) {
            eng::ParticleSystem* ps = h->CompletionParticlesUI[i].Get();
            if (ps && ps->isPlaying()) {
                // A second playing effect fails here, since played would already hold the first
                // one's index.
                EXPECT_EQ(played, -1) << "two effects played";
                played = static_cast<int>(i);
            }
            if (ps) {
                ps->Stop();
                ps->Clear();
            }
        }
        return played;
    }
};

// The gap is measured in x and y only, while the size is the full distance between the markers,
// depth included. With a size of 2 and k = 0.8 the limit is 1.6: x = 2.59 leaves a gap of 1.59 and
// reaches. At k = 0.75 the limit is 1.5, and x = 2.5 lies exactly on it and does not. Both numbers
// are exact in binary, so rounding cannot blur that case. Markers in one place give a limit of 0,
// which even a gap of 0 is not below.
TEST_F(InstrumentBase, ReachIsAGapInThePlaneBelowKTimesTheMarkerDistanceStrictly) {
    struct Case {
        const char* name;
        Vec3 m0, m1;
        int markers;
        Vec3 point;
        float k;
        bool reaches;
    };
    // The target stands at (1, 1, 0).
    const std::vector<Case> cases = {
        {"just inside 0.8 of a size of 2", {0, 1, 0}, {2, 1, 0}, 2, {2.59f, 1, 0}, 0.8f, true},
        {"exactly at 0.75 of the size", {0, 1, 0}, {2, 1, 0}, 2, {2.5f, 1, 0}, 0.75f, false},
        {"just inside 0.75 of the size", {0, 1, 0}, {2, 1, 0}, 2, {2.49f, 1, 0}, 0.75f, true},
        {"depth does not count in the gap", {0, 1, 0}, {2, 1, 0}, 2, {2.5f, 1, -40}, 0.8f, true},
        {"depth counts in the size", {1, 1, -1}, {1, 1, 1}, 2, {2.5f, 1, 0}, 0.8f, true},
        {"a diagonal gap", {0, 1, 0}, {2, 1, 0}, 2, {2, 2, 0}, 0.8f, true},
        {"a wider factor", {0, 1, 0}, {2, 1, 0}, 2, {4.9f, 1, 0}, 2.0f, true},
        {"beyond the wider factor", {0, 1, 0}, {2, 1, 0}, 2, {5.1f, 1, 0}, 2.0f, false},
        {"a target with one marker is never reached", {0, 1, 0}, {2, 1, 0}, 1, {1, 1, 0}, 0.8f, false},
        {"a target without markers is never reached", {0, 1, 0}, {2, 1, 0}, 0, {1, 1, 0}, 0.8f, false},
        {"markers in one place make a target of no size", {1, 1, 0}, {1, 1, 0}, 2, {1, 1, 0}, 0.8f, false},
    };
    for (const Case& c : cases) {
        GameObject* t = Target({1, 1, 0}, c.m0, c.m1, c.markers);
        EXPECT_EQ(game::ReachesTarget(t, c.point, c.k), c.reaches) << c.name;
    }
    // A null target counts as out of reach.
    EXPECT_FALSE(game::ReachesTarget(nullptr, {0, 0, 0}, 0.8f));
}

TEST_F(InstrumentBase, ABurstPlaysOneOfTheFirstThreeEffectsAtTheMarkersMidpointAtDepthMinusNine) {
    // The midpoint of (1, 2, 5) and (3, 6, -5) is (2, 4, 0); the effect must take its x and y but
    // stand at z = -9.
    GameObject* target = Target({0, 0, 0}, {1, 2, 5}, {3, 6, -5});
    // One effect more than the draw covers, so a draw over the whole list would show up in
    // counts[3].
    Helper* h = Element(4);
    std::vector<int> counts(4, 0);
    for (int i = 0; i < 90; ++i) {
        h->PlayCompletionBurst(target);
        for (size_t j = 0; j < 4; ++j) {
            eng::ParticleSystem* ps = h->CompletionParticlesUI[j].Get();
            if (!ps->isPlaying()) continue;
            ++counts[j];
            EXPECT_EQ(ps->transform().position(), (Vec3{2, 4, -9}));
            // Without this the effect could still be playing after the next burst and be counted
            // twice.
            ps->Stop();
            ps->Clear();
        }
    }
    // 90 bursts with 90 counted plays among the first three means that no draw went missing.
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 90);
    EXPECT_EQ(counts[3], 0);
    // An even draw gives about 30 each; 15 leaves wide room for chance but still catches a
    // strongly lopsided draw.
    for (int j = 0; j < 3; ++j) EXPECT_GT(counts[j], 15) << "effect " << j;
}

TEST_F(InstrumentBase, TheBurstsOfARunFollowItsSeed) {
    auto draws = [this](uint64_t seed) {
        // Ends the current run and starts one with the given seed, then enters the scene again and
        // builds a new target and effects, so each call begins from the same state.
        eng::FrameLoop::EndRun();
        eng::FrameLoop::StartRun(seed);
        EnterEmptyScene("Washroom1CleanUp");
        GameObject* target = Target({0, 0, 0}, {0, 0, 0}, {1, 0, 0});
        Helper* h = Element(3);
        std::vector<int> out;
        for (int i = 0; i < 20; ++i) out.push_back(Burst(h, target));
        return out;
    };
    EXPECT_EQ(draws(7), draws(7));
    // Twenty draws from three effects allow about 3.5 billion sequences, so two seeds agreeing by
    // chance is very unlikely.
    EXPECT_NE(draws(7), draws(8));
}

TEST_F(InstrumentBase, ABurstWithoutItsEffectOrMarkersPlaysNothing) {
    // Two effects: draws of the third play nothing; the draws go on as with three.
    GameObject* target = Target({0, 0, 0}, {0, 0, 0}, {1, 0, 0});
    Helper* two = Element(2);
    std::vector<int> seen;
    for (int i = 0; i < 60; ++i) seen.push_back(Burst(two, target));
    // Burst gives -1 when the draw falls on the missing third effect. Seeing both -1 and 0 within
    // 60 bursts shows that the draw is not narrowed to the two effects present.
    EXPECT_NE(std::find(seen.begin(), seen.end(), -1), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0), seen.end());
    Helper* three = Element(3);
    // Here all three effects exist but the target has a single marker, so there is no midpoint to
    // play at.
    EXPECT_EQ(Burst(three, Target({0, 0, 0}, {}, {}, 1)), -1);
    EXPECT_EQ(Burst(three, nullptr), -1);
    Helper* none = Element(0);
    EXPECT_EQ(Burst(none, target), -1);
    EXPECT_TRUE(logged.empty());
}

TEST_F(InstrumentBase, FollowingThePointerNeedsAMainCamera) {
    Helper* h = Element(0);
    h->transform().SetPosition({3, 4, 5});
    input.MoveTo({100, 100});
    Step();
    h->FollowPointer();
    // With no main camera the element keeps its position, depth included.
    EXPECT_EQ(h->transform().position(), (Vec3{3, 4, 5}));

    GameObject* camObject = eng::World::Create("Main Camera");
    // The tag is what makes this the main camera that FollowPointer looks for.
    camObject->tag = "MainCamera";
    camObject->transform().SetPosition({0, 0, -10});
    auto* camera = camObject->AddComponent<eng::Camera>();
    // The offset's x and y are added to the pointer's world position, but its z of 7 has no
    // effect: the element ends at depth 0.
    h->FollowPointer({0, -1, 7});
    const Vec3 expected = camera->ScreenToWorldPoint({100, 100, 0});
    EXPECT_NEAR(h->transform().position().x, expected.x, 1e-4);
    EXPECT_NEAR(h->transform().position().y, expected.y - 1, 1e-4);
    EXPECT_EQ(h->transform().position().z, 0);
}

TEST_F(InstrumentBase, AnElementsButtonDecidesWhetherItCanBePickedUp) {
    GameObject* go = eng::World::Create("Cloth");
    auto* button = go->AddComponent<eng::Button>();
    game::SetDraggable(go, false);
    EXPECT_FALSE(button->interactable);
    game::SetDraggable(go, true);
    EXPECT_TRUE(button->interactable);
    // An object without a button and a null object must both be accepted without a crash; there is
    // nothing to check afterwards.
    game::SetDraggable(eng::World::Create("Plain"), false);
    game::SetDraggable(nullptr, false);
}

TEST_F(InstrumentBase, TheCompletionBurstRequirementWantsThreeEffects) {
    for (int count : {0, 2, 3, 4}) {
        Helper* h = Element(count);
        // Made anew for each count, because the requirement adds to the list it is given. Counts 0
        // and 2 yield one problem each, not one per missing effect; 3 and 4 yield none.
        std::vector<std::string> problems;
        game::RequireCompletionBursts(*h, problems);
        EXPECT_EQ(problems.size(), count >= 3 ? 0u : 1u) << count;
    }
}

}  // namespace
}  // namespace stagetest
