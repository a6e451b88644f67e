#pragma once
// The stage's hint button: shown only while the task in progress offers a hint. Its click is bound
// in the content to GameManager.OnHintClick.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/stage/game_manager.h"

namespace game {

class HintButtonController : public eng::Component {
public:
    // Source of the hint name.
    eng::Handle<GameManager> GM;

    // Switches the button's own image on while GM's hint name is not "", off while it is; with
    // its image off the button can be neither seen nor pressed.
    void OnUpdate() override;
};

}  // namespace game
