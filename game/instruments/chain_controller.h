#pragma once
// The flush chain, answering "FlushOut". It enters as every handed instrument does
// (HandedInstrument), without the tool cue, a hand or an indication: after 1 s it slides in over
// 0.5 s (ease-out-expo) to its parking marker. One tap flushes: the chain plays its pulling tween, its button goes off, and the
// flush frames play over the bowl, each for six frames; once the frame at index 12 has had its
// six frames the bowl water turns to its blue loop; after the last frame the chain raises its
// completion event and, after 1 s, leaves over 0.5 s. Dragging and releasing do nothing.
//
// Content: the chain is an image with a button tagged "Selectable" and a UIElementTweener whose
// tween 1 is the pull; ChainDummy is the parking marker; FlushWaterAnimationDisplayImage the
// image over the bowl, switched off in the scene; FlushBaseWater the bowl water, carrying the
// FlushAnimationController; AnimatedSprites the flush frames (13 or more, so the bowl turns blue).
#include "engine/core/event.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/instruments/sprite_loop.h"
#include "game/instruments/handed_instrument.h"

namespace game {

class ChainController : public HandedInstrument {
public:
    // Raised once when the flush has played.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ChainController.DelegateObject"};

    // The wait before the chain leaves, once the flush has played.
    inline static constexpr float kLeaveDelay = 1.0f;
    inline static constexpr int kFramesPerSprite = 6;
    // The flush frame after whose six frames the bowl water turns blue.
    inline static constexpr size_t kBlueAfter = 12;
    inline static constexpr int kPullTween = 1;

    eng::Handle<eng::RectTransform> ChainDummy;
    Sprites AnimatedSprites;
    eng::Handle<eng::Image> FlushWaterAnimationDisplayImage;
    eng::Handle<eng::Image> FlushBaseWater;
    eng::Vec3 ChainDefaultPositionOutCamera{};
    eng::Vec3 ChainDefaultPositionInCamera{};

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void InstrumentChangeEventReciever(std::string name);
    // The tap: pull, button off, hand cleared, flush.
    void InstrumentIsCaptured() override;
    eng::Routine FlushingAnimation();

protected:
    Parking Places() override {
        return {.dummy = &ChainDummy, .out = &ChainDefaultPositionOutCamera, .in = &ChainDefaultPositionInCamera};
    }
};

}  // namespace game
