#pragma once
// A mirror piece, dragged onto its place. A replacement part (ReplacementPart); it plays the small task cue when it is
// set.
#include "engine/core/event.h"
#include "game/instruments/replacement_part.h"

namespace game {

class MirrosController : public ReplacementPart {
public:
    // Raised once per piece when it is set.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"MirrosController.DelegateObject"};

protected:
    bool PlaysPlacementCue() const override { return true; }
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
