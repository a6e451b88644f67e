/*
 * Turns input events queued between frames into a state that stays fixed for a frame. The Queue
 * methods check each event and append it, BeginFrame applies as many as the frame can show, and
 * the getters read the result. Mouse buttons, keys and touches are tracked separately, and the
 * primary pointer is then derived from the first touch or the left button. All of this lives in
 * one shared State.
 */
#include "engine/input/input.h"

#include <array>
#include <cmath>
#include <string>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/run_reset.h"
#include "engine/core/screen.h"

namespace eng {

namespace {

struct MouseButtonEvent {
    int button;
    bool down;
    Vec2 position;
};
struct MouseMoveEvent {
    Vec2 position;
};
struct TouchEvent {
    int fingerId;
    TouchAction action;
    Vec2 position;
};
struct WheelEvent {
    Vec2 delta;
};
// The key is the one actually pressed; Back is turned into Escape only when the event is applied.
struct KeyEvent {
    Key key;
    bool down;
};
using Event = std::variant<MouseButtonEvent, MouseMoveEvent, TouchEvent, WheelEvent, KeyEvent>;

// A button or key: held now, and which edge (if any) it crossed this frame.
struct Edges {
    // Carries over from frame to frame, while down and up are cleared at the start of each one.
    bool held = false;
    bool down = false;
    bool up = false;
    bool Crossed() const { return down || up; }
};

// A touch stays here from its beginning until the frame after it ended. The fromMouse flag tells
// the mouse's touch, which has finger 0, from a real finger 0.
struct TouchEntry {
    Touch touch;
    Vec2 previous;  // the position at the start of this frame
    bool fromMouse = false;
};

struct State {
    std::vector<Event> queue;
    std::array<Edges, Input::kMouseButtonCount> buttons;
    // Derived at the end of BeginFrame and never changed by an event directly, so buttons[0] still
    // holds the mouse's own left button.
    Edges primary;
    Vec2 mousePosition;
    bool mouseReported = false;  // a mouse event was applied this frame
    Vec2 pointerPosition;
    std::vector<TouchEntry> entries;
    std::vector<Touch> touches;  // what callers see: the entries' touches
    Vec2 wheel;
    // Indexed by the real key, with Escape and Back apart. The keys array below is indexed by
    // logical key, so its Back slot stays unused.
    std::array<bool, kKeyCount> physicalKeys{};
    std::array<Edges, kKeyCount> keys{};
    bool mouseCountsAsTouch = true;
    bool primaryIsFinger = false;
};

State& S() {
    static State s;
    return s;
}

// The comma expression exists for its side effect: initializing this constant registers the reset,
// and nothing reads the value.
[[maybe_unused]] const bool kResetRegistered = (RunReset::Register(&Input::Reset), true);

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool HasEnded(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

std::string Describe(Vec2 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

int LogicalKey(Key key) { return static_cast<int>(key == Key::Back ? Key::Escape : key); }

// Escape is held while either real key is. With both down, letting go of Back leaves it held.
bool LogicalHeld(const State& s, int logical) {
    if (logical == static_cast<int>(Key::Escape)) {
        return s.physicalKeys[static_cast<int>(Key::Escape)] || s.physicalKeys[static_cast<int>(Key::Back)];
    }
    return s.physicalKeys[logical];
}

// May return a touch that ended this frame; Apply needs to see it to hold back a new touch of the
// same finger.
TouchEntry* FindFinger(State& s, int fingerId) {
    for (auto& e : s.entries) {
        if (!e.fromMouse && e.touch.fingerId == fingerId) return &e;
    }
    return nullptr;
}

// Skips a touch that has ended, so mouse movement after the release doesn't shift it.
TouchEntry* FindLiveMouseTouch(State& s) {
    for (auto& e : s.entries) {
        if (e.fromMouse && !HasEnded(e.touch)) return &e;
    }
    return nullptr;
}

void NoteMousePosition(State& s, Vec2 position) {
    s.mousePosition = position;
    s.mouseReported = true;
    if (TouchEntry* t = FindLiveMouseTouch(s)) t->touch.position = position;
}

// Each Apply returns false when the event has to wait for the next frame (see BeginFrame).
bool Apply(State& s, const MouseButtonEvent& e) {
    Edges& b = s.buttons[e.button];
    // No change of state, so there is no edge, but the position still counts as a mouse report.
    if (b.held == e.down) {
        NoteMousePosition(s, e.position);
        return true;
    }
    // Returns before anything is changed, so the same event can be applied afresh next frame.
    if (b.Crossed()) return false;
    NoteMousePosition(s, e.position);
    b.held = e.down;
    (e.down ? b.down : b.up) = true;
    if (e.button == 0) {
        // The setting matters only at the press. A release ends whatever mouse touch is live, even
        // if the setting has changed since.
        if (e.down && s.mouseCountsAsTouch) {
            s.entries.push_back({Touch{0, e.position, {}, TouchPhase::Began}, e.position, true});
        } else if (!e.down) {
            if (TouchEntry* t = FindLiveMouseTouch(s)) t->touch.phase = TouchPhase::Ended;
        }
    }
    return true;
}

bool Apply(State& s, const MouseMoveEvent& e) {
    NoteMousePosition(s, e.position);
    return true;
}

bool Apply(State& s, const TouchEvent& e) {
    TouchEntry* entry = FindFinger(s, e.fingerId);
    const std::string finger = "finger " + std::to_string(e.fingerId);
    if (e.action == TouchAction::Down) {
        if (!entry) {
            s.entries.push_back({Touch{e.fingerId, e.position, {}, TouchPhase::Began}, e.position, false});
            return true;
        }
        // Lifted this frame and put down again: the new touch begins next frame.
        if (HasEnded(entry->touch)) return false;
        LogError("Input: touch down of " + finger + ", which is already down; taken as a move");
        entry->touch.position = e.position;
        return true;
    }
    // Returns true although the event is dropped; false would keep it at the head of the queue and
    // block what follows.
    if (!entry || HasEnded(entry->touch)) {
        LogError("Input: touch " + std::string(e.action == TouchAction::Move ? "move" : "end") + " of " +
                 finger + ", which is not down; ignored");
        return true;
    }
    if (e.action == TouchAction::Move) {
        entry->touch.position = e.position;
        return true;
    }
    // A touch can't begin and end in one frame. If Down, Move and Up arrive together, this frame
    // shows Began at the moved position and the next shows Ended.
    if (entry->touch.phase == TouchPhase::Began) return false;
    entry->touch.position = e.position;
    entry->touch.phase = e.action == TouchAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
    return true;
}

bool Apply(State& s, const WheelEvent& e) {
    // Several wheel events in one frame add up.
    s.wheel += e.delta;
    return true;
}

// Compares the logical key before and after the real key changes. Pressing Back while Escape is
// down changes physicalKeys but gives no second down edge.
bool Apply(State& s, const KeyEvent& e) {
    const int physical = static_cast<int>(e.key);
    if (s.physicalKeys[physical] == e.down) return true;  // a repeat of a held key, or a stray release
    const int logical = LogicalKey(e.key);
    const bool wasHeld = LogicalHeld(s, logical);
    s.physicalKeys[physical] = e.down;
    const bool nowHeld = LogicalHeld(s, logical);
    if (wasHeld == nowHeld) return true;
    Edges& k = s.keys[logical];
    if (k.Crossed()) {
        // Undoes the change made above. Otherwise the event would look like a repeat when retried
        // next frame, and its edge would be lost.
        s.physicalKeys[physical] = !e.down;
        return false;
    }
    k.held = nowHeld;
    (nowHeld ? k.down : k.up) = true;
    return true;
}

void Enqueue(Event e) { S().queue.push_back(std::move(e)); }

// Guards the index into the buttons array; the caller's name is only for the log line.
bool CheckButton(int button, const char* caller) {
    if (button >= 0 && button < Input::kMouseButtonCount) return true;
    LogError(std::string("Input: ") + caller + "(" + std::to_string(button) +
             "): mouse buttons are 0, 1 and 2");
    return false;
}

bool CheckKey(Key key, const char* caller) {
    if (IsValidKey(key)) return true;
    LogError(std::string("Input: ") + caller + " with key value " + std::to_string(static_cast<int>(key)) +
             ", which is not a key");
    return false;
}

}  // namespace

void Input::Reset() { S() = State{}; }

// The order matters: clear the old edges, drop ended touches, apply the queue, then publish the
// touches and the primary pointer.
void Input::BeginFrame() {
    State& s = S();
    for (auto& b : s.buttons) b.down = b.up = false;
    for (auto& k : s.keys) k.down = k.up = false;
    s.wheel = {};
    s.mouseReported = false;

    // Ended touches were listed for one frame and go now, before the queue is applied, so that a
    // finger put down again can start a new touch.
    std::erase_if(s.entries, [](const TouchEntry& e) { return HasEnded(e.touch); });
    for (auto& e : s.entries) {
        // The starting position is saved before events move the touch, since the movement is
        // measured from it below.
        e.previous = e.touch.position;
        e.touch.phase = TouchPhase::Stationary;  // becomes Moved below if the touch moved
        // The canceled touch is listed for this frame and removed by the next BeginFrame.
        if (e.fromMouse && !s.mouseCountsAsTouch) e.touch.phase = TouchPhase::Canceled;
    }

    // The queue is applied in order until an event would make a button, key or finger cross a
    // second edge in this frame (a press and release, or a release and press, between two frames).
    // That event and everything queued after it wait for the next frame. So each edge is seen for
    // exactly one frame: a press and release inside one frame reads as down (and held) in this
    // frame and up in the next, and the order of all events is kept.
    size_t applied = 0;
    // The first event in the queue never has to wait: the edges were just cleared and no finger is
    // in phase Began or ended. So the queue moves on every frame.
    while (applied < s.queue.size() &&
           std::visit([&s](const auto& e) { return Apply(s, e); }, s.queue[applied])) {
        ++applied;
    }
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));

    // Rebuilt in the order of the entries, so the front of both lists is the same touch.
    s.touches.clear();
    for (auto& e : s.entries) {
        Touch& t = e.touch;
        if (t.phase == TouchPhase::Began) {
            t.deltaPosition = {};
        } else {
            t.deltaPosition = t.position - e.previous;
            // Only the net movement counts. From x 10 to 14 gives Moved with a delta of 4; going
            // to 14 and back to 10 stays Stationary.
            if (t.phase == TouchPhase::Stationary && t.position != e.previous) t.phase = TouchPhase::Moved;
        }
        s.touches.push_back(t);
    }

    // When the first touch is the mouse's own, the primary pointer is the mouse itself, which keeps
    // reporting its position after the button (and so the touch) is released.
    s.primaryIsFinger = !s.entries.empty() && !s.entries.front().fromMouse;
    if (s.primaryIsFinger) {
        const Touch& first = s.touches.front();
        // If the first finger lifts while a second stays down, the second becomes primary next
        // frame: held, but without a new down, because its phase is no longer Began.
        s.primary.down = first.phase == TouchPhase::Began;
        s.primary.up = HasEnded(first);
        s.primary.held = !s.primary.up;
        s.pointerPosition = first.position;
    } else {
        s.primary = s.buttons[0];
        // Without a mouse report the position is left alone, so it doesn't jump to an old mouse
        // position when a finger lifts.
        if (s.mouseReported) s.pointerPosition = s.mousePosition;
    }
}

bool Input::GetMouseButtonDown(int button) {
    if (!CheckButton(button, "GetMouseButtonDown")) return false;
    // Button 0 answers for the primary pointer, which may be a finger; the others read the mouse
    // directly.
    return button == 0 ? S().primary.down : S().buttons[button].down;
}

bool Input::GetMouseButton(int button) {
    if (!CheckButton(button, "GetMouseButton")) return false;
    return button == 0 ? S().primary.held : S().buttons[button].held;
}

bool Input::GetMouseButtonUp(int button) {
    if (!CheckButton(button, "GetMouseButtonUp")) return false;
    return button == 0 ? S().primary.up : S().buttons[button].up;
}

Vec3 Input::mousePosition() { return Vec3(S().pointerPosition, 0); }

Vec2 Input::mouseScrollDelta() { return S().wheel; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) {
        LogError("Input: GetTouch(" + std::to_string(index) + ") with " + std::to_string(touchCount()) +
                 " touches listed");
        return Touch{-1, {}, {}, TouchPhase::Canceled};
    }
    return S().touches[index];
}

// The list behind this reference is rebuilt by each BeginFrame, so copy what has to last longer.
const std::vector<Touch>& Input::touches() { return S().touches; }

// The check comes first and stops an invalid key from being used as an index.
bool Input::GetKey(Key key) { return CheckKey(key, "GetKey") && S().keys[LogicalKey(key)].held; }
bool Input::GetKeyDown(Key key) { return CheckKey(key, "GetKeyDown") && S().keys[LogicalKey(key)].down; }
bool Input::GetKeyUp(Key key) { return CheckKey(key, "GetKeyUp") && S().keys[LogicalKey(key)].up; }

// Switching it on while the button is already held adds no touch, because only a press creates
// one.
void Input::SetMouseCountsAsTouch(bool on) { S().mouseCountsAsTouch = on; }
bool Input::mouseCountsAsTouch() { return S().mouseCountsAsTouch; }

bool Input::primaryIsFinger() { return S().primaryIsFinger; }

void Input::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        LogError("Input: screen size " + std::to_string(width) + " x " + std::to_string(height) +
                 " refused; it stays " + std::to_string(screenWidth()) + " x " + std::to_string(screenHeight()));
        return;
    }
    // The size is kept in Screen and not in State, which is why Reset leaves it alone.
    Screen::SetSize(width, height);
}

int Input::screenWidth() { return Screen::width(); }
int Input::screenHeight() { return Screen::height(); }

// With a screen height of 600, a point 100 below the top becomes y 500. The height is the one at
// the time of the call, so convert before the screen size changes.
Vec2 Input::FromTopLeft(Vec2 point) { return {point.x, static_cast<float>(screenHeight()) - point.y}; }

void Input::QueueMouseButton(int button, bool down, Vec2 position) {
    // Checked before queuing because Apply uses the button as an array index without testing it
    // again.
    if (!CheckButton(button, "QueueMouseButton")) return;
    if (!Finite(position)) {
        LogError("Input: mouse button event at " + Describe(position) + " ignored");
        return;
    }
    Enqueue(MouseButtonEvent{button, down, position});
}

void Input::QueueMouseMove(Vec2 position) {
    if (!Finite(position)) {
        LogError("Input: mouse move to " + Describe(position) + " ignored");
        return;
    }
    Enqueue(MouseMoveEvent{position});
}

void Input::QueueTouch(int fingerId, TouchAction action, Vec2 position) {
    const int a = static_cast<int>(action);
    // Relies on Down being the first and Cancel the last value of TouchAction; a new action has to
    // go between them.
    if (a < static_cast<int>(TouchAction::Down) || a > static_cast<int>(TouchAction::Cancel)) {
        LogError("Input: touch event of finger " + std::to_string(fingerId) + " with action value " +
                 std::to_string(a) + " ignored");
        return;
    }
    if (fingerId < 0) {
        LogError("Input: touch event of finger " + std::to_string(fingerId) + " ignored; fingers are 0 or more");
        return;
    }
    if (!Finite(position)) {
        LogError("Input: touch event of finger " + std::to_string(fingerId) + " at " + Describe(position) +
                 " ignored");
        return;
    }
    Enqueue(TouchEvent{fingerId, action, position});
}

void Input::QueueWheel(Vec2 delta) {
    // One infinite or NaN delta would spoil the sum for the whole frame.
    if (!Finite(delta)) {
        LogError("Input: wheel movement " + Describe(delta) + " ignored");
        return;
    }
    Enqueue(WheelEvent{delta});
}

void Input::QueueKey(Key key, bool down) {
    // Apply indexes physicalKeys with this value, so an invalid key must not get into the queue.
    if (!CheckKey(key, "QueueKey")) return;
    Enqueue(KeyEvent{key, down});
}

int Input::queuedEventCount() { return static_cast<int>(S().queue.size()); }

}  // namespace eng
