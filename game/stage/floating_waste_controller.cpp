/*
 * Ties a waste piece's drag events to its floating motion and chooses where the bin goes while the
 * piece is held.
 */
#include "game/stage/floating_waste_controller.h"

#include "engine/core/registry.h"
#include "game/stage/floating_animation_controller.h"
#include "game/stage/floating_item_controller.h"

namespace game {

eng::Vec3 FloatingWasteController::BinPlaceWhileHeld() const {
    // Without its marker the bin stays at its rest place.
    if (DustBinTargetDummy) return DustBinTargetDummy->position();
    // With neither marker nor bin the result is the zero vector, so the caller gets a value in
    // every case.
    return DustBin ? DustBin->position() : eng::Vec3{};
}

void FloatingWasteController::OnPickedUp() { StopFloating(gameObject()); }

void FloatingWasteController::OnSentHome(eng::TweenHandle home) {
    // The name must match the method registered below; bobbing restarts only once the tween has
    // ended, since it starts from the position the piece has then.
    home.SetOnComplete(&gameObject(), "ReachedOnDefault");
}

void FloatingWasteController::ReachedOnDefault() { StartFloating(gameObject()); }

namespace {
const bool registered = [] {
    eng::Registry::Declare<FloatingWasteController>("FloatingWasteController")
        .Base<WastePiece>()
        .Field("GameManager", &FloatingWasteController::GameManager)
        .Method("ReachedOnDefault", &FloatingWasteController::ReachedOnDefault)
        .Requires(RequireDustBin)
        .Requires(RequireTrashName)
        .Requires(RequireFloatingMotion)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            // The cast holds because this check is registered for FloatingWasteController itself.
            // BinPlaceWhileHeld copes without the marker, so only this message tells of it.
            if (!static_cast<FloatingWasteController&>(c).DustBinTargetDummy)
                problems.push_back("DustBinTargetDummy is missing, so the bin does not come out while a piece is held");
        });
    return true;
}();
}  // namespace

}  // namespace game
