/*
 * Animates the bowl water by running one of two sprite loops on the same image. OnStart starts the
 * green loop, and ChangeWater replaces it with the blue one. Both loops are given the same
 * AnimatedSpriteCounter, so the position reached in one list carries over to the other.
 */
#include "game/instruments/flush_animation_controller.h"

#include "engine/core/registry.h"
#include "engine/ui/image.h"

namespace game {

void FlushAnimationController::OnStart() { StartRoutine(GreenWaterAnimatedAnimation()); }

void FlushAnimationController::ChangeWater() {
    // The green loop has to stop first, or both loops would set sprites on the same image. A
    // second call restarts the blue loop in the same way.
    StopAllRoutines();
    StartRoutine(BlueWaterAnimatedAnimation());
}

eng::Routine FlushAnimationController::GreenWaterAnimatedAnimation() {
    // Not a coroutine itself: it hands back the routine that SpriteLoop makes, which the caller
    // must start.
    return SpriteLoop(gameObject(), GreenAnimatedSprites, AnimatedSpriteCounter, kFramesPerSprite);
}

eng::Routine FlushAnimationController::BlueWaterAnimatedAnimation() {
    return SpriteLoop(gameObject(), BlueAnimatedSprites, AnimatedSpriteCounter, kFramesPerSprite);
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<FlushAnimationController>("FlushAnimationController")
        .Field("GreenAnimatedSprites", &FlushAnimationController::GreenAnimatedSprites)
        .Field("BlueAnimatedSprites", &FlushAnimationController::BlueAnimatedSprites)
        .Method("ChangeWater", &FlushAnimationController::ChangeWater)
        .Method("GreenWaterAnimatedAnimation", &FlushAnimationController::GreenWaterAnimatedAnimation)
        .Method("BlueWaterAnimatedAnimation", &FlushAnimationController::BlueWaterAnimatedAnimation)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& w = static_cast<FlushAnimationController&>(c);
            if (w.GreenAnimatedSprites.empty()) problems.push_back("GreenAnimatedSprites is empty, so the dirty water does not move");
            if (w.BlueAnimatedSprites.empty()) problems.push_back("BlueAnimatedSprites is empty, so the flushed water does not move");
            if (!w.gameObject().GetComponent<eng::Image>()) problems.push_back("the bowl water needs an image");
        });
    return true;
}();
}  // namespace

}  // namespace game
