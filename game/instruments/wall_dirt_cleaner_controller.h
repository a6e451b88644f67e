#pragma once
// The wall-dirt cleaner, answering "WallDirtCleaner": a wipe cleaner (WipeCleaner) held at the
// finger, that reaches wall dirt within 0.4 times its size, wipes only the first spot in range,
// keeping its colour while the alpha drops at 1.0 per second, and blinks its hint copies grey. It
// uses the dirt cleaner's sound.
#include <vector>

#include "engine/core/event.h"
#include "game/instruments/wipe_cleaner.h"

namespace game {

class WallDirtCleanerController : public WipeCleaner {
public:
    // Raised when the last wall dirt is wiped away.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WallDirtCleanerController.DelegateObject"};

    // The wall dirt still to clean, in order; each has its two size markers as child 0 and child 1.
    std::vector<eng::Handle<eng::RectTransform>> WallDirts;
    // The hint copies, one per spot in the same order, made before the first frame.
    std::vector<eng::Handle<eng::GameObject>> tempWallDirts;
    // The running hint blink, or none.
    eng::RoutineHandle HintCoroutine;

    static const WipeProfile kProfile;

protected:
    const WipeProfile& GetProfile() const override { return kProfile; }
    WipeParts Parts() override {
        return {.spots = &WallDirts, .copies = &tempWallDirts, .hintCoroutine = &HintCoroutine};
    }
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
