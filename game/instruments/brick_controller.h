#pragma once
// A replacement wall tile, dragged onto its place. A replacement part (ReplacementPart); it plays the small task cue
// when it is set.
#include "engine/core/event.h"
#include "game/instruments/replacement_part.h"

namespace game {

class BrickController : public ReplacementPart {
public:
    // Raised once per tile when it is set.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"BrickController.DelegateObject"};

protected:
    bool PlaysPlacementCue() const override { return true; }
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
