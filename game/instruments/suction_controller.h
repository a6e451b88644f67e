#pragma once
// The suction pipe that drains the flood, answering "SuctionPipe": an automatic instrument (see
// automatic_instrument.h) that starts once its nozzle is within 2 times the water's size of
// WaterCenter. Then by itself it flies to Target (0.5 s, linear) and leans to -45 degrees; from
// 0.5 s to 3.5 s the water's height goes from 441.4 to 321 canvas units and its alpha from 1 to 0
// (ease-out-expo) while the pipe's frames change every 0.1 s; at 3.5 s it shows its own sprite
// again, leaves (0.5 s) and raises its completion event. No hand, indication, hint or arrival cue.
//
// Content: WaterCenter is the flood water's image, its pivot at its bottom edge (pivot y 0) so
// that the water sinks from its surface, with its two size markers as child 0 and child 1;
// Target is the sucking place; SuctionPipeDummy the parking marker; AnimatedSprites the sucking
// frames; DefaultSprite the pipe's own picture; the pipe's child 0 is its nozzle.
#include <memory>

#include "engine/core/event.h"
#include "game/instruments/automatic_instrument.h"

namespace game {

class SuctionController : public AutomaticInstrument {
public:
    // Raised when the flood water is gone.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"SuctionController.DelegateObject"};

    inline static constexpr float kFloodHeight = 441.4f;
    inline static constexpr float kDrainedHeight = 321.0f;
    inline static constexpr float kDrainTime = 3.0f;
    inline static constexpr float kFrameTime = 0.1f;

    eng::Handle<eng::RectTransform> WaterCenter;
    eng::Handle<eng::RectTransform> Target;
    eng::Handle<eng::RectTransform> SuctionPipeDummy;
    Sprites AnimatedSprites;
    std::shared_ptr<eng::Sprite> DefaultSprite;
    eng::Vec3 SuctionPipeDefaultPositionOutCamera{};
    eng::Vec3 SuctionPipeDefaultPositionInCamera{};

    static const AutomaticProfile kProfile;

    eng::Routine Sucking();
    // The pipe's frames, from entry 0, a new one every 0.1 s, wrapping round, until stopped.
    eng::Routine SucktionPipeAnimation();
    // The water's height, in canvas units.
    void OnFloodLevelDown(float a);
    // The water's alpha.
    void OnFloodDrying(float a);

protected:
    const AutomaticProfile& GetProfile() const override { return kProfile; }
    AutomaticParts Parts() override {
        return {.target = &WaterCenter,
                .dummy = &SuctionPipeDummy,
                .outPosition = &SuctionPipeDefaultPositionOutCamera,
                .inPosition = &SuctionPipeDefaultPositionInCamera,
                .defaultSprite = &DefaultSprite};
    }
    void RaiseCompletion() override { DelegateObject.Raise(); }
    void Work() override { StartRoutine(Sucking()); }

private:
    eng::RoutineHandle m_animation;
};

}  // namespace game
