/*
 * Checks the calls a component schedules for itself, by method name or as a closure, once or
 * repeatedly. A test schedules them, runs frames of a fixed 1/60 second and compares the notes,
 * often with their frame numbers. The fixed step turns a delay into a frame: 0.1 seconds is frame
 * 6 and 1.5 seconds is frame 90.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/time/delayed_calls.h"

namespace eng::test {
namespace {

using Log = std::vector<std::string>;

// A recorder that notes only the calls it receives.
class Quiet : public Recorder {
public:
    using Recorder::Recorder;
    void OnCreate() override {}
    void OnEnable() override {}
    void OnStart() override {}
    void OnDisable() override {}
    void OnDestroy() override {}
};
// Quiet lists no methods itself; naming Recorder as its base is what makes Ping and Pong known for
// it.
const bool kQuietRegistered = [] {
    Registry::Declare<Quiet>("Quiet").Base<Recorder>();
    return true;
}();

class DelayedCallTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        go = World::Create("caller");
        r = go->AddComponent<Quiet>("r");
    }
    // The calls noted in the next n frames, each as "<note>@<frame>".
    Log RunFrames(int n) {
        Log out;
        for (int i = 0; i < n; ++i) {
            // Runs one frame at a time so that each note can be given its frame number.
            Step();
            for (auto& c : TakeCalls()) out.push_back(c + "@" + std::to_string(Time::frameCount()));
        }
        return out;
    }
    GameObject* go = nullptr;
    Quiet* r = nullptr;
};

TEST_F(DelayedCallTest, CallLaterRunsOnceWhenItsTimeIsReached) {
    r->CallLater("Ping", 1.5f);
    r->CallLater("Pong", 0);
    EXPECT_TRUE(r->IsCallPending("Ping"));
    EXPECT_EQ(RunFrames(100), (Log{"r.Pong@1", "r.Ping@90"}));
    EXPECT_FALSE(r->IsCallPending("Ping"));
    EXPECT_EQ(DelayedCalls::Count(), 0);
}

TEST_F(DelayedCallTest, CallRepeatingRunsAfterTheDelayAndThenEveryInterval) {
    r->CallRepeating("Ping", 0.5f, 0.25f);
    // The delay of 0.5 ends in frame 30 and each interval of 0.25 adds 15 frames; the next call,
    // in frame 90, lies beyond the 76 run here.
    EXPECT_EQ(RunFrames(76), (Log{"r.Ping@30", "r.Ping@45", "r.Ping@60", "r.Ping@75"}));
    EXPECT_TRUE(r->IsCallPending("Ping"));
}

TEST_F(DelayedCallTest, CancelCallStopsOnlyThatNameAndCancelAllStopsEveryCall) {
    r->CallRepeating("Ping", 0.1f, 0.1f);
    r->CallLater("Pong", 0.2f);
    // A closure has no name for CancelCall to match, so of the two only CancelAllCalls can stop
    // it.
    r->CallLater([] { Note("closure"); }, 0.2f);
    r->CancelCall("Ping");
    EXPECT_FALSE(r->IsCallPending("Ping"));
    EXPECT_TRUE(r->IsCallPending("Pong"));
    EXPECT_EQ(RunFrames(20), (Log{"r.Pong@12", "closure@12"}));

    r->CallRepeating("Ping", 0.1f, 0.1f);
    r->CallLater("Pong", 0.1f);
    r->CallLater([] { Note("closure"); }, 0.1f);
    r->CancelAllCalls();
    EXPECT_EQ(DelayedCalls::Count(), 0);
    EXPECT_TRUE(RunFrames(20).empty());
}

TEST_F(DelayedCallTest, UnknownMethodIsLoggedWithItsNameWhenTheCallIsDue) {
    r->CallLater("Polish", 0.1f);
    // The name is not checked when the call is made: nothing is logged after 5 frames, and the
    // error comes once frame 6 has passed.
    Step(5);
    EXPECT_TRUE(errors.empty());
    Step(2);
    EXPECT_TRUE(LoggedErrorWith("Polish"));
    EXPECT_EQ(DelayedCalls::Count(), 0);
}

TEST_F(DelayedCallTest, CallsEndWithTheirOwner) {
    r->CallLater("Ping", 0.1f);
    r->CallRepeating("Pong", 0.1f, 0.1f);
    auto* other = World::Create("other")->AddComponent<Quiet>("o");
    other->CallLater("Ping", 0.1f);
    // The owner goes at the end of frame 1, well before its calls fall due in frame 6.
    World::Destroy(go);
    EXPECT_EQ(RunFrames(30), (Log{"o.Ping@6"}));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(DelayedCalls::Count(), 0);
}

TEST_F(DelayedCallTest, CallsGoOnWhileTheOwnersObjectIsInactive) {
    r->CallLater("Ping", 0.1f);
    go->SetActive(false);
    EXPECT_EQ(RunFrames(10), (Log{"r.Ping@6"}));
}

// A call may make further calls, and a repeating call may cancel itself.
class Chain : public Component {
public:
    int pings = 0;
    void Ping() {
        Note("Ping@" + std::to_string(Time::frameCount()));
        if (++pings == 2) CancelCall("Ping");
        CallLater("Pong", 0);
    }
    void Pong() { Note("Pong@" + std::to_string(Time::frameCount())); }
};
const bool kChainRegistered = [] {
    Registry::Declare<Chain>("Chain").Method("Ping", &Chain::Ping).Method("Pong", &Chain::Pong);
    return true;
}();

TEST_F(DelayedCallTest, CallMadeByACallRunsInALaterFrameAndARepeatingCallCanCancelItself) {
    auto* c = go->AddComponent<Chain>();
    // With both times 0, Ping runs in frames 1 and 2 and cancels itself in the second. Each run
    // asks for a Pong with delay 0, which waits for the following frame, hence Pong in 2 and 3.
    c->CallRepeating("Ping", 0, 0);
    Step(5);
    EXPECT_EQ(TakeCalls(), (Log{"Ping@1", "Ping@2", "Pong@2", "Pong@3"}));
    EXPECT_EQ(DelayedCalls::Count(), 0);
}

}  // namespace
}  // namespace eng::test
