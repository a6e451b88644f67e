/*
 * Ties an item's drag events to its floating motion: picking it up stops the bobbing, and the end
 * of the tween home starts it again.
 */
#include "game/stage/floating_item_controller.h"

#include "engine/core/registry.h"
#include "game/stage/floating_animation_controller.h"

namespace game {

void FloatingItemController::OnPickedUp() { StopFloating(gameObject()); }

void FloatingItemController::OnSentHome(eng::TweenHandle home) {
    // The callback is found by name, so this string must match the method registered below.
    // StartMove bobs from the object's current position, so it has to wait until the tween has
    // ended.
    home.SetOnComplete(&gameObject(), "ReachedOnDefault");
}

void FloatingItemController::ReachedOnDefault() { StartFloating(gameObject()); }

void RequireFloatingMotion(eng::Component& c, std::vector<std::string>& problems) {
    // StartFloating and StopFloating silently skip an object without this component, so its
    // absence is reported here.
    if (!c.gameObject().GetComponent<FloatingAnimationController>())
        problems.push_back("a floating piece needs a FloatingAnimationController on its object to bob");
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<FloatingItemController>("FloatingItemController")
        .Base<ItemPiece>()
        .Field("GameManager", &FloatingItemController::GameManager)
        .Method("ReachedOnDefault", &FloatingItemController::ReachedOnDefault)
        .Requires(RequireCompletionBursts)
        .Requires(RequireItemPlace)
        .Requires(RequireFloatingMotion);
    return true;
}();
}  // namespace

}  // namespace game
