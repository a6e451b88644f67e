#include "engine/input/key.h"

#include <algorithm>
#include <array>

namespace eng {

namespace {
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "Escape", "Back", "Space", "Return", "Tab", "Backspace", "Delete", "Left", "Right", "Up", "Down",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
};
// A name left out of the table would leave a key without a name; an extra one fails to compile.
static_assert(std::ranges::none_of(kNames, [](std::string_view n) { return n.empty(); }));
}  // namespace

std::string_view KeyName(Key key) {
    return IsValidKey(key) ? kNames[static_cast<int>(key)] : std::string_view("?");
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (kNames[i] == name) return static_cast<Key>(i);
    }
    return std::nullopt;
}

}  // namespace eng
