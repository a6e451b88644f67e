#pragma once
// An item lying about, dragged back to its place. It snaps into place while it is still being
// dragged, as soon as it comes within 0.8 times its place's marker distance: the cue, a completion
// burst at the place, the ghost shown in opaque white, and the dragged item switched off. Released
// short of its place it springs home and the ghost hides again. It answers the hint
// "ItemsAndTrashAndCloth" with the hint pulse, from then on whenever it lies released.
#include <string>

#include "engine/core/event.h"
#include "game/stage/sorting_piece.h"

namespace game {

class ItemController : public ItemPiece {
public:
    // Raised once per item when it is back in its place.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ItemController.DelegateObject"};

    // True once a hint was asked for this item; never reset.
    bool HintIsClicked = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnHintClick(std::string HintType);

protected:
    void OnPickedUp() override;
    void OnSentHome(eng::TweenHandle home) override;
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
