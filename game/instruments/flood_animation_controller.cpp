/*
 * Drives the flood water's image from a single routine started with the scene, and declares the
 * class to the registry together with its content checks.
 */
#include "game/instruments/flood_animation_controller.h"

#include "engine/core/registry.h"
#include "engine/ui/image.h"

namespace game {

void FloodAnimationController::OnStart() { StartRoutine(Ripple()); }

eng::Routine FloodAnimationController::Ripple() {
    const size_t n = AnimatedSprites.size();
    if (n == 0) co_return;
    ShowSprite(&gameObject(), AnimatedSprites[0]);
    if (n == 1) co_return;
    // The step wraps to 1, not 0: with three sprites the order is 0, 1, 2, 1, 2. With two, i stays
    // 1 and the same sprite is set again every 0.25 s.
    for (size_t i = 1;; i = i + 1 < n ? i + 1 : 1) {
        co_await eng::Seconds(kFrameTime);
        ShowSprite(&gameObject(), AnimatedSprites[i]);
    }
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<FloodAnimationController>("FloodAnimationController")
        .Field("AnimatedSprites", &FloodAnimationController::AnimatedSprites)
        .Method("Ripple", &FloodAnimationController::Ripple)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& f = static_cast<FloodAnimationController&>(c);
            if (f.AnimatedSprites.empty()) problems.push_back("AnimatedSprites is empty, so the water shows nothing");
            if (!f.gameObject().GetComponent<eng::Image>()) problems.push_back("the flood water needs an image");
        });
    return true;
}();
}  // namespace

}  // namespace game
