#pragma once
// The toilet brush, answering "ToiletBrushCleaner": the automatic instrument that works only
// while held (see automatic_instrument.h). While its head is within 1.7 times the water's size of
// GreenWater, the green water loses 0.2 alpha per second of contact, so an opaque one is gone
// after 5 s in all, over any number of holds; BlueWater keeps exactly the green water's alpha.
// Then it raises its completion event, springs to its parking place and from there out of view.
// Its scrubbing frames run while it is held; dropped, it stops them, shows its own sprite and
// springs back.
//
// Content: GreenWater has its two size markers as child 0 and child 1 and an image; BlueWater an
// image; BrushCleanerDummy is the parking marker; AnimatedSprites the scrubbing frames; the
// brush's child 0 is its head.
#include <memory>

#include "engine/core/event.h"
#include "game/instruments/automatic_instrument.h"

namespace game {

class ToiletBrushCleaner : public AutomaticInstrument {
public:
    // Raised once when the green water is gone.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ToiletBrushCleaner.DelegateObject"};

    inline static constexpr int kFramesPerSprite = 6;
    // Seconds of contact that clear an opaque green water.
    inline static constexpr float kScrubTime = 5.0f;
    // Alpha is lowered frame by frame in floats; the rounding of some hundred subtractions would
    // otherwise keep the water one frame past its 5 s. Far below one frame's step.
    inline static constexpr float kClearMargin = 1e-4f;

    eng::Handle<eng::RectTransform> GreenWater;
    eng::Handle<eng::RectTransform> BlueWater;
    eng::Handle<eng::RectTransform> BrushCleanerDummy;
    Sprites AnimatedSprites;
    eng::Vec3 CleanerDefaultPositionOutCamera{};
    eng::Vec3 CleanerDefaultPositionInCamera{};

    static const AutomaticProfile kProfile;

    // Also records the brush's own sprite.
    void OnStart() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;
    eng::Routine CleanerAnimation();
    // The return after completion has reached the parking place: the brush leaves.
    void CleanerHasReachedToHand();

protected:
    const AutomaticProfile& GetProfile() const override { return kProfile; }
    AutomaticParts Parts() override {
        return {.target = &GreenWater,
                .dummy = &BrushCleanerDummy,
                .outPosition = &CleanerDefaultPositionOutCamera,
                .inPosition = &CleanerDefaultPositionInCamera,
                .defaultSprite = &DefaultSprite,
                .animatedSprites = &AnimatedSprites,
                .animatedSpriteCounter = &AnimatedSpriteCounter};
    }
    void RaiseCompletion() override { DelegateObject.Raise(); }
    // The brush has no timed work: it scrubs while held.
    void Work() override {}

private:
    void Scrub();
    void Complete();
    std::shared_ptr<eng::Sprite> DefaultSprite;
    int AnimatedSpriteCounter = 0;
};

}  // namespace game
