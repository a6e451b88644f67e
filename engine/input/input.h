#pragma once
// The input model that components read: the primary pointer, touches, the mouse wheel and keys.
//
// A back end queues events as they arrive between frames; Input::BeginFrame(), the first thing a
// frame does, applies the queue and fixes the state for the whole frame, so every component of the
// frame sees the same input.
//
// Screen coordinates are pixels with the origin at the lower left of the screen.
//
// The primary pointer (button 0) is the first touch while any touch is listed, else the left mouse
// button. On a desktop without a touch screen a held left mouse button also counts as one touch
// (finger 0), because a mouse must serve where there is no touch screen and several behaviours
// count touches. A back end that sees real touches switches that off, so nothing is counted twice.
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  // movement since the previous frame; zero in the frame the touch began
    TouchPhase phase = TouchPhase::Began;
};

// What a back end reports about one finger.
enum class TouchAction { Down, Move, Up, Cancel };

class Input {
public:
    static constexpr int kMouseButtonCount = 3;

    // Back to the state of a fresh run: nothing held, no touches, an empty queue, and the mouse
    // counting as a touch. Also registered with the run reset. The screen size stays: it belongs
    // to the window, which outlives a run.
    static void Reset();
    // Applies the queued events and fixes this frame's state.
    static void BeginFrame();

    // Buttons 0 (left, or the primary pointer), 1 (right) and 2 (middle).
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // The primary pointer's position, z 0. After the last touch is gone it stays where that touch
    // was until the mouse reports something.
    static Vec3 mousePosition();
    // The wheel movement of this frame only.
    static Vec2 mouseScrollDelta();

    // Touches in the order they began. A touch that ended this frame is still listed, with phase
    // Ended or Canceled, and is gone the next frame.
    static int touchCount();
    // An index outside 0 to touchCount() - 1 logs an error and gives a touch with finger -1 and
    // phase Canceled.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // Back counts as Escape: pressing either holds Escape, and Escape is released when neither is
    // held. Asking for Back answers the same as asking for Escape.
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool backKeyDown() { return GetKeyDown(Key::Escape); }
    static bool backKeyHeld() { return GetKey(Key::Escape); }

    // When on (the default), the left mouse button held counts as touch 0. Switching it off while
    // the button is held cancels that touch in the next frame.
    static void SetMouseCountsAsTouch(bool on);
    static bool mouseCountsAsTouch();
    // Whether the primary pointer is a finger on a touch screen this frame (false for the mouse,
    // also while it counts as a touch): a finger hides what is under it, a mouse pointer does not.
    static bool primaryIsFinger();

    // The size of the screen in pixels; the same size as Screen (engine/core/screen.h), which the
    // cameras and the UI read. A size that is not positive is refused with a log line.
    static void SetScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();
    // A point measured from the top left of the screen (as window systems report it), measured
    // from the lower left instead.
    static Vec2 FromTopLeft(Vec2 point);

    // The event queue, filled by back ends between frames. Events with a button outside 0 to 2,
    // an invalid key or action, or a position or delta that is not finite are refused with a log
    // line.
    static void QueueMouseButton(int button, bool down, Vec2 position);
    static void QueueMouseMove(Vec2 position);
    static void QueueTouch(int fingerId, TouchAction action, Vec2 position);
    static void QueueWheel(Vec2 delta);
    static void QueueKey(Key key, bool down);
    // Events queued and not yet applied, including those held back for a later frame.
    static int queuedEventCount();
};

}  // namespace eng
