/*
 * Feeds taps, presses, finger touches and keys to the scripted back end and checks what Input
 * reports frame by frame. Actions first wait inside scripted; Poll moves them to Input's queue,
 * and BeginFrame turns the queue into that frame's state. Step carries out a whole frame, so a
 * test scripts its actions first and then steps once for each state it wants to see.
 */
#include "input_fixture.h"

namespace eng {
namespace {

using ScriptedInputTest = InputTest;

TEST_F(ScriptedInputTest, TapPressesNowAndReleasesAtTheFollowingPoll) {
    scripted.Tap({100, 200});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), Vec3(100, 200, 0));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The released button and the ended touch are reported for one frame, so it takes a third step
    // to see both gone.
    Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(scripted.pendingCount(), 0);
}

TEST_F(ScriptedInputTest, ActionsAfterATapFollowItsRelease) {
    scripted.Tap({10, 10});
    scripted.MoveTo({50, 60});
    scripted.Tap({70, 80});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(10, 10, 0));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The second tap's press came in the same poll as the first tap's release, so it waits a frame.
    EXPECT_EQ(Input::mousePosition(), Vec3(50, 60, 0));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(70, 80, 0));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptedInputTest, PointerAndFingersEndWhereTheyLastWere) {
    Input::SetMouseCountsAsTouch(false);
    scripted.Press({1, 1});
    scripted.MoveTo({5, 6});
    scripted.TouchDown(3, {10, 10});
    scripted.TouchMove(3, {12, 14});
    Step();
    EXPECT_TRUE(scripted.pressed());
    scripted.Release();
    scripted.TouchUp(3);
    Step();
    EXPECT_FALSE(scripted.pressed());
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(12, 14));
    Step();
    // The pointer was last moved to (5, 6), yet the finger's later spot is expected: a touch
    // drives the mouse position even while the mouse does not count as a touch.
    EXPECT_EQ(Input::mousePosition(), Vec3(12, 14, 0));
}

TEST_F(ScriptedInputTest, RepeatedDownsAreRefusedBeforeTheyReachTheQueue) {
    scripted.Press({1, 1});
    scripted.Press({2, 2});
    scripted.Tap({3, 3});
    scripted.TouchDown(1, {1, 1});
    scripted.TouchDown(1, {2, 2});
    // The second Press, the Tap on a held button and the second TouchDown log one error each,
    // leaving the first Press and the first TouchDown pending.
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_EQ(scripted.pendingCount(), 2);
    Step();
    EXPECT_EQ(Input::queuedEventCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vec3(1, 1, 0));
}

TEST_F(ScriptedInputTest, NothingReachesTheQueueBeforePoll) {
    scripted.Press({1, 1});
    scripted.KeyDown(Key::Space);
    // BeginFrame runs without a Poll before it, so both actions must still be unseen.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    InputBackend& backend = scripted;
    backend.Poll();
    EXPECT_EQ(Input::queuedEventCount(), 2);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
}

}  // namespace
}  // namespace eng
