/*
 * Checks when tweens advance and end, how they loop, pause and get cancelled, and what their
 * callbacks may do. The usual pattern is to start tweens, step the run to a frame and compare
 * positions and handle states with values worked out from the frame number. A tween first advances
 * in the frame after the one it was made in, so one of d seconds made at frame 0 ends in frame 60
 * * d. Tests that loop over cases with frame numbers start a new run for each, which sets the
 * frame count back to 0.
 */
#include <cmath>
#include <string>
#include <vector>

#include "tween_fixture.h"

namespace eng {
namespace {

TEST_F(TweenTest, DefaultTweenTakesOneSecondOfEaseOutExpo) {
    GameObject* go = Make("a");
    // Neither a duration nor an ease is given, so the numbers below pin down both defaults.
    TweenHandle h = Tweens::Move(go, {10, 0, 0});
    Step();
    // One frame is t = 1/60, which gives 10 * (1 - 2^(-1/6)), about 1.09.
    EXPECT_NEAR(X(go), 10 * (1 - std::exp2(-10.0 / 60)), 1e-4);
    StepTo(30);
    EXPECT_NEAR(X(go), 10 * (1 - 1.0 / 32), 1e-4);
    StepTo(59);
    // Still about 0.01 short of the end in frame 59, so a tween that ended one frame early would
    // be caught.
    EXPECT_LT(X(go), 10.0f);
    EXPECT_TRUE(h.IsActive());
    Step();
    EXPECT_EQ(X(go), 10.0f);
    // The handle turns inactive in the same frame that sets the end value, not one frame later.
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(go));
    EXPECT_EQ(Tweens::Count(), 0);
}

// Where during frame F a tween is made does not matter: it first advances in frame F + 1.
TEST_F(TweenTest, TweenMadeDuringAFrameEndsExactlyItsDurationLater) {
    enum class Where { BetweenFrames, InUpdate, InLateUpdate };
    struct Case {
        Where where;
        float seconds;
        int frames;
    };
    const Case cases[] = {{Where::BetweenFrames, 1, 60}, {Where::InUpdate, 1, 60}, {Where::InLateUpdate, 1, 60},
                          {Where::InUpdate, 0.5f, 30},  {Where::InLateUpdate, 10, 600}, {Where::BetweenFrames, 0, 1}};
    for (const auto& c : cases) {
        // Sets the frame count back to 0, which the fixed frame 5 below depends on.
        FrameLoop::StartRun(1);
        GameObject* go = Make("a");
        TweenHandle h;
        long long made = -1;
        auto start = [&] {
            // The hooks call this again in each later frame; the guard keeps it to a single tween.
            if (made >= 0) return;
            made = Time::frameCount();
            h = Tweens::MoveX(go, 1, c.seconds).SetEase(Ease::Linear);
        };
        auto* hook = go->AddComponent<FrameHook>();
        Step(4);
        // Installed after four steps, so the hook first runs in frame 5. The case between frames
        // starts after that step and sees the same frame count.
        if (c.where == Where::InUpdate) hook->update = start;
        if (c.where == Where::InLateUpdate) hook->lateUpdate = start;
        Step();
        if (c.where == Where::BetweenFrames) start();
        // An ASSERT, because the later checks count their frames from this value.
        ASSERT_EQ(made, 5);
        // Even a tween made in an early phase of the frame must not move its object in that same
        // frame.
        EXPECT_EQ(X(go), 0.0f);
        // The tween of zero length ends in its first frame and has no values in between to look
        // at.
        if (c.frames > 1) {
            Step();
            EXPECT_NEAR(X(go), 1.0f / c.frames, 1e-5) << c.seconds;
            // The last frame before the end. Float steps of 1/60 s need not add up to whole
            // seconds, least of all over 600 frames, yet the tween may end neither a frame early
            // nor a frame late.
            StepTo(made + c.frames - 1);
            EXPECT_TRUE(h.IsActive()) << c.seconds;
            EXPECT_LT(X(go), 1.0f) << c.seconds;
        }
        StepTo(made + c.frames);
        EXPECT_FALSE(h.IsActive()) << c.seconds;
        EXPECT_EQ(X(go), 1.0f) << c.seconds;
    }
}

TEST_F(TweenTest, DelayCountsLikeTheDurationAndTheStartIsReadAfterIt) {
    GameObject* go = Make("a");
    // 30 frames of delay and 60 of movement end in frame 90.
    Tweens::MoveX(go, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    StepTo(10);
    EXPECT_EQ(X(go), 0.0f);
    // Moved during the delay: the tween starts from here.
    go->transform().SetPosition({4, 0, 0});
    StepTo(30);
    // Frame 30 uses up the delay, and the object still stands where it was put.
    EXPECT_EQ(X(go), 4.0f);
    Step();
    // Six units remain from 4 to 10, so the first frame adds 6 / 60 = 0.1. A start read when the
    // tween was made would have given 10 / 60.
    EXPECT_NEAR(X(go), 4 + 6.0f / 60, 1e-5);
    StepTo(89);
    EXPECT_LT(X(go), 10.0f);
    Step();
    EXPECT_EQ(X(go), 10.0f);
    EXPECT_FALSE(Tweens::IsTweening(go));
}

TEST_F(TweenTest, SetFromReplacesTheStartValue) {
    GameObject* go = Make("a", {4, 0, 0});
    Tweens::MoveX(go, 10, 1).SetEase(Ease::Linear).SetFrom(-2.0f);
    StepTo(30);
    // Halfway between -2 and 10. Starting from the object's own position, 4, it would be at 7.
    EXPECT_NEAR(X(go), 4.0f, 1e-5);
    StepTo(60);
    EXPECT_EQ(X(go), 10.0f);
}

TEST_F(TweenTest, LoopsAndPingPongsFollowTheirCycles) {
    struct Case {
        const char* name;
        LoopType type;
        int count;
        Ease ease;
        // The move covers 60 units in 60 frames, so with a linear ease x equals the frame number
        // within the cycle.
        std::vector<std::pair<int, float>> samples;  // frame, x
        int completesAt;  // -1: never
    };
    // At the end of a cycle a loop already shows the start of the next one, so frame 60 reads 0;
    // only the last counted loop stays at 60. A ping-pong counts there and back as one, so two of
    // them take 240 frames. On the way back the curve runs in reverse: EaseInQuad gives 60 * 0.25
    // = 15 at frame 90, where easing in afresh from the far end would give 45.
    const Case cases[] = {
        {"endless loop", LoopType::Loop, -1, Ease::Linear, {{30, 30}, {59, 59}, {60, 0}, {90, 30}, {600, 0}, {630, 30}}, -1},
        {"count 0 is endless", LoopType::Loop, 0, Ease::Linear, {{60, 0}, {90, 30}, {600, 0}}, -1},
        {"two loops", LoopType::Loop, 2, Ease::Linear, {{30, 30}, {60, 0}, {90, 30}, {119, 59}, {120, 60}}, 120},
        {"endless ping-pong", LoopType::PingPong, -1, Ease::Linear,
         {{30, 30}, {60, 60}, {90, 30}, {120, 0}, {150, 30}, {180, 60}, {600, 0}}, -1},
        {"two ping-pongs", LoopType::PingPong, 2, Ease::Linear,
         {{60, 60}, {120, 0}, {150, 30}, {180, 60}, {210, 30}, {240, 0}}, 240},
        {"ping-pong comes back along the curve", LoopType::PingPong, 1, Ease::EaseInQuad,
         {{30, 15}, {60, 60}, {90, 15}, {120, 0}}, 120},
        {"no loop ignores the count", LoopType::None, 5, Ease::Linear, {{30, 30}, {60, 60}}, 60},
    };
    for (const auto& c : cases) {
        FrameLoop::StartRun(1);
        GameObject* go = Make("a");
        // Collecting frame numbers shows both when the completion ran and that it ran once.
        std::vector<long long> completions;
        TweenHandle h = Tweens::MoveX(go, 60, 1)
                            .SetEase(c.ease)
                            .SetLoop(c.type, c.count)
                            .SetOnComplete([&] { completions.push_back(Time::frameCount()); });
        for (auto [frame, x] : c.samples) {
            StepTo(frame);
            EXPECT_NEAR(X(go), x, 1e-3) << c.name << " at frame " << frame;
        }
        // Well past the last counted end at 240, so a second completion would show up too.
        StepTo(700);
        if (c.completesAt < 0) {
            EXPECT_TRUE(completions.empty()) << c.name;
            EXPECT_TRUE(h.IsActive()) << c.name;
        } else {
            EXPECT_EQ(completions, std::vector<long long>{c.completesAt}) << c.name;
            EXPECT_FALSE(h.IsActive()) << c.name;
        }
    }
}

TEST_F(TweenTest, SpeedSetsTheDurationFromTheDistance) {
    struct Case {
        const char* name;
        std::function<TweenHandle(GameObject*)> make;
        // The distance divided by the speed, times 60. The first case has a distance of 5 (3, 4,
        // 0) at 10 per second, so 0.5 s or 30 frames.
        int frames;
    };
    const Case cases[] = {
        {"move 5 units at 10 per second", [](GameObject* go) { return Tweens::Move(go, {3, 4, 0}).SetSpeed(10); }, 30},
        {"turn 90 degrees at 180 per second",
         [](GameObject* go) { return Tweens::RotateAround(go, {0, 0, 1}, 90).SetSpeed(180); }, 30},
        {"value 0 to 2 at 4 per second",
         [](GameObject* go) { return Tweens::Value(go, 0.0f, 2.0f, 5.0f, [](float) {}).SetSpeed(4); }, 30},
        {"path of length 2 at 4 per second",
         [](GameObject* go) { return Tweens::MovePath(go, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}).SetSpeed(4); }, 30},
        // The distance is measured from where the object is after the delay.
        {"distance measured after the delay",
         [](GameObject* go) {
             // Runs in frame 10, while the delay of 30 frames is still going on. From -5 to 5 are
             // 10 units at 5 per second, so 120 frames follow the delay. Measured when the tween
             // was made, the distance would be 5 and the movement 60 frames.
             go->AddComponent<FrameHook>()->update = [go] {
                 if (Time::frameCount() == 10) go->transform().SetPosition({-5, 0, 0});
             };
             return Tweens::MoveX(go, 5).SetDelay(0.5f).SetSpeed(5);
         },
         30 + 120},
    };
    for (const auto& c : cases) {
        FrameLoop::StartRun(1);
        GameObject* go = Make("a");
        TweenHandle h = c.make(go);
        // Checks the frame before the end as well, so that a speed taken too high fails.
        StepTo(c.frames - 1);
        EXPECT_TRUE(h.IsActive()) << c.name;
        Step();
        EXPECT_FALSE(h.IsActive()) << c.name;
    }
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndInTheNextTweenPhase) {
    GameObject* go = Make("a");
    int completed = 0;
    Tweens::MoveX(go, 3, 0).SetOnComplete([&] { ++completed; });
    // Even without a duration the call itself changes nothing; the value is written in the next
    // tween phase.
    EXPECT_EQ(X(go), 0.0f);
    Step();
    EXPECT_EQ(X(go), 3.0f);
    EXPECT_EQ(completed, 1);
    // An endless loop of no length holds its end and does not hang the frame.
    GameObject* b = Make("b");
    // SetLoop without a count is endless here. A cycle of length zero can't be used to divide or
    // step the time, so this case needs a path of its own.
    TweenHandle loop = Tweens::MoveX(b, 2, 0).SetLoop(LoopType::Loop);
    Step(3);
    EXPECT_EQ(X(b), 2.0f);
    EXPECT_TRUE(loop.IsActive());
}

TEST_F(TweenTest, CancellingByNameLeavesTheOtherTweensRunning) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    // The same name is used on both objects to show that cancelling by name is limited to the
    // object passed in.
    Tweens::MoveX(a, 10).SetName("HintTween");
    Tweens::Scale(a, {2, 2, 2});
    Tweens::MoveX(b, 10).SetName("HintTween");
    Step(10);
    float stoppedAt = X(a);
    Tweens::Cancel(a, "HintTween");
    EXPECT_FALSE(Tweens::IsTweening(a, "HintTween"));
    EXPECT_TRUE(Tweens::IsTweening(a));
    EXPECT_TRUE(Tweens::IsTweening(b, "HintTween"));
    // The scale of a and the move of b are left.
    EXPECT_EQ(Tweens::Count(), 2);
    StepTo(60);
    // Cancelling leaves the object where it was; it neither jumps to the end nor returns to the
    // start.
    EXPECT_EQ(X(a), stoppedAt);
    EXPECT_EQ(a->transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(X(b), 10.0f);
    // Cancelling everything of an object, and by id.
    TweenHandle m = Tweens::MoveX(a, 0);
    TweenHandle s = Tweens::Scale(a, {1, 1, 1});
    TweenHandle other = Tweens::MoveX(b, 0);
    Tweens::Cancel(a);
    EXPECT_FALSE(m.IsActive());
    EXPECT_FALSE(s.IsActive());
    // The id alone identifies a tween, without its object or handle.
    Tweens::Cancel(other.Id());
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, PausedTweensHoldTheirValueAndTime) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    GameObject* c = Make("c");
    Tweens::MoveX(a, 60).SetEase(Ease::Linear);
    TweenHandle hb = Tweens::MoveX(b, 60).SetEase(Ease::Linear);
    TweenHandle hc = Tweens::MoveX(c, 60).SetEase(Ease::Linear).SetDelay(0.5f);
    StepTo(20);
    // Pausing goes through the object for a and through the handle for b and c; the results have
    // to agree.
    Tweens::Pause(a);
    hb.Pause();
    hc.Pause();
    EXPECT_TRUE(hb.IsPaused());
    // A paused tween still counts as tweening, so a caller that waits for the end keeps waiting.
    EXPECT_TRUE(Tweens::IsTweening(a));
    StepTo(50);
    EXPECT_NEAR(X(a), 20, 1e-3);
    EXPECT_NEAR(X(b), 20, 1e-3);
    EXPECT_EQ(X(c), 0.0f);
    Tweens::Resume(a);
    hb.Resume();
    hc.Resume();
    // 20 frames were played before the pause, and 40 remain from frame 50, so the end is in frame
    // 90.
    StepTo(89);
    EXPECT_NEAR(X(a), 59, 1e-3);
    Step();
    EXPECT_EQ(X(a), 60.0f);
    EXPECT_EQ(X(b), 60.0f);
    // The delay was held too: 10 frames of it were left, then 60 of the tween.
    StepTo(119);
    // The delay had 10 frames left at frame 50, so the movement begins after frame 60, and frame
    // 119 is its 59th.
    EXPECT_NEAR(X(c), 59, 1e-3);
    Step();
    EXPECT_EQ(X(c), 60.0f);
}

TEST_F(TweenTest, FinishingSetsTheValueThenUpdatesThenCompletes) {
    GameObject* go = Make("a");
    std::vector<std::string> events;
    std::vector<float> updates;
    Tweens::MoveX(go, 10, 0.5f)
        .SetOnUpdate([&](float x) {
            // A tween of a single number passes the value itself, here x, to its update callback.
            updates.push_back(x);
            // Reading the position inside the callback proves that the object was moved before the
            // callback ran.
            if (x == 10.0f) events.push_back("update at " + std::to_string(X(go)));
        })
        .SetOnComplete([&] {
            events.push_back("complete at " + std::to_string(X(go)));
            // A completion that checks before chaining the next tween sees this one over.
            EXPECT_FALSE(Tweens::IsTweening(go));
        });
    StepTo(30);
    // One update per frame for half a second. It is an ASSERT because back() on an empty vector is
    // undefined.
    ASSERT_EQ(updates.size(), 30u);
    EXPECT_EQ(updates.back(), 10.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"update at " + std::to_string(10.0f), "complete at " + std::to_string(10.0f)}));
    // Tweens of several numbers report the eased factor.
    std::vector<float> factors;
    Tweens::Scale(go, {3, 3, 3}, 1).SetEase(Ease::Linear).SetOnUpdate([&](float f) { factors.push_back(f); });
    StepTo(60);
    // Made in frame 30, this tween first advances in frame 31, so index 29 is its 30th update, in
    // frame 60, at half of its second.
    EXPECT_NEAR(factors.at(29), 0.5f, 1e-5);
}

TEST_F(TweenTest, CompletionMessagesReachTheReceiverByMethodName) {
    GameObject* go = Make("a");
    GameObject* receiverGo = Make("receiver");
    auto* receiver = receiverGo->AddComponent<TweenReceiver>();
    Tweens::MoveX(go, 1, 0.5f).SetOnComplete(receiverGo, "Arrived");
    // The extra argument is passed on to a method that takes an int; both methods are registered
    // under these names by the fixture.
    Tweens::MoveY(go, 1, 0.5f).SetOnComplete(receiverGo, "ArrivedWith", Arg(7));
    StepTo(29);
    EXPECT_EQ(receiver->arrived, 0);
    Step();
    EXPECT_EQ(receiver->arrived, 1);
    EXPECT_EQ(receiver->values, std::vector<int>{7});
    EXPECT_TRUE(errors.empty());
    // A name no component declares is reported like any message without a receiver.
    Tweens::MoveX(go, 2, 0).SetOnComplete(receiverGo, "NoSuchMethod");
    Step();
    // The line appears when the message is sent at the end of the tween; unlike a null receiver,
    // an unknown name is not refused in advance.
    EXPECT_EQ(errors.size(), 1u);
    // A receiver destroyed before the end gets nothing, and nothing is reported.
    errors.clear();
    Tweens::MoveX(go, 3, 0.5f).SetOnComplete(receiverGo, "Arrived");
    World::Destroy(receiverGo);
    // Counted from the current frame, as the steps above have already moved past frame 30.
    StepTo(Time::frameCount() + 30);
    EXPECT_EQ(X(go), 3.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TweenTest, CallbacksMayStartAndCancelTweensOnTheWay) {
    // A completion that chains the next move: it first advances in the next frame.
    GameObject* chained = Make("chained");
    Tweens::MoveX(chained, 10, 1).SetOnComplete([chained] { Tweens::MoveX(chained, 20, 1).SetEase(Ease::Linear); });
    // An update that cancels its own tween halfway: no completion, the value stays.
    GameObject* self = Make("self");
    bool selfCompleted = false;
    // Declared before the tween so that the callback can capture it. The assignment is done before
    // the first update, which comes in a later frame.
    TweenHandle selfTween;
    selfTween = Tweens::MoveX(self, 60, 1).SetEase(Ease::Linear).SetOnUpdate([&](float x) {
        if (x >= 30) selfTween.Cancel();
    }).SetOnComplete([&] { selfCompleted = true; });
    // An update that cancels its own tween on seeing the end value: cancelled, so not completed.
    GameObject* last = Make("last");
    bool lastCompleted = false;
    TweenHandle lastTween;
    lastTween = Tweens::MoveX(last, 5, 0.5f).SetOnUpdate([&](float x) {
        // The end value is already set here, but the completion has yet to run, so cancelling
        // still prevents it.
        if (x == 5.0f) lastTween.Cancel();
    }).SetOnComplete([&] { lastCompleted = true; });
    // An update that, in frame 10, cancels the tweens before and after it in the list and starts many more.
    GameObject* before = Make("before");
    GameObject* canceller = Make("canceller");
    GameObject* after = Make("after");
    // The order of creation matters: this tween runs ahead of the canceller, and hAfter behind it.
    TweenHandle hBefore = Tweens::MoveX(before, 60, 1).SetEase(Ease::Linear);
    int started = 0;
    Tweens::MoveX(canceller, 60, 1).SetEase(Ease::Linear).SetOnUpdate([&](float) {
        if (Time::frameCount() != 10) return;
        Tweens::Cancel(before);
        Tweens::Cancel(after);
        // Enough new tweens to make a growing list move its storage while it is being walked and
        // while this callback is running.
        for (int i = 0; i < 200; ++i) {
            Tweens::Value(canceller, 0.0f, 1.0f, 1.0f, [&started](float) { ++started; });
        }
    });
    TweenHandle hAfter = Tweens::MoveX(after, 60, 1).SetEase(Ease::Linear);

    StepTo(10);
    EXPECT_NEAR(X(before), 10, 1e-3);  // it ran in frame 10 before being cancelled
    EXPECT_NEAR(X(after), 9, 1e-3);    // it was cancelled before its turn
    EXPECT_FALSE(hBefore.IsActive());
    EXPECT_FALSE(hAfter.IsActive());
    // Tweens started during the tween phase wait for the next frame, so none of the 200 has
    // reported yet.
    EXPECT_EQ(started, 0);
    Step();
    // Exactly one update from each of the 200.
    EXPECT_EQ(started, 200);
    StepTo(60);
    EXPECT_EQ(X(chained), 10.0f);
    EXPECT_NEAR(X(self), 30, 1e-3);
    EXPECT_FALSE(selfCompleted);
    EXPECT_EQ(X(last), 5.0f);
    EXPECT_FALSE(lastCompleted);
    Step();
    // The second move was made in frame 60 by the completion and advances first in frame 61, by 10
    // / 60.
    EXPECT_NEAR(X(chained), 10 + 10.0f / 60, 1e-4);
    StepTo(120);
    EXPECT_EQ(X(chained), 20.0f);
    // Read again much later to show that neither cancelled tween came back.
    EXPECT_NEAR(X(before), 10, 1e-3);
    EXPECT_NEAR(X(after), 9, 1e-3);
}

TEST_F(TweenTest, CallbacksMayReplaceTheirOwnCallbacks) {
    GameObject* go = Make("a");
    std::vector<std::string> seen;
    TweenHandle h;
    h = Tweens::MoveX(go, 1, 0.1f).SetOnUpdate([&](float) {
        seen.push_back("first");
        // Replaces the function that is being executed, so the running one has to stay alive until
        // it returns. The new one takes over at the next update, not within the same one.
        h.SetOnUpdate([&](float) { seen.push_back("second"); });
    });
    h.SetOnComplete([&] {
        seen.push_back("complete");
        // A completion set during the completion is not run, because the tween is already over.
        h.SetOnComplete([&] { seen.push_back("never"); });
    });
    StepTo(6);
    // 0.1 s are six frames: one update by the first callback, five by the second, then the
    // completion.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "second", "second", "second", "second", "complete"}));
}

TEST_F(TweenTest, DestroyedTargetsDropTheirTweensSilently) {
    GameObject* go = Make("a");
    go->AddComponent<FakeColor>();
    bool completed = false;
    TweenHandle move = Tweens::MoveX(go, 10).SetOnComplete([&] { completed = true; });
    TweenHandle value = Tweens::Value(go, 0.0f, 1.0f, 1.0f, [](float) {});
    TweenHandle fade = Tweens::Alpha(go, 0);
    GameObject* other = Make("other");
    auto* otherColor = other->AddComponent<FakeColor>();
    // This fade is bound to the colour component, not just to the object, which is why it can end
    // while otherMove goes on.
    TweenHandle otherFade = Tweens::Alpha(other, 0, 1).SetEase(Ease::Linear);
    TweenHandle otherMove = Tweens::MoveX(other, 5, 1);
    Step(10);
    World::Destroy(go);
    // Destroying only the colour component drops its tween; the object's move goes on.
    World::Destroy(otherColor);
    // Destroying the target does not end its tweens at once; they are dropped during the next
    // step.
    EXPECT_TRUE(move.IsActive());
    Step();
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(otherFade.IsActive());
    EXPECT_TRUE(otherMove.IsActive());
    // otherMove is the one left of the five.
    EXPECT_EQ(Tweens::Count(), 1);
    StepTo(60);
    EXPECT_EQ(X(other), 5.0f);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TweenTest, InactiveObjectsKeepTweening) {
    GameObject* parent = Make("parent");
    GameObject* go = World::Create("child", parent);
    // The child is inactive through its parent, and its tween still has to run to the end.
    parent->SetActive(false);
    Tweens::MoveX(go, 4, 0.5f);
    StepTo(30);
    EXPECT_EQ(X(go), 4.0f);
}

TEST_F(TweenTest, AFreshRunStartsWithoutTweens) {
    GameObject* go = Make("a");
    TweenHandle h = Tweens::MoveX(go, 4);
    Step();
    FrameLoop::StartRun(2);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(Tweens::Count(), 0);
    GameObject* b = Make("b");
    TweenHandle first = Tweens::MoveX(b, 4);
    // Ids start over with the run, so equal runs give equal ids. A handle kept from an earlier run
    // can therefore carry the id of a new tween.
    EXPECT_EQ(first.Id(), h.Id());
    Step(60);
    EXPECT_EQ(X(b), 4.0f);
}

TEST_F(TweenTest, CustomCurvesAndCodesChooseTheEase) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    GameObject* c = Make("c");
    GameObject* d = Make("d");
    // Keys out of order are sorted; the curve reaches its end value halfway and holds it there
    // without swinging past it.
    Tweens::MoveX(a, 10).SetEaseCurve({{1, 1}, {0, 0}, {0.5f, 1}});
    Tweens::MoveX(b, 10).SetEase(Ease::Custom);  // no keys: linear
    Tweens::MoveX(c, 10).SetEaseCode(2);
    Tweens::MoveX(d, 10).SetEaseCode(99);  // unknown: linear, with an error line
    StepTo(15);
    EXPECT_NEAR(X(b), 2.5f, 1e-4);
    // Code 2 is EaseOutQuad: a quarter of the way through, it gives 10 * (1 - 0.5625) = 4.375,
    // against 2.5 for the linear ones.
    EXPECT_NEAR(X(c), 10 * (1 - 0.75f * 0.75f), 1e-4);
    EXPECT_NEAR(X(d), 2.5f, 1e-4);
    // The line comes from code 99; a Custom ease without keys is valid and logs nothing.
    EXPECT_EQ(errors.size(), 1u);
    StepTo(30);
    EXPECT_NEAR(X(a), 10.0f, 1e-5);
    StepTo(45);
    // Between the keys at 0.5 and 1, both of value 1, the curve has to stay flat. A slope carried
    // over from the rise would swing it past 10 here.
    EXPECT_NEAR(X(a), 10.0f, 1e-5);
    StepTo(60);
    EXPECT_EQ(X(a), 10.0f);
}

}  // namespace
}  // namespace eng
