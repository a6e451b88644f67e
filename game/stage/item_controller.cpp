/*
 * Adds hints to the dragging and snapping done by ItemPiece. While enabled the item listens to
 * GameManager::Hint; a matching hint sets a flag, starts the pulse and shows the place. Pickup
 * stops the pulse, and a release short of the place restarts it if the flag is set.
 */
#include "game/stage/item_controller.h"

#include "engine/core/registry.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_pulse.h"

namespace game {

namespace {
constexpr std::string_view kSortingHint = "ItemsAndTrashAndCloth";
}  // namespace

void ItemController::OnEnable() { GameManager::Hint.Add(this, &ItemController::OnHintClick); }

void ItemController::OnDisable() { GameManager::Hint.Remove(this, &ItemController::OnHintClick); }

void ItemController::OnHintClick(std::string HintType) {
    if (HintType != kSortingHint || OperationDone) return;
    HintIsClicked = true;
    StartHintPulse(&gameObject());
    PointAtPlace();
}

void ItemController::OnPickedUp() {
    // True during a capture from the input handler, which stores the reference first.
    if (IsHeld()) StopHintPulse(&gameObject());
}

void ItemController::OnSentHome(eng::TweenHandle) {
    if (HintIsClicked) StartHintPulse(&gameObject());
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<ItemController>("ItemController")
        .Base<ItemPiece>()
        .Method("OnHintClick", &ItemController::OnHintClick)
        .Requires(RequireCompletionBursts)
        .Requires(RequireItemPlace);
    return true;
}();
}  // namespace

}  // namespace game
