#pragma once
// The camera that turns the pointer into a tool's position (stage root child 3). It draws nothing
// itself (its camera component is off in the content); it keeps the main camera's place, turn and
// lens every frame, so a dragged tool sits under the finger in the view the player sees, wherever
// the main camera has travelled.
#include "engine/core/component.h"

namespace game {

class ToolCamera : public eng::Component {
public:
    void OnLateUpdate() override;
};

}  // namespace game
