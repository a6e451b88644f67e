#pragma once
// The toilet-cleaner bottle, answering "ToiletCleaner": an automatic instrument (see
// automatic_instrument.h) that starts once its nozzle is within 2 times the bowl's size of Waste.
// Then by itself it flies to Target (0.5 s, ease-out-expo) and tips over to -90 degrees; the
// liquid (HarpicSprite) fades in from 0.5 to 1.0 s, the pouring frames run from 0.5 s, and 1.51 s
// after the nozzle reached the bowl it raises its completion event and leaves through its parking
// place. Dropped before, it shows its own sprite and springs back to its parking place.
//
// Content: Waste (the dirty bowl) has its two size markers as child 0 and child 1; CleanerDummy
// is the parking marker; Target the pouring place; AnimatedSprites the pouring frames;
// HarpicSprite the liquid's image, set transparent in the scene; the bottle's child 0 is its
// nozzle.
#include <memory>

#include "engine/core/event.h"
#include "engine/ui/image.h"
#include "game/instruments/automatic_instrument.h"

namespace game {

class ToiletCleaner : public AutomaticInstrument {
public:
    // Raised once when the pouring is complete.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ToiletCleaner.DelegateObject"};

    inline static constexpr int kFramesPerSprite = 6;
    inline static constexpr float kLiquidDelay = 0.5f;
    inline static constexpr float kLiquidTime = 0.5f;
    // From the start of the pouring frames to the bottle turning back upright.
    inline static constexpr float kPourTime = 0.51f;

    eng::Handle<eng::RectTransform> Waste;
    eng::Handle<eng::RectTransform> CleanerDummy;
    eng::Handle<eng::RectTransform> Target;
    Sprites AnimatedSprites;
    eng::Handle<eng::Image> HarpicSprite;
    eng::Vec3 CleanerDefaultPositionOutCamera{};
    eng::Vec3 CleanerDefaultPositionInCamera{};

    static const AutomaticProfile kProfile;

    // Also records the bottle's own sprite.
    void OnStart() override;
    eng::Routine ThrowingLiquid();
    eng::Routine CleanerAnimation();
    // The liquid's colour: white with alpha a.
    void UPDATE_VALUE(float a);

protected:
    const AutomaticProfile& GetProfile() const override { return kProfile; }
    AutomaticParts Parts() override {
        return {.target = &Waste,
                .dummy = &CleanerDummy,
                .outPosition = &CleanerDefaultPositionOutCamera,
                .inPosition = &CleanerDefaultPositionInCamera,
                .defaultSprite = &DefaultSprite,
                .animatedSprites = &AnimatedSprites,
                .animatedSpriteCounter = &AnimatedSpriteCounter};
    }
    void RaiseCompletion() override { DelegateObject.Raise(); }
    void Work() override { StartRoutine(ThrowingLiquid()); }

private:
    std::shared_ptr<eng::Sprite> DefaultSprite;
    int AnimatedSpriteCounter = 0;
};

}  // namespace game
