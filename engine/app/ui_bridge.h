#pragma once
// What the automation needs from the UI layer: buttons and toggles by their bound handlers, and
// where a UI element shows on the screen.
#include <optional>
#include <string>

#include "engine/core/game_object.h"

namespace eng {

// The k-th button or toggle (scene order, existing ones) with a binding to `method` (and that argument).
GameObject* FindBoundSelectable(const std::string& method, const std::optional<std::string>& arg, int k);
// The screen point of an object under a canvas; nullopt for objects outside any canvas.
std::optional<Vec2> UiScreenPoint(GameObject* go);

}  // namespace eng
