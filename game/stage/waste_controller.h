#pragma once
// A piece of waste, dragged into the dust bin. While it is held the bin slides out to a place near
// the lower left corner of the screen: the world point of the screen point (width / 50, height /
// 20) in whole pixels, (38, 54) on a 1920 x 1080 screen. Brought within 0.8 times the opening's
// marker distance it is thrown in at once (the bin cue, then it rises above the opening, drops in
// and shrinks away), and 0.9 s later the bin goes back unless another piece of waste is held by
// then. Released short of the bin it springs home and the bin goes back. It answers the hint
// "ItemsAndTrashAndCloth" like an item.
#include <string>

#include "engine/core/event.h"
#include "game/stage/sorting_piece.h"

namespace game {

class WasteController : public WastePiece {
public:
    // Raised once per piece when it falls into the bin.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WasteController.DelegateObject"};

    // True once a hint was asked for this piece; never reset.
    bool HintIsClicked = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnHintClick(std::string HintType);

    // The bin's place while a piece is held, from the screen size and the main camera.
    static eng::Vec3 BinPlaceOnScreen(eng::Vec3 fallback);

protected:
    eng::Vec3 BinPlaceWhileHeld() const override;
    void OnPickedUp() override;
    void OnThrown() override;
    float ShrinkTime() const override { return 0.15f; }
    void OnSentHome(eng::TweenHandle home) override;
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
