#pragma once
// Keyboard keys the runtime knows, independent of any window system. Back is the Android back key;
// the input model treats it as Escape.
#include <optional>
#include <string_view>

namespace eng {

enum class Key {
    Escape,
    Back,
    Space,
    Return,
    Tab,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
};

// Digit9 must stay the last key: tables of all keys are sized from it.
constexpr int kKeyCount = static_cast<int>(Key::Digit9) + 1;

constexpr bool IsValidKey(Key key) {
    return static_cast<int>(key) >= 0 && static_cast<int>(key) < kKeyCount;
}

// The key's name as scripts and diagnostics write it ("Escape", "F11", "A", "Digit0").
// An invalid key gives "?".
std::string_view KeyName(Key key);
// The key of a name, matched exactly; empty for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace eng
