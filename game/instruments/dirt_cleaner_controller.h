#pragma once
// The dirt cleaner, answering "DirtCleaner": a wipe cleaner (WipeCleaner) held one world unit
// below the finger, that reaches a spot within 0.4 times its size and fades every spot in range
// together (to black, at 0.5 alpha per second), plays each spot's own effect while it wipes it,
// runs its scrubbing animator and blinks its hint copies white.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "game/instruments/wipe_cleaner.h"

namespace game {

class DirtCleanerController : public WipeCleaner {
public:
    // Raised when the last dirt spot is wiped away.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"DirtCleanerController.DelegateObject"};

    // The dirt spots still to clean, in order; each has its two size markers as child 0 and child 1.
    std::vector<eng::Handle<eng::RectTransform>> Dirts;
    // One effect per spot, in the order of Dirts, played while that spot is wiped.
    std::vector<eng::Handle<eng::ParticleSystem>> DirtParticles;
    // The hint copies, one per spot in the same order, made before the first frame.
    std::vector<eng::Handle<eng::GameObject>> tempDirts;
    // The running hint blink, or none.
    eng::RoutineHandle HintCoroutine;
    // The cleaner's own sprite as the scene starts.
    std::shared_ptr<eng::Sprite> DefaultSprite;

    static const WipeProfile kProfile;

protected:
    const WipeProfile& GetProfile() const override { return kProfile; }
    WipeParts Parts() override {
        return {.spots = &Dirts,
                .copies = &tempDirts,
                .effects = &DirtParticles,
                .defaultSprite = &DefaultSprite,
                .hintCoroutine = &HintCoroutine};
    }
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
