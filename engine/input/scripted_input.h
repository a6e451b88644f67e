#pragma once
// Input made by a test or a script instead of a person. Actions are collected and handed to the
// input queue at the next Poll(), like events a window system delivers between frames. The pointer
// acts as the left mouse button (so a held pointer counts as touch 0 while the mouse counts as a
// touch); touches go through the touch path with the caller's finger ids.
//
//   ScriptedInput in;
//   in.Tap({100, 200});
//   in.Poll(); Input::BeginFrame();   // pointer down
//   in.Poll(); Input::BeginFrame();   // pointer up
#include <map>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/input/input_backend.h"

namespace eng {

class ScriptedInput : public InputBackend {
public:
    // Left button down at `position`. A press while already pressed logs an error and is ignored.
    void Press(Vec2 position);
    // Moves the pointer, pressed or not.
    void MoveTo(Vec2 position);
    // Left button up where the pointer is. A release without a press logs an error and is ignored.
    void Release();
    // A press now and its release one Poll() later, so the press shows in one frame and the release
    // in the next. Actions given after a tap are handed over with its release, which keeps them in
    // order.
    void Tap(Vec2 position);

    // A finger id that is already down (or, for a move or an end, not down) logs an error and the
    // action is ignored.
    void TouchDown(int fingerId, Vec2 position);
    void TouchMove(int fingerId, Vec2 position);
    void TouchUp(int fingerId);
    void TouchCancel(int fingerId);

    void Wheel(Vec2 delta);
    void KeyDown(Key key);
    void KeyUp(Key key);

    bool pressed() const { return m_pressed; }
    Vec2 pointerPosition() const { return m_pointer; }
    // Actions not yet handed over, including those that wait behind a tap.
    int pendingCount() const;

    void Poll() override;

private:
    struct Action {
        enum class Kind { Button, Move, Touch, Wheel, Key } kind;
        int id = 0;
        bool down = false;
        TouchAction touchAction = TouchAction::Down;
        Vec2 vector;
        Key key = Key::Escape;
    };
    void Add(const Action& a);
    void EndTouch(int fingerId, TouchAction action);

    // One batch per coming Poll(); new actions join the last one.
    std::vector<std::vector<Action>> m_batches;
    bool m_pressed = false;
    Vec2 m_pointer;
    std::map<int, Vec2> m_fingers;  // fingers down and where they are
};

}  // namespace eng
