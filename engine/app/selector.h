#pragma once
// Selectors name one object of the running scenes, for scripts and dumps:
//   @A/B/C          a path from a scene root (active scene, then objects kept across loads); a
//                   segment that names no child but is a number picks that child by index
//   TypeName        the object of the first existing component of that type (or a type derived
//                   from it) in scene order; TypeName#2 the third, counting every existing
//                   component of that type, active or not, so the numbers stay put
//   !Method         the first button or toggle whose bound handler is a method of that name;
//                   !Method=ARG one bound with that argument; !Method#2 the third
// followed by any number of
//   .Field          an object or component reference field of the current component (or of the
//                   first component of the current object that has such a field)
//   .Field[i]       element i of a list or array field
//   /k              child k
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace eng {

struct SelectorResult {
    GameObject* object = nullptr;
    std::string error;  // why nothing was found
};

SelectorResult ResolveSelector(const std::string& selector);
// The object's world position seen through the camera that draws it (its canvas's, or the main camera).
std::optional<Vec2> ScreenPointOf(GameObject* go);

}  // namespace eng
