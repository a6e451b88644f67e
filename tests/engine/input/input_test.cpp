/*
 * Checks how queued mouse, touch, key and wheel events turn into per-frame input state. Events
 * enter through ScriptedInput or straight through the Input::Queue functions, and
 * Input::BeginFrame applies them; the fixture's Step polls the script first and then begins the
 * frame. Much of what is expected follows from one rule: the press and the release of the same
 * button, finger or key do not take effect in one frame, so the later event waits in the queue
 * along with those behind it. The first touch also drives the primary pointer, which is read as
 * mouse button 0 and mousePosition.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/run_reset.h"
#include "engine/core/screen.h"
#include "input_fixture.h"

namespace eng {
namespace {

// Something that can be pressed and released, and how its edges are read.
struct Pressable {
    // Lets one test body run over buttons, touches and keys alike. setUp is called after
    // Input::Reset, and down, held and up read the state after a frame has begun.
    const char* name;
    std::function<void()> setUp;
    std::function<void(ScriptedInput&)> press, release;
    std::function<bool()> down, held, up;
};

std::vector<Pressable> Pressables() {
    // Shared by the left-button and the touch rows, because a touch is read through button 0 too.
    auto primaryDown = [] { return Input::GetMouseButtonDown(0); };
    auto primaryHeld = [] { return Input::GetMouseButton(0); };
    auto primaryUp = [] { return Input::GetMouseButtonUp(0); };
    return {
        {"left button counted as a touch", [] {}, [](ScriptedInput& s) { s.Press({10, 20}); },
         [](ScriptedInput& s) { s.Release(); }, primaryDown, primaryHeld, primaryUp},
        {"left button not counted as a touch", [] { Input::SetMouseCountsAsTouch(false); },
         [](ScriptedInput& s) { s.Press({10, 20}); }, [](ScriptedInput& s) { s.Release(); }, primaryDown,
         primaryHeld, primaryUp},
        {"right button", [] {}, [](ScriptedInput&) { Input::QueueMouseButton(1, true, {5, 5}); },
         [](ScriptedInput&) { Input::QueueMouseButton(1, false, {5, 5}); },
         [] { return Input::GetMouseButtonDown(1); }, [] { return Input::GetMouseButton(1); },
         [] { return Input::GetMouseButtonUp(1); }},
        {"touch as the primary pointer", [] { Input::SetMouseCountsAsTouch(false); },
         [](ScriptedInput& s) { s.TouchDown(3, {40, 50}); }, [](ScriptedInput& s) { s.TouchUp(3); }, primaryDown,
         primaryHeld, primaryUp},
        {"Space key", [] {}, [](ScriptedInput& s) { s.KeyDown(Key::Space); },
         [](ScriptedInput& s) { s.KeyUp(Key::Space); }, [] { return Input::GetKeyDown(Key::Space); },
         [] { return Input::GetKey(Key::Space); }, [] { return Input::GetKeyUp(Key::Space); }},
        {"Back key read as Escape", [] {}, [](ScriptedInput& s) { s.KeyDown(Key::Back); },
         [](ScriptedInput& s) { s.KeyUp(Key::Back); }, [] { return Input::backKeyDown(); },
         [] { return Input::GetKey(Key::Escape); }, [] { return Input::GetKeyUp(Key::Escape); }},
    };
}

TEST_F(InputTest, EveryEdgeShowsForExactlyOneFrame) {
    for (const Pressable& p : Pressables()) {
        SCOPED_TRACE(p.name);
        // Needed for each row, since some rows stop the mouse from counting as a touch and nothing
        // else here turns that back on.
        Input::Reset();
        p.setUp();
        int frame = 0;
        // Runs one frame and then compares all three readings, so each call below stands for
        // exactly one frame.
        auto expect = [&](bool down, bool held, bool up) {
            Step();
            ++frame;
            SCOPED_TRACE("frame " + std::to_string(frame));
            EXPECT_EQ(p.down(), down);
            EXPECT_EQ(p.held(), held);
            EXPECT_EQ(p.up(), up);
        };

        // Press, hold, release, rest.
        p.press(scripted);
        expect(true, true, false);
        expect(false, true, false);
        p.release(scripted);
        expect(false, false, true);
        expect(false, false, false);

        // Pressed and released between two frames: down (and held) now, up the next frame.
        p.press(scripted);
        p.release(scripted);
        // The release waits for the next frame. Applied at once, it would hide the press from code
        // that looks at the state once per frame.
        expect(true, true, false);
        expect(false, false, true);
        expect(false, false, false);

        // Two full presses between two frames lose no edge.
        p.press(scripted);
        p.release(scripted);
        p.press(scripted);
        p.release(scripted);
        // Four events need four frames: down, up, down, up. The fifth frame shows nothing new and
        // the queue is empty.
        expect(true, true, false);
        expect(false, false, true);
        expect(true, true, false);
        expect(false, false, true);
        expect(false, false, false);
        EXPECT_EQ(Input::queuedEventCount(), 0);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputTest, HeldBackEventKeepsTheEventsAfterItInOrder) {
    Input::QueueMouseButton(0, true, {1, 1});
    Input::QueueMouseButton(0, false, {2, 2});
    Input::QueueMouseMove({3, 3});
    Input::QueueKey(Key::Space, true);
    // The press takes effect and the release has to wait. The move and the key press behind it
    // wait as well, although they do not conflict with anything, because overtaking would change
    // the order; so three events remain.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(1, 1, 0));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::queuedEventCount(), 3);

    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The second frame applies all three events. The position passes through (2, 2) and ends at
    // that of the last move.
    EXPECT_EQ(Input::mousePosition(), Vec3(3, 3, 0));
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_EQ(Input::queuedEventCount(), 0);
}

TEST_F(InputTest, HeldLeftButtonIsTouchZeroWithPhasesFromTheButton) {
    scripted.MoveTo({5, 5});  // hovering is not a touch
    Step();
    EXPECT_EQ(Input::touchCount(), 0);

    scripted.Press({10, 20});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vec2(10, 20));
    // A touch begins without movement, even though the pointer was hovering at (5, 5) in the frame
    // before.
    EXPECT_EQ(t.deltaPosition, Vec2(0, 0));

    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    scripted.MoveTo({13, 20});
    scripted.MoveTo({16, 24});
    Step();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vec2(16, 24));
    // The delta covers the whole frame and not just the last move: (16 - 10, 24 - 20) gives (6,
    // 4).
    EXPECT_EQ(t.deltaPosition, Vec2(6, 4));
    EXPECT_EQ(Input::mousePosition(), Vec3(16, 24, 0));

    // Moving away and back within a frame is no movement.
    scripted.MoveTo({30, 30});
    scripted.MoveTo({16, 24});
    Step();
    // The phase compares the position with that of the previous frame, so the detour through (30,
    // 30) leaves no trace.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    scripted.MoveTo({20, 24});
    scripted.Release();
    Step();
    t = Input::GetTouch(0);
    // The end of the touch takes precedence over the move in the same frame, but the movement is
    // still in the delta: 20 - 16 gives 4.
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.position, Vec2(20, 24));
    EXPECT_EQ(t.deltaPosition, Vec2(4, 0));

    Step();
    // An ended touch is listed for the one frame that reports its end.
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputTest, MouseStopsCountingAsTouchWhenSwitchedOff) {
    // Off before the press: the button still drives the primary pointer, but lists no touch.
    Input::SetMouseCountsAsTouch(false);
    scripted.Press({10, 20});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vec3(10, 20, 0));
    scripted.Release();
    Step();

    // Off while held: the mouse's touch is cancelled in the next frame and gone after it, and it
    // follows the mouse no longer.
    Input::SetMouseCountsAsTouch(true);
    scripted.Press({10, 20});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    Input::SetMouseCountsAsTouch(false);
    scripted.MoveTo({50, 50});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    // The cancelled touch keeps the place it had when the setting changed; the move to (50, 50) no
    // longer reaches it.
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(10, 20));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    // Only the touch was cancelled. The button itself is still down, so the primary pointer
    // remains held.
    EXPECT_TRUE(Input::GetMouseButton(0));
    scripted.Release();
    Step();

    // A real touch together with the mouse press a window system makes up for it counts once.
    scripted.TouchDown(4, {70, 80});
    Input::QueueMouseButton(0, true, {70, 80});
    Step();
    // The setting is still off at this point, so the mouse press adds no second touch beside
    // finger 4.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputTest, TwoTouchesKeepTheirIdsAndOrderUntilEachEnds) {
    Input::SetMouseCountsAsTouch(false);
    scripted.MoveTo({900, 900});  // the mouse elsewhere does not move the primary pointer
    scripted.TouchDown(7, {100, 100});
    Step();
    scripted.TouchDown(2, {300, 300});
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    // The list follows the order in which the fingers went down and not their ids, so finger 7
    // stays ahead of finger 2.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));  // only the first touch is the primary pointer
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(100, 100, 0));

    scripted.TouchMove(7, {110, 95});
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From (100, 100) to (110, 95). The other finger did not move and stays stationary.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(10, -5));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);

    scripted.TouchUp(7);
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The primary pointer belongs to the first finger, so lifting it gives a release although
    // another finger is still down.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(110, 95, 0));

    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    // With finger 7 gone, finger 2 moves up to index 0 and takes over the primary pointer. The
    // button reads as held with no new press, and the position jumps to (300, 300).
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(300, 300, 0));

    scripted.TouchCancel(2);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    // A cancelled touch releases the primary pointer just as a lifted one does.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    // With no touch left the pointer stays where the last one was until the mouse reports.
    EXPECT_EQ(Input::mousePosition(), Vec3(300, 300, 0));
    scripted.MoveTo({901, 902});
    Step();
    EXPECT_EQ(Input::mousePosition(), Vec3(901, 902, 0));
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputTest, FingerLiftedAndPutDownBetweenFramesBeginsAgainNextFrame) {
    Input::QueueTouch(1, TouchAction::Down, {10, 10});
    Input::BeginFrame();
    Input::QueueTouch(1, TouchAction::Up, {12, 10});
    Input::QueueTouch(1, TouchAction::Down, {40, 40});
    // Lifting and putting down the same finger cannot share a frame. The list holds one entry, the
    // old touch ending at (12, 10), and the new Down begins in the frame after.
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(12, 10));
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(40, 40));
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputTest, InconsistentTouchEventsAreLoggedAndTheTouchesStayUsable) {
    Input::QueueTouch(1, TouchAction::Down, {10, 10});
    Input::QueueTouch(1, TouchAction::Down, {15, 10});  // a second down is taken as a move
    Input::QueueTouch(9, TouchAction::Move, {1, 1});
    Input::QueueTouch(9, TouchAction::Up, {1, 1});
    Input::QueueTouch(9, TouchAction::Cancel, {1, 1});
    Input::BeginFrame();
    // One error for the repeated Down and one for each of the three events of finger 9, which was
    // not down. The repeated Down still moves finger 1 to (15, 10).
    EXPECT_EQ(errors.size(), 4u);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(15, 10));

    Input::QueueTouch(1, TouchAction::Up, {15, 10});
    Input::QueueTouch(1, TouchAction::Up, {15, 10});
    Input::BeginFrame();
    // The second Up finds the finger already ended and adds one error to the four before it.
    EXPECT_EQ(errors.size(), 5u);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, WheelAddsUpWithinAFrameAndClearsTheNext) {
    scripted.Wheel({0, 1});
    scripted.Wheel({0.5f, 2});
    Step();
    // Both components are summed over the frame: 0 + 0.5 and 1 + 2.
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0.5f, 3));
    Step();
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 0));
}

// Escape and Back act as one key with two sources. It goes down with the first source and comes up
// only when the last one is released, whichever of them was pressed first.
TEST_F(InputTest, EscapeStaysHeldWhileEitherBackKeyIsHeld) {
    for (Key first : {Key::Escape, Key::Back}) {
        const Key second = first == Key::Escape ? Key::Back : Key::Escape;
        SCOPED_TRACE(std::string(KeyName(first)) + " first");
        Input::Reset();
        scripted.KeyDown(first);
        Step();
        EXPECT_TRUE(Input::backKeyDown());
        // Asking for Back gives the same answer as asking for Escape, even when the other one was
        // pressed.
        EXPECT_TRUE(Input::GetKeyDown(Key::Back));
        EXPECT_TRUE(Input::backKeyHeld());

        scripted.KeyDown(first);  // a key repeat is no new press
        scripted.KeyDown(second);
        Step();
        EXPECT_FALSE(Input::backKeyDown());
        EXPECT_TRUE(Input::backKeyHeld());

        scripted.KeyUp(first);
        Step();
        // The second key still holds the shared state down, so no release edge may appear yet.
        EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
        EXPECT_TRUE(Input::GetKey(Key::Escape));

        scripted.KeyUp(second);
        Step();
        EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
        EXPECT_FALSE(Input::backKeyHeld());
    }
    EXPECT_FALSE(Input::GetKey(Key::F11));
}

TEST_F(InputTest, ScreenSizeDefaultsToFullHdAndRefusesEmptySizes) {
    EXPECT_EQ(Input::screenWidth(), 1920);
    EXPECT_EQ(Input::screenHeight(), 1080);
    Input::SetScreenSize(800, 600);
    EXPECT_EQ(Input::screenWidth(), 800);
    EXPECT_EQ(Input::screenHeight(), 600);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    // Turns a y measured from the top into one measured from the bottom: 600 - 0 = 600, and 600 -
    // 450 = 150 below. x is unchanged.
    EXPECT_EQ(Input::FromTopLeft({10, 0}), Vec2(10, 600));
    EXPECT_EQ(Input::FromTopLeft({10, 450}), Vec2(10, 150));

    Input::SetScreenSize(0, 600);
    Input::SetScreenSize(800, -1);
    // One bad dimension refuses the whole call, so the size stays at 800 by 600 and each of the
    // two calls logs one error.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(Input::screenWidth(), 800);
    EXPECT_EQ(Input::screenHeight(), 600);
}

TEST_F(InputTest, BadCallsLogOneErrorAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The calls cover the three places that check their arguments: queueing an event, reading
    // state and driving the script. Reads return a harmless value, such as false or a touch with
    // finger -1.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"button 3 event", [] { Input::QueueMouseButton(3, true, {1, 1}); }},
        {"button -1 event", [] { Input::QueueMouseButton(-1, true, {1, 1}); }},
        {"button at NaN", [&] { Input::QueueMouseButton(0, true, {nan, 1}); }},
        {"move to infinity", [&] { Input::QueueMouseMove({1, inf}); }},
        {"negative finger", [] { Input::QueueTouch(-2, TouchAction::Down, {1, 1}); }},
        {"unknown touch action", [] { Input::QueueTouch(1, static_cast<TouchAction>(9), {1, 1}); }},
        {"touch at NaN", [&] { Input::QueueTouch(1, TouchAction::Down, {nan, nan}); }},
        {"wheel by infinity", [&] { Input::QueueWheel({inf, 0}); }},
        {"unknown key event", [] { Input::QueueKey(static_cast<Key>(500), true); }},
        {"unknown key read", [] { EXPECT_FALSE(Input::GetKey(static_cast<Key>(-1))); }},
        {"unknown key edge read", [] { EXPECT_FALSE(Input::GetKeyDown(static_cast<Key>(kKeyCount))); }},
        {"button 3 read", [] { EXPECT_FALSE(Input::GetMouseButton(3)); }},
        {"touch read with none listed", [] { EXPECT_EQ(Input::GetTouch(0).fingerId, -1); }},
        {"scripted release without press", [this] { scripted.Release(); }},
        {"scripted move of a finger not down", [this] { scripted.TouchMove(5, {1, 1}); }},
        {"scripted end of a finger not down", [this] { scripted.TouchUp(5); }},
    };
    // There is no reset between the rows. That works because a refused call leaves nothing behind,
    // so each row meets the same untouched state.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        errors.clear();
        call();
        EXPECT_EQ(errors.size(), 1u);
        // A bad event must be refused before it is queued, and a bad script call before it becomes
        // pending; otherwise the following Step would apply it.
        EXPECT_EQ(Input::queuedEventCount(), 0);
        EXPECT_EQ(scripted.pendingCount(), 0);
        Step();
        EXPECT_EQ(Input::touchCount(), 0);
        EXPECT_FALSE(Input::GetMouseButton(0));
        EXPECT_EQ(Input::mousePosition(), Vec3(0, 0, 0));
    }
}

TEST_F(InputTest, RunResetStartsFromAFreshState) {
    Input::SetScreenSize(640, 480);
    Input::SetMouseCountsAsTouch(false);
    scripted.Press({10, 10});
    scripted.TouchDown(1, {20, 20});
    scripted.KeyDown(Key::Escape);
    Step();
    // Left in the queue on purpose of the check: the state applied by Step and the event still
    // waiting must both be gone after the reset.
    Input::QueueMouseButton(1, true, {0, 0});
    ASSERT_TRUE(Input::GetMouseButton(0));

    RunReset::ResetAll();
    EXPECT_EQ(Input::queuedEventCount(), 0);
    // The window, and so the screen size, outlives the run.
    EXPECT_EQ(Input::screenWidth(), 640);
    EXPECT_EQ(Input::screenHeight(), 480);
    EXPECT_TRUE(Input::mouseCountsAsTouch());
    // Begins a frame without polling the script, so whatever is read below can come only from what
    // the reset left behind.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::backKeyHeld());
    EXPECT_EQ(Input::mousePosition(), Vec3(0, 0, 0));
}

}  // namespace
}  // namespace eng
