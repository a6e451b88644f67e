/*
 * Exercises coroutine routines through their whole life: first step, waits, nested awaits,
 * stopping, errors and the loss of their owner. The coroutines report through pointers or Note,
 * and a test starts one on a component, drives frames with Step or FrameLoop, then compares
 * counters, frame numbers or the list that TakeCalls hands back. The first step runs inside
 * StartRoutine itself, so a ticking counter stands at 1 before a frame has passed. RoutineTest
 * supplies the owning component and the storage that routines write to. After another StartRun the
 * old owner is gone, so a test must build a new one before starting more routines.
 */
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "core_fixture.h"

namespace eng::test {
namespace {

using Log = std::vector<std::string>;

// Sets *gone when the routine frame that holds it is destroyed.
struct FrameGuard {
    // Written during destruction of the routine's frame, so the bool must outlive that frame.
    bool* gone;
    ~FrameGuard() { *gone = true; }
};

// Counts its own steps. The loop has no exit, so the routine ends only when something destroys its
// frame, and the guard then reports that through gone.
Routine Ticker(int* steps, bool* gone) {
    FrameGuard guard{gone};
    for (;;) {
        ++*steps;
        co_await NextFrame();
    }
}
// Records the frame in which the wait ended. Callers preset *frame to -1, so a negative value
// means the routine has not resumed yet.
Routine AfterSeconds(float s, long long* frame) {
    co_await Seconds(s);
    *frame = Time::frameCount();
}
Routine AfterFrames(int n, long long* frame) {
    co_await Frames(n);
    *frame = Time::frameCount();
}
// The predicate keeps the pointer and reads the flag afresh on each check, so the flag must stay
// alive while the routine waits.
Routine AfterUntil(const bool* flag, long long* frame) {
    co_await Until([flag] { return *flag; });
    *frame = Time::frameCount();
}

// Owns routines and notes nothing itself.
class Host : public Component {};

// What a guarded routine writes into; owned by the fixture, since routines still alive at the end
// of a test are destroyed after the test body's locals are gone.
struct Tally {
    int steps = 0;
    bool gone = false;
};

class RoutineTest : public CoreTest {
protected:
    // Hands out a reference that stays valid while later tallies are added, because emplace_back
    // on a deque does not move the existing elements. A vector could reallocate and leave running
    // routines with dangling pointers.
    Tally& NewTally() { return tallies.emplace_back(); }
    std::deque<Tally> tallies;
    void SetUp() override {
        CoreTest::SetUp();
        MakeOwner();
    }
    // Also called by tests that start a new run in mid-test, since StartRun destroys the earlier
    // object and leaves go and owner pointing at nothing usable.
    void MakeOwner() {
        go = World::Create("runner");
        owner = go->AddComponent<Host>();
    }
    GameObject* go = nullptr;
    Host* owner = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndLaterStepsOncePerFrame) {
    // The bindings name the members of the stored Tally itself, not copies, so their addresses
    // remain good after the test body returns.
    auto& [steps, gone] = NewTally();
    RoutineHandle h = owner->StartRoutine(Ticker(&steps, &gone));
    EXPECT_TRUE(h);
    EXPECT_EQ(steps, 1);
    Step(3);
    // One step inside StartRoutine plus one for each of the three frames gives 4.
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(Routines::IsRunning(h));
}

TEST_F(RoutineTest, RoutineThatEndsInItsFirstStepReturnsAnEmptyHandle) {
    long long frame = -1;
    // Frames(0) does not suspend, so the coroutine reaches its end inside StartRoutine. Nothing is
    // left to refer to, hence the empty handle and a count of 0.
    RoutineHandle h = owner->StartRoutine(AfterFrames(0, &frame));
    EXPECT_FALSE(h);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(Routines::Count(), 0);
}

TEST_F(RoutineTest, SecondsResumesOnTheFirstFrameThatReachesTheTime) {
    // The number of frames is the wait divided by dt, rounded up, and at least one. With dt 0.1
    // and a wait of 0.25, two frames reach 0.2 and the third reaches 0.3, so the answer is 3. A
    // wait of zero seconds still costs one frame, unlike Frames(0).
    struct Case {
        float dt;
        float seconds;
        long long frames;
    };
    for (Case c : {Case{1.0f / 60, 0.5f, 30}, Case{1.0f / 30, 0.5f, 15}, Case{1.0f / 60, 1.5f, 90},
                   Case{0.1f, 0.25f, 3}, Case{1.0f / 60, 0.01f, 1}, Case{1.0f / 60, 0.0f, 1}}) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " wait " << c.seconds);
        FrameLoop::StartRun();
        MakeOwner();
        // Start after a few frames, so the wait begins at a time that is not zero.
        FrameLoop::Steps(5, c.dt);
        long long frame = -1;
        owner->StartRoutine(AfterSeconds(c.seconds, &frame));
        // The cap of 200 ends the loop if the routine fails to resume; the longest case needs 90
        // frames.
        for (int i = 0; i < 200 && frame < 0; ++i) FrameLoop::Step(c.dt);
        EXPECT_EQ(frame, 5 + c.frames);
    }
}

TEST_F(RoutineTest, FramesResumesThatManyFramesLaterAndZeroDoesNotWait) {
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        Step(2);
        // Frame numbers keep growing over the passes, so the expectation is relative to the start.
        // For n = 0 the routine has already written its frame inside StartRoutine and the stepping
        // loop is skipped.
        long long start = Time::frameCount(), frame = -1;
        owner->StartRoutine(AfterFrames(n, &frame));
        for (int i = 0; i < 10 && frame < 0; ++i) Step();
        EXPECT_EQ(frame, start + n);
    }
}

// Sets a flag in OnUpdate or OnLateUpdate of one frame.
class SetFlagAt : public Component {
public:
    bool* flag = nullptr;
    long long frame = 0;
    bool late = false;
    void OnUpdate() override {
        // Comparing for equality sets the flag in a single frame; the late switch chooses which of
        // the two callbacks does it.
        if (!late && Time::frameCount() == frame) *flag = true;
    }
    void OnLateUpdate() override {
        if (late && Time::frameCount() == frame) *flag = true;
    }
};

TEST_F(RoutineTest, UntilTrueAtOnceDoesNotSuspend) {
    bool flag = true;
    long long frame = -1;
    // Until asks its predicate once before suspending. As that answer is already true, the routine
    // finishes inside StartRoutine and the handle is empty.
    EXPECT_FALSE(owner->StartRoutine(AfterUntil(&flag, &frame)));
    EXPECT_EQ(frame, 0);
}

TEST_F(RoutineTest, UntilResumesInTheFirstRoutinePhaseWhereItHolds) {
    // Set during the update of frame 3 it holds in that frame's routine phase; set in the late
    // update it is seen one frame later.
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "late update" : "update");
        FrameLoop::StartRun();
        MakeOwner();
        bool flag = false;
        auto* setter = World::Create("setter")->AddComponent<SetFlagAt>();
        setter->flag = &flag;
        setter->frame = 3;
        setter->late = late;
        long long frame = -1;
        owner->StartRoutine(AfterUntil(&flag, &frame));
        // Five frames go past both possible answers, so a resume that comes too late shows as a
        // wrong number and not as -1.
        Step(5);
        EXPECT_EQ(frame, late ? 4 : 3);
    }
}

// The name is taken by value because the coroutine frame must own it: a reference to the caller's
// temporary string would dangle after the first suspension. With frames at 0 the await is skipped
// and the child ends without suspending.
Routine Child(std::string name, int frames) {
    Note(name + ".start");
    if (frames > 0) co_await Frames(frames);
    Note(name + ".end@" + std::to_string(Time::frameCount()));
}
// Notes on both sides of the await show when control passes to the child and when it comes back.
Routine Parent(int childFrames) {
    Note("parent.before");
    co_await Child("child", childFrames);
    Note("parent.after@" + std::to_string(Time::frameCount()));
}
Routine GrandParent() {
    co_await Parent(2);
    Note("grand.after@" + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, AwaitedRoutineRunsAsPartOfItsParentWhichContinuesWhenItEnds) {
    RoutineHandle h = owner->StartRoutine(Parent(2));
    // The child's first step runs as part of the parent's first step, so both notes are there
    // before a frame has passed.
    EXPECT_EQ(TakeCalls(), (Log{"parent.before", "child.start"}));
    Step();
    // The child waits two frames, so the first one produces nothing.
    EXPECT_TRUE(TakeCalls().empty());
    Step();
    // The parent goes on in the same frame in which its child ends, with no extra frame lost on
    // the way back.
    EXPECT_EQ(TakeCalls(), (Log{"child.end@2", "parent.after@2"}));
    EXPECT_FALSE(Routines::IsRunning(h));
    EXPECT_EQ(Routines::Count(), 0);
}

TEST_F(RoutineTest, AwaitedRoutineThatEndsAtOnceDoesNotSuspendItsParent) {
    // Neither routine suspends, so the whole chain completes inside StartRoutine and there is no
    // running parent to return a handle for.
    EXPECT_FALSE(owner->StartRoutine(Parent(0)));
    EXPECT_EQ(TakeCalls(), (Log{"parent.before", "child.start", "child.end@0", "parent.after@0"}));
}

TEST_F(RoutineTest, NestedAwaitsTwoLevelsDeepContinueEachLevelInTurn) {
    owner->StartRoutine(GrandParent());
    Step(2);
    // Only the innermost routine waits. When it ends in frame 2, its parent and then its
    // grandparent finish within that same frame.
    EXPECT_EQ(TakeCalls(), (Log{"parent.before", "child.start", "child.end@2", "parent.after@2", "grand.after@2"}));
    EXPECT_EQ(Routines::Count(), 0);
}

TEST_F(RoutineTest, StoppingAParentStopsTheRoutineItAwaits) {
    RoutineHandle h = owner->StartRoutine(Parent(5));
    // An awaited routine is counted separately from its parent, which makes two here.
    EXPECT_EQ(Routines::Count(), 2);
    owner->StopRoutine(h);
    EXPECT_EQ(Routines::Count(), 0);
    // Six frames go past the child's five-frame wait; a child left running would have added its
    // end note.
    Step(6);
    EXPECT_EQ(TakeCalls(), (Log{"parent.before", "child.start"}));
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOneAndStaleHandlesAreHarmless) {
    auto& [a, goneA] = NewTally();
    auto& [b, goneB] = NewTally();
    RoutineHandle ha = owner->StartRoutine(Ticker(&a, &goneA));
    RoutineHandle hb = owner->StartRoutine(Ticker(&b, &goneB));
    owner->StopRoutine(ha);
    EXPECT_TRUE(goneA);
    EXPECT_FALSE(Routines::IsRunning(ha));
    // Stopping the same handle a second time, or an empty one, must leave the other routine
    // untouched. The count of b shows that: 1 at the start plus 2 frames is 3.
    owner->StopRoutine(ha);
    owner->StopRoutine(RoutineHandle{});
    Step(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    EXPECT_TRUE(Routines::IsRunning(hb));
}

TEST_F(RoutineTest, StopAllRoutinesStopsEveryRoutineOfThatComponentOnly) {
    auto* other = World::Create("other")->AddComponent<Recorder>("o");
    auto& [a, ga] = NewTally();
    auto& [b, gb] = NewTally();
    auto& [c, gc] = NewTally();
    owner->StartRoutine(Ticker(&a, &ga));
    owner->StartRoutine(Ticker(&b, &gb));
    other->StartRoutine(Ticker(&c, &gc));
    owner->StopAllRoutines();
    Step(2);
    // Each of the two stopped routines made just its first step, so the sum is 2, while the one on
    // the other component reaches 3.
    EXPECT_EQ(a + b, 2);
    EXPECT_TRUE(ga && gb);
    EXPECT_EQ(c, 3);
}

// Takes a pointer to the handle because the handle does not exist yet when the coroutine is
// created. It is read in the second step, by which time StartRoutine has returned and the caller
// has stored the result.
Routine StopsItself(Component* self, const RoutineHandle* own, bool* gone) {
    FrameGuard guard{gone};
    Note("step1");
    co_await NextFrame();
    Note("step2");
    // The routine is executing at this moment, so the stop takes effect when it next suspends. The
    // rest of the step still runs, and the frame is destroyed at the following wait.
    self->StopRoutine(*own);
    Note("rest of step2");
    co_await NextFrame();
    Note("never");
}
Routine StopsAllFromInside(Component* self, bool* gone) {
    FrameGuard guard{gone};
    co_await NextFrame();
    self->StopAllRoutines();
    co_await NextFrame();
    Note("never");
}

TEST_F(RoutineTest, RoutineCanStopItselfAndEndsAtItsNextWait) {
    RoutineHandle h;
    bool& gone = NewTally().gone;
    // h must be the variable whose address was passed, since the routine reads its own handle from
    // there one frame later.
    h = owner->StartRoutine(StopsItself(owner, &h, &gone));
    Step(3);
    EXPECT_EQ(TakeCalls(), (Log{"step1", "step2", "rest of step2"}));
    EXPECT_TRUE(gone);
    EXPECT_EQ(Routines::Count(), 0);

    bool& gone2 = NewTally().gone;
    owner->StartRoutine(StopsAllFromInside(owner, &gone2));
    Step(3);
    // The routine notes something only after its last wait, so an empty list means that it was not
    // resumed after stopping itself.
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(gone2);
    EXPECT_EQ(Routines::Count(), 0);
}

TEST_F(RoutineTest, RoutinesEndWithTheirComponentOrItsObjectBeingSwitchedOff) {
    enum class Way { DestroyComponent, DestroyObject, DestroyParent, Deactivate, DeactivateParent, Disable };
    for (Way way : {Way::DestroyComponent, Way::DestroyObject, Way::DestroyParent, Way::Deactivate,
                    Way::DeactivateParent, Way::Disable}) {
        SCOPED_TRACE(static_cast<int>(way));
        // A new run for each way, so that the count of 0 below speaks of this pass alone.
        FrameLoop::StartRun();
        GameObject* parent = World::Create("parent");
        GameObject* obj = World::Create("obj", parent);
        auto* r = obj->AddComponent<Recorder>("r");
        auto& [steps, gone] = NewTally();
        // The start makes step 1 and the frame after it step 2, before the chosen way is applied.
        RoutineHandle h = r->StartRoutine(Ticker(&steps, &gone));
        Step();
        switch (way) {
            case Way::DestroyComponent: World::Destroy(r); break;
            case Way::DestroyObject: World::Destroy(obj); break;
            case Way::DestroyParent: World::Destroy(parent); break;
            case Way::Deactivate: obj->SetActive(false); break;
            case Way::DeactivateParent: parent->SetActive(false); break;
            case Way::Disable: r->SetEnabled(false); break;
        }
        Step(3);
        EXPECT_TRUE(gone);
        EXPECT_FALSE(Routines::IsRunning(h));
        EXPECT_EQ(Routines::Count(), 0);
        // The same frame still ran the routine before the destroy phase; switching off stops it at once.
        bool destroyed = way == Way::DestroyComponent || way == Way::DestroyObject || way == Way::DestroyParent;
        EXPECT_EQ(steps, destroyed ? 3 : 2);
        // Switching back on does not bring it back.
        if (!destroyed) {
            // Only one of the three was switched off, but setting all of them restores the state
            // whichever way was taken. The unchanged count shows that being active again does not
            // restart a routine.
            parent->SetActive(true);
            obj->SetActive(true);
            r->SetEnabled(true);
            Step();
            EXPECT_EQ(steps, 2);
        }
    }
}

TEST_F(RoutineTest, DeactivatingAnObjectStopsRoutinesOfItsDisabledComponents) {
    // A disabled component of an active object may run routines; its object going inactive ends them.
    owner->SetEnabled(false);
    auto& [steps, gone] = NewTally();
    ASSERT_TRUE(owner->StartRoutine(Ticker(&steps, &gone)));
    Step();
    go->SetActive(false);
    Step(2);
    EXPECT_TRUE(gone);
    // One step at the start and one frame before the object is switched off; the two later frames
    // add nothing.
    EXPECT_EQ(steps, 2);
}

// The guard is built before the throw, so unwinding the coroutine sets gone in both variants.
// atOnce decides whether the exception arises inside StartRoutine or in a later frame.
Routine Throws(bool atOnce, bool* gone) {
    FrameGuard guard{gone};
    if (!atOnce) co_await NextFrame();
    throw std::runtime_error("mop fell over");
}

TEST_F(RoutineTest, RoutineThatThrowsLogsTheErrorAndEndsWhileOthersGoOn) {
    auto& [steps, tickerGone] = NewTally();
    bool& gone = NewTally().gone;
    bool& goneAtOnce = NewTally().gone;
    owner->StartRoutine(Ticker(&steps, &tickerGone));
    // An exception in the first step does not escape StartRoutine: it is logged, and the caller
    // gets an empty handle.
    EXPECT_FALSE(owner->StartRoutine(Throws(true, &goneAtOnce)));
    EXPECT_TRUE(goneAtOnce);
    EXPECT_TRUE(LoggedErrorWith("mop fell over"));
    // Cleared so that the next check can be met only by the second routine's message.
    errors.clear();

    RoutineHandle h = owner->StartRoutine(Throws(false, &gone));
    EXPECT_TRUE(h);
    Step();
    EXPECT_TRUE(LoggedErrorWith("mop fell over"));
    EXPECT_TRUE(gone);
    EXPECT_FALSE(Routines::IsRunning(h));
    Step();
    // The ticker made one step at its start and one in each of the two frames, so the failures
    // beside it cost it nothing.
    EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectLogsAndReturnsEmpty) {
    go->SetActive(false);
    auto& [steps, gone] = NewTally();
    RoutineHandle h = owner->StartRoutine(Ticker(&steps, &gone));
    EXPECT_FALSE(h);
    // Calling the coroutine function creates the routine without running its body; a refused start
    // therefore leaves the counter at 0.
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(LoggedErrorWith("runner"));
    EXPECT_EQ(Routines::Count(), 0);
}

// Switching its own object off from the first step of an awaited routine stops both routines.
Routine HideNow(GameObject* go) {
    Note("hide");
    go->SetActive(false);
    co_await NextFrame();
    Note("never");
}
// Does the same one frame later, when the scheduler and not StartRoutine is running the step.
Routine HideLater(GameObject* go) {
    co_await NextFrame();
    go->SetActive(false);
    co_await NextFrame();
    Note("never");
}
// The guard sits in the awaiting routine, so gone reports that the parent ended too and not merely
// the child that switched the object off.
Routine AwaitsHide(GameObject* go, bool later, bool* gone) {
    FrameGuard guard{gone};
    if (later) co_await HideLater(go);
    else co_await HideNow(go);
    Note("never");
}

TEST_F(RoutineTest, AwaitedRoutineSwitchingItsObjectOffEndsItAndItsParent) {
    for (bool later : {false, true}) {
        SCOPED_TRACE(later ? "in a later step" : "in its first step");
        FrameLoop::StartRun();
        // The previous pass left its object inactive and StartRun destroyed it, so each pass needs
        // a new one.
        MakeOwner();
        bool& gone = NewTally().gone;
        owner->StartRoutine(AwaitsHide(go, later, &gone));
        Step(3);
        EXPECT_TRUE(gone);
        EXPECT_EQ(Routines::Count(), 0);
        for (auto& c : TakeCalls()) EXPECT_NE(c, "never");
    }
}

// Wait predicates are game code and may start or stop routines while the scheduler asks them.
Routine Short() { co_await NextFrame(); }
// The first check of a wait is the wait's own; the later ones come from the scheduler.
Routine WaitsOnBusyPredicate(Component* self, int* checks) {
    // Each check adds 200 routines while the scheduler is in the middle of asking, so its storage
    // must cope with growing during the walk. The first check gives 1 and suspends; the second
    // gives 2 and lets the routine pass.
    co_await Until([self, checks] {
        ++*checks;
        for (int i = 0; i < 200; ++i) self->StartRoutine(Short());
        return *checks >= 2;
    });
    Note("passed");
}
Routine WaitsOnPredicateThatStopsIt(Component* self, int* checks, bool* gone) {
    FrameGuard guard{gone};
    co_await Until([self, checks] {
        // Skipped on the first check, when the counter is 0. On the second it stops the routine
        // whose wait is being evaluated, and the predicate then returns false because 2 is not
        // above 10.
        if (*checks >= 1) self->StopAllRoutines();
        return ++*checks > 10;
    });
}

TEST_F(RoutineTest, WaitPredicateMayStartRoutines) {
    int checks = 0;
    owner->StartRoutine(WaitsOnBusyPredicate(owner, &checks));
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"passed"}));
    EXPECT_EQ(checks, 2);
}

TEST_F(RoutineTest, WaitPredicateMayStopItsOwnRoutine) {
    int checks = 0;
    bool& gone = NewTally().gone;
    owner->StartRoutine(WaitsOnPredicateThatStopsIt(owner, &checks, &gone));
    Step(2);
    // One check at the start and one in the first frame. The second frame asks no more, as the
    // routine is gone.
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(gone);
    EXPECT_EQ(Routines::Count(), 0);
}

// A routine method called by name.
class Blinker : public Component {
public:
    int blinks = 0;
    Routine Blink() {
        for (;;) {
            ++blinks;
            co_await Seconds(0.5f);
        }
    }
};
// The initializer runs before main starts the tests, so the name "Blink" is known by the time
// StartRoutine looks it up. The bool exists just to give the lambda something to initialize.
const bool kBlinkerRegistered = [] {
    Registry::Declare<Blinker>("Blinker").Method("Blink", &Blinker::Blink);
    return true;
}();

TEST_F(RoutineTest, RoutineStartedByNameCanBeStoppedByItsHandle) {
    auto* b = go->AddComponent<Blinker>();
    RoutineHandle h = b->StartRoutine("Blink");
    EXPECT_EQ(b->blinks, 1);
    ASSERT_TRUE(h);
    // The 0.5 second wait ends once within these 30 frames, taking the count from 1 to 2. Sixty
    // more frames would bring further blinks if the stop had not worked.
    Step(30);
    EXPECT_EQ(b->blinks, 2);
    b->StopRoutine(h);
    Step(60);
    EXPECT_EQ(b->blinks, 2);

    // A name that was not declared as a method gives an empty handle and an error that quotes the
    // name.
    EXPECT_FALSE(b->StartRoutine("Wink"));
    EXPECT_TRUE(LoggedErrorWith("Wink"));
}

}  // namespace
}  // namespace eng::test
