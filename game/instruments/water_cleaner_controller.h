#pragma once
// The mop that wipes the puddles, answering "WaterCleaner": a wipe cleaner (WipeCleaner) held one
// world unit below the finger, that reaches a puddle within 0.4 times its size and wipes only the
// first puddle in range, fading the puddle's water image (its child 2). It makes no hint copies:
// its hint makes every remaining puddle pulse.
#include <vector>

#include "engine/core/event.h"
#include "game/instruments/wipe_cleaner.h"

namespace game {

class WaterCleanerController : public WipeCleaner {
public:
    // Raised when the last puddle is wiped away.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WaterCleanerController.DelegateObject"};

    // The puddles still to wipe, in order: child 0 and child 1 are the size markers, child 2 the
    // water image that fades.
    std::vector<eng::Handle<eng::RectTransform>> Waters;

    static const WipeProfile kProfile;

protected:
    const WipeProfile& GetProfile() const override { return kProfile; }
    WipeParts Parts() override { return {.spots = &Waters}; }
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
