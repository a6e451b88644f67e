#pragma once
// The cobweb brush, answering "WebCleaner": a wipe cleaner (WipeCleaner) held at the finger, that
// reaches a cobweb within 0.8 times its size, wipes only the first cobweb in range, restarts its
// sound in every frame of a wipe, shows AnimatedSprites while it wipes (the next one every sixth
// frame) and blinks its hint copies black. Its completion plays no task cue of its own.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "game/instruments/wipe_cleaner.h"

namespace game {

class WebCleanerController : public WipeCleaner {
public:
    // Raised when the last cobweb is wiped away.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WebCleanerController.DelegateObject"};

    // The cobwebs still to clean, in order; each has its two size markers as child 0 and child 1.
    std::vector<eng::Handle<eng::RectTransform>> CobWebs;
    // The hint copies, one per cobweb in the same order, made before the first frame.
    std::vector<eng::Handle<eng::GameObject>> tempCobwebs;
    // The running hint blink, or none.
    eng::RoutineHandle HintCoroutine;
    // The brush's own sprite as the scene starts.
    std::shared_ptr<eng::Sprite> DefaultSprite;
    // The scrubbing pictures; must not be empty.
    std::vector<std::shared_ptr<eng::Sprite>> AnimatedSprites;
    // Counts the scrubbing pictures shown; never reset.
    int AnimatedSpriteCounter = 0;

    static const WipeProfile kProfile;

protected:
    const WipeProfile& GetProfile() const override { return kProfile; }
    WipeParts Parts() override {
        return {.spots = &CobWebs,
                .copies = &tempCobwebs,
                .defaultSprite = &DefaultSprite,
                .hintCoroutine = &HintCoroutine,
                .animatedSprites = &AnimatedSprites,
                .animatedSpriteCounter = &AnimatedSpriteCounter};
    }
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

}  // namespace game
