/*
 * Polls the manager's hint name on each update, so a changed hint needs no event to reach the
 * button.
 */
#include "game/stage/hint_button_controller.h"

#include "engine/core/registry.h"
#include "engine/ui/image.h"

namespace game {

void HintButtonController::OnUpdate() {
    GameManager* gm = GM.Get();
    eng::Image* image = gameObject().GetComponent<eng::Image>();
    // With either one missing, the image keeps its last state.
    if (!gm || !image) return;
    image->SetEnabled(!gm->CurrentlyActiveToolName.empty());
}

namespace {
// The constant exists for its initializer, which declares the class during static initialization.
const bool registered = [] {
    eng::Registry::Declare<HintButtonController>("HintButtonController").Field("GM", &HintButtonController::GM);
    return true;
}();
}  // namespace

}  // namespace game
