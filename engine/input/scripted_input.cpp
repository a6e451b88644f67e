/*
 * Records scripted pointer, touch, wheel and key calls as actions and replays them into Input, one
 * batch per Poll(). Calls are checked against the pressed flag and the finger map when they are
 * made, not when they are handed over, so this state can run ahead of what Input has been told. A
 * rejected call logs and changes neither state nor batches. Tap opens a further batch; the other
 * calls append to the last one through Add.
 */
#include "engine/input/scripted_input.h"

#include <string>

#include "engine/core/log.h"

namespace eng {

void ScriptedInput::Press(Vec2 position) {
    if (m_pressed) {
        LogError("ScriptedInput: Press while the pointer is already pressed; ignored");
        return;
    }
    m_pressed = true;
    m_pointer = position;
    Add({Action::Kind::Button, 0, true, {}, position, {}});
}

void ScriptedInput::MoveTo(Vec2 position) {
    m_pointer = position;
    Add({Action::Kind::Move, 0, false, {}, position, {}});
}

void ScriptedInput::Release() {
    if (!m_pressed) {
        LogError("ScriptedInput: Release without a press; ignored");
        return;
    }
    m_pressed = false;
    // The up event takes the pointer's latest place: Press at {10, 10}, then MoveTo {50, 10},
    // releases at {50, 10}.
    Add({Action::Kind::Button, 0, false, {}, m_pointer, {}});
}

void ScriptedInput::Tap(Vec2 position) {
    if (m_pressed) {
        LogError("ScriptedInput: Tap while the pointer is already pressed; ignored");
        return;
    }
    m_pointer = position;
    Add({Action::Kind::Button, 0, true, {}, position, {}});
    // The new batch holds the release back by one Poll(). m_pressed stays false throughout, so
    // taps can follow each other directly: two taps give the batches [down], [up, down], [up],
    // which take three polls.
    m_batches.push_back({{Action::Kind::Button, 0, false, {}, position, {}}});
}

void ScriptedInput::TouchDown(int fingerId, Vec2 position) {
    if (m_fingers.contains(fingerId)) {
        LogError("ScriptedInput: TouchDown of finger " + std::to_string(fingerId) + ", which is already down; ignored");
        return;
    }
    m_fingers[fingerId] = position;
    Add({Action::Kind::Touch, fingerId, false, TouchAction::Down, position, {}});
}

void ScriptedInput::TouchMove(int fingerId, Vec2 position) {
    auto it = m_fingers.find(fingerId);
    if (it == m_fingers.end()) {
        LogError("ScriptedInput: TouchMove of finger " + std::to_string(fingerId) + ", which is not down; ignored");
        return;
    }
    it->second = position;
    Add({Action::Kind::Touch, fingerId, false, TouchAction::Move, position, {}});
}

void ScriptedInput::TouchUp(int fingerId) { EndTouch(fingerId, TouchAction::Up); }
void ScriptedInput::TouchCancel(int fingerId) { EndTouch(fingerId, TouchAction::Cancel); }

void ScriptedInput::EndTouch(int fingerId, TouchAction action) {
    auto it = m_fingers.find(fingerId);
    if (it == m_fingers.end()) {
        LogError("ScriptedInput: end of finger " + std::to_string(fingerId) + ", which is not down; ignored");
        return;
    }
    // Queued before the erase, which would invalidate the iterator that supplies the finger's last
    // position.
    Add({Action::Kind::Touch, fingerId, false, action, it->second, {}});
    m_fingers.erase(it);
}

void ScriptedInput::Wheel(Vec2 delta) { Add({Action::Kind::Wheel, 0, false, {}, delta, {}}); }
void ScriptedInput::KeyDown(Key key) { Add({Action::Kind::Key, 0, true, {}, {}, key}); }
void ScriptedInput::KeyUp(Key key) { Add({Action::Kind::Key, 0, false, {}, {}, key}); }

void ScriptedInput::Add(const Action& a) {
    // Poll() removes the batches it has handed over, so there may be none left, and back() needs
    // one.
    if (m_batches.empty()) m_batches.emplace_back();
    m_batches.back().push_back(a);
}

int ScriptedInput::pendingCount() const {
    size_t n = 0;
    for (const auto& b : m_batches) n += b.size();
    return static_cast<int>(n);
}

void ScriptedInput::Poll() {
    if (m_batches.empty()) return;
    for (const Action& a : m_batches.front()) {
        switch (a.kind) {
            case Action::Kind::Button: Input::QueueMouseButton(a.id, a.down, a.vector); break;
            case Action::Kind::Move: Input::QueueMouseMove(a.vector); break;
            case Action::Kind::Touch: Input::QueueTouch(a.id, a.touchAction, a.vector); break;
            case Action::Kind::Wheel: Input::QueueWheel(a.vector); break;
            case Action::Kind::Key: Input::QueueKey(a.key, a.down); break;
        }
    }
    // Dropping the front moves the next batch up for the following Poll().
    m_batches.erase(m_batches.begin());
}

}  // namespace eng
