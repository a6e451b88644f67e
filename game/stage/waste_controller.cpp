/*
 * Supplies what WastePiece leaves open for waste lying about: the bin's place while held, the bin
 * sound, the shrink time and the hint pulse. The base calls these hooks at start, pickup, throw
 * and release. A hint sets a flag that makes each later release short of the bin restart the
 * pulse.
 */
#include "game/stage/waste_controller.h"

#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "game/shell/sound_controller.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_pulse.h"

namespace game {

namespace {
constexpr std::string_view kSortingHint = "ItemsAndTrashAndCloth";
}  // namespace

void WasteController::OnEnable() { GameManager::Hint.Add(this, &WasteController::OnHintClick); }

void WasteController::OnDisable() { GameManager::Hint.Remove(this, &WasteController::OnHintClick); }

void WasteController::OnHintClick(std::string HintType) {
    if (HintType != kSortingHint || OperationDone) return;
    HintIsClicked = true;
    StartHintPulse(&gameObject());
    PointAtBin();
}

eng::Vec3 WasteController::BinPlaceOnScreen(eng::Vec3 fallback) {
    // Both divisions are on whole pixels.
    const int x = eng::Screen::width() / 50;
    // The remainder is dropped: a 1366 x 768 screen gives (27, 38).
    const int y = eng::Screen::height() / 20;
    return ScreenWorldPoint({static_cast<float>(x), static_cast<float>(y)}).value_or(fallback);
}

// WastePiece::OnStart stores this result once, before it records DustBinDefaultPosition, so the
// fallback reads the bin's own position.
eng::Vec3 WasteController::BinPlaceWhileHeld() const {
    // Without a camera the bin stays at its rest place.
    return BinPlaceOnScreen(DustBin ? DustBin->position() : eng::Vec3{});
}

void WasteController::OnPickedUp() {
    if (IsHeld()) StopHintPulse(&gameObject());
}

void WasteController::OnThrown() {
    if (SoundController* sound = SoundController::Live()) sound->PlayDustBinSound();
}

void WasteController::OnSentHome(eng::TweenHandle) {
    if (HintIsClicked) StartHintPulse(&gameObject());
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<WasteController>("WasteController")
        .Base<WastePiece>()
        .Method("OnHintClick", &WasteController::OnHintClick)
        .Requires(RequireDustBin)
        .Requires(RequireTrashName);
    return true;
}();
}  // namespace

}  // namespace game
