#pragma once
// A bathtub part, dragged onto its place. A replacement part (ReplacementPart); it is set without a cue of its own.
#include "engine/core/event.h"
#include "game/instruments/replacement_part.h"

namespace game {

class TubPartController : public ReplacementPart {
public:
    // Raised once per part when it is set.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"TubPartController.DelegateObject"};

protected:
    bool PlaysPlacementCue() const override { return false; }
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
