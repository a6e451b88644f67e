#include "game/stage/floating_animation_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace game {

void FloatingAnimationController::OnStart() { CallLater("StartMove", eng::Random::Range(0.0f, kLatestStart)); }

void FloatingAnimationController::StartMove() {
    // One bob at a time: a second start would drive the position with two tweens at once.
    m_bob.Cancel();
    const eng::Vec3 at = transform().position();
    m_bob = eng::Tweens::Move(&gameObject(), {at.x, at.y + kRise, 0}, kBobTime)
                .SetEase(eng::Ease::Linear)
                .SetLoop(eng::LoopType::PingPong);
}

void FloatingAnimationController::StopMove() {
    eng::Tweens::Cancel(&gameObject());
    // A piece picked up before its first bob began must not start bobbing in the player's hand.
    CancelCall("StartMove");
}

void StopFloating(eng::GameObject& piece) {
    if (auto* motion = piece.GetComponent<FloatingAnimationController>()) motion->StopMove();
}

void StartFloating(eng::GameObject& piece) {
    if (auto* motion = piece.GetComponent<FloatingAnimationController>()) motion->StartMove();
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<FloatingAnimationController>("FloatingAnimationController")
        .Method("StartMove", &FloatingAnimationController::StartMove)
        .Method("StopMove", &FloatingAnimationController::StopMove);
    return true;
}();
}  // namespace

}  // namespace game
