#pragma once
// A piece of waste floating on the flood water, dragged into the dust bin: a piece of waste
// (WasteController) that answers no hint, sends the bin to DustBinTargetDummy while it is held,
// falls in without the bin cue and shrinks away over 0.3 s, stops bobbing when it is picked up and
// bobs again once it is back where it floated at the start.
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "game/stage/sorting_piece.h"

namespace game {

class FloatingWasteController : public WastePiece {
public:
    // Raised once per piece when it falls into the bin.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"FloatingWasteController.DelegateObject"};

    // The stage's GameManager object; kept for the content, nothing reads it.
    eng::Handle<eng::GameObject> GameManager;

    // The tween home has ended: bobbing starts again from there.
    void ReachedOnDefault();

protected:
    eng::Vec3 BinPlaceWhileHeld() const override;
    void OnPickedUp() override;
    void OnThrown() override {}
    float ShrinkTime() const override { return 0.3f; }
    void OnSentHome(eng::TweenHandle home) override;
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
