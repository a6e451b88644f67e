/*
 * Starts an overlay panel's growth and plays its click; either does nothing when its object is
 * missing.
 */
#include "game/shell/overlay_panel.h"

#include "engine/tween/tween.h"
#include "game/shell/sound_controller.h"

namespace game {

void PopInPanel(eng::GameObject* panel) {
    if (!panel) return;
    constexpr float kFrom = 0.85f, kTime = 0.25f;
    // Set first, since the tween is given only its end value and length.
    panel->transform().SetLocalScale({kFrom, kFrom, 1});
    eng::Tweens::Scale(panel, {1, 1, 1}, kTime).SetEase(eng::Ease::EaseOutBack);
}

void PlayOverlayClick() {
    if (SoundController* sound = SoundController::Live()) sound->PlayClickSound();
}

}  // namespace game
