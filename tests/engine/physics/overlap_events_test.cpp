/*
 * Moves, disables and destroys colliders and checks the trigger messages that the physics phase
 * sends in each Step. The fixture's recorder component adds every message it hears to one shared
 * log, and TakeLog returns and empties it, so each check sees only what came since the previous
 * one. Small hand-placed scenes pin down the order and the special cases, while a moving crowd is
 * compared with a brute-force search over all pairs.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/random.h"
#include "physics_fixture.h"

namespace eng {
namespace {

using OverlapEventsTest = PhysicsTest;

TEST_F(OverlapEventsTest, EnterComesOnceWhenAPairMeetsAndExitOnceWhenItParts) {
    MakeBall("Ball", {0, 0, 0});
    GameObject* box = MakeBox("Box", {5, 0, 0});
    Step();
    EXPECT_TRUE(TakeLog().empty());

    // The box's near face is now at x = 0.4, inside the ball's radius of 0.5.
    box->transform().SetPosition({0.9f, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Messages{"Ball:OnTriggerEnter:Box", "Box:OnTriggerEnter:Ball"}));
    Step();
    // The box moves but still overlaps, so the pair is neither new nor ended and must stay silent.
    box->transform().SetPosition({0.8f, 0.1f, 0});
    Step();
    EXPECT_TRUE(TakeLog().empty());

    box->transform().SetPosition({5, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Messages{"Ball:OnTriggerExit:Box", "Box:OnTriggerExit:Ball"}));
    Step();
    EXPECT_TRUE(TakeLog().empty());

    // Leaving one and meeting another in the same frame: the exit goes out first.
    MakeBall("Other", {10, 0, 0});
    box->transform().SetPosition({0.9f, 0, 0});
    Step();
    TakeLog();
    // The box now spans 8.6 to 9.6 and meets Other, whose near side is at 9.5.
    box->transform().SetPosition({9.1f, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Messages{"Ball:OnTriggerExit:Box", "Box:OnTriggerExit:Ball", "Box:OnTriggerEnter:Other",
                              "Other:OnTriggerEnter:Box"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(OverlapEventsTest, APairWhoseColliderLeavesPlayEndsWithoutAMessage) {
    struct Case {
        const char* what;
        void (*takeOut)(GameObject* box);
        void (*putBack)(GameObject* box);  // nullptr when it cannot come back
    };
    const Case cases[] = {
        {"collider disabled", [](GameObject* g) { g->GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject* g) { g->GetComponent<Collider>()->SetEnabled(true); }},
        {"object deactivated", [](GameObject* g) { g->SetActive(false); }, [](GameObject* g) { g->SetActive(true); }},
        {"object destroyed", [](GameObject* g) { World::Destroy(g); }, nullptr},
        {"collider destroyed", [](GameObject* g) { World::Destroy(g->GetComponent<Collider>()); }, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets a new run, but the log is static and is emptied separately. The physics
        // hook installed in SetUp is expected to carry over, as it is not installed again here.
        FrameLoop::StartRun(7);
        MessageRecorder::log.clear();
        MakeBall("Ball", {0, 0, 0});
        GameObject* box = MakeBox("Box", {0.5f, 0, 0});
        Step();
        EXPECT_EQ(TakeLog().size(), 2u) << c.what;
        c.takeOut(box);
        Step();
        // A second step catches an exit that would be sent a frame late.
        Step();
        EXPECT_TRUE(TakeLog().empty()) << c.what;
        if (!c.putBack) continue;
        c.putBack(box);
        // The pair must count as new again: one still remembered from before would swallow these
        // enters.
        Step();
        EXPECT_EQ(TakeLog(), (Messages{"Ball:OnTriggerEnter:Box", "Box:OnTriggerEnter:Ball"})) << c.what;
    }
}

TEST_F(OverlapEventsTest, OnlyCollidersOfDifferentObjectsMakePairs) {
    GameObject* twin = MakeBox("Twin", {0, 0, 0});
    twin->AddComponent<SphereCollider>();
    GameObject* child = World::Create("Child", twin);
    child->AddComponent<SphereCollider>()->radius = 0.2f;
    child->AddComponent<MessageRecorder>();
    // No receiver on this one: a message nobody declares is not an error here.
    World::Create("Silent")->AddComponent<BoxCollider>()->size = {4, 4, 4};
    Step();
    // Five collider pairs overlap, which makes ten messages; the three meant for Silent go
    // unheard, leaving seven.
    Messages log = TakeLog();
    std::sort(log.begin(), log.end());
    // The twin's two colliders each meet the child's and the silent one's; never each other.
    EXPECT_EQ(log, (Messages{"Child:OnTriggerEnter:Silent", "Child:OnTriggerEnter:Twin", "Child:OnTriggerEnter:Twin",
                        "Twin:OnTriggerEnter:Child", "Twin:OnTriggerEnter:Child", "Twin:OnTriggerEnter:Silent",
                        "Twin:OnTriggerEnter:Silent"}));
    EXPECT_TRUE(errors.empty());
}

// The broad phase must not lose a pair: every message of a crowded scene is checked against all
// pairs tested one by one, over frames in which everything moves.
TEST_F(OverlapEventsTest, ACrowdReportsExactlyThePairsThatChangedAfterEveryMove) {
    std::vector<Collider*> colliders;
    for (int i = 0; i < 300; ++i) {
        Vec3 p{Random::Range(-10.0f, 10.0f), Random::Range(-10.0f, 10.0f), Random::Range(-4.0f, 4.0f)};
        GameObject* go;
        if (i % 2 == 0) {
            Vec3 size{Random::Range(0.0f, 2.0f), Random::Range(0.0f, 2.0f), Random::Range(0.0f, 2.0f)};
            Vec3 euler{Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f)};
            // The index makes each name unique, which the comparison needs because it identifies
            // colliders by name.
            go = MakeBox("B" + std::to_string(i), p, size, euler);
        } else {
            go = MakeBall("S" + std::to_string(i), p, Random::Range(0.0f, 1.2f));
        }
        colliders.push_back(go->GetComponent<Collider>());
    }
    using Pairs = std::set<std::pair<std::string, std::string>>;
    // Both orders of a pair go in, because each of the two objects receives its own message.
    // std::visit picks the Overlaps overload that fits the two shape types.
    auto bruteForce = [&] {
        Pairs out;
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = 0; j < colliders.size(); ++j) {
                if (i == j) continue;
                auto a = colliders[i]->worldShape(), b = colliders[j]->worldShape();
                if (std::visit([](const auto& x, const auto& y) { return Overlaps(x, y); }, a, b))
                    out.insert({colliders[i]->gameObject().name, colliders[j]->gameObject().name});
            }
        return out;
    };
    Pairs previous;
    int changes = 0;
    for (int frame = 0; frame < 6; ++frame) {
        Step();
        // Nothing has moved since Step, so the search sees the same positions as the physics
        // phase.
        Pairs now = bruteForce();
        Pairs entered, exited;
        for (const std::string& line : TakeLog()) {
            // In "B0:OnTriggerEnter:S1" the colons are at 2 and 17, giving receiver B0, a message
            // of 14 characters and the other object S1. Object names must therefore hold no colon.
            auto c1 = line.find(':'), c2 = line.rfind(':');
            std::string receiver = line.substr(0, c1), message = line.substr(c1 + 1, c2 - c1 - 1);
            auto pair = std::make_pair(receiver, line.substr(c2 + 1));
            bool fresh = (message == "OnTriggerEnter" ? entered : exited).insert(pair).second;
            EXPECT_TRUE(fresh) << line << " twice";
        }
        Pairs expectEntered, expectExited;
        // Pairs in now but not in previous must have entered, and the reverse must have exited.
        // set_difference needs sorted input, which std::set provides. As previous starts empty,
        // every overlap in frame 0 counts as an enter.
        std::set_difference(now.begin(), now.end(), previous.begin(), previous.end(),
                            std::inserter(expectEntered, expectEntered.end()));
        std::set_difference(previous.begin(), previous.end(), now.begin(), now.end(),
                            std::inserter(expectExited, expectExited.end()));
        EXPECT_EQ(entered, expectEntered) << "frame " << frame;
        EXPECT_EQ(exited, expectExited) << "frame " << frame;
        // Each pair is counted in both directions, so a total above 100 means more than 50 real
        // changes.
        changes += static_cast<int>(expectEntered.size() + expectExited.size());
        previous = now;
        // These moves show up in the next frame's Step. A collider shifts by at most 0.4 on x, 0.3
        // on y and 0.2 on z, so pairs can persist as well as change.
        for (Collider* c : colliders) {
            Transform& t = c->transform();
            t.SetPosition(t.position() + Vec3{0.4f, -0.3f, 0.2f} * Random::Range(-1.0f, 1.0f));
        }
    }
    EXPECT_GT(changes, 100);  // the crowd is dense enough to test the sweep
}

}  // namespace
}  // namespace eng
