#pragma once
// The water sprayer, answering "WaterSprayer": a handed instrument (HandedInstrument) whose nozzle
// tip (child 0) makes a foam bubble appear on every spot it comes within 0.3 times the spot's size
// of. The spot's bubble (its child 2) grows to unit scale with a spring; the spray sound starts
// again from its beginning for each spot; the sprayer puffs once at a time (its puff picture and
// its cloud, child 1, grown and shrunk again). The hint pulses the spots still to spray.
//
// Content: the controller sits on the sprayer's image, a button tagged "Selectable"; child 0 is the
// tip, child 1 the cloud (at zero scale as the scene starts); every spot has its two size markers
// as child 0 and child 1 and its bubble as child 2 (at zero scale); AnimatedSprites[0] is the puff
// picture; Hand, HandDummy and SprayerDummy are set.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/render/sprite.h"
#include "engine/time/routine.h"
#include "game/instruments/handed_instrument.h"

namespace game {

class WaterSprayerController : public HandedInstrument {
public:
    // Raised when every bubble spot has its bubble.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WaterSprayerController.DelegateObject"};

    inline static constexpr float kReach = 0.3f;
    inline static constexpr float kBubbleTime = 0.5f;
    inline static constexpr float kPuffHalf = 0.3f;

    // The bubble spots not yet sprayed, in order.
    std::vector<eng::Handle<eng::RectTransform>> Bubbles;
    // Marker of the sprayer's in-view parking place.
    eng::Handle<eng::RectTransform> SprayerDummy;
    // Entry 0 is the sprayer's picture while it puffs.
    std::vector<std::shared_ptr<eng::Sprite>> AnimatedSprites;
    // The sprayer's own sprite as the scene starts.
    std::shared_ptr<eng::Sprite> DefaultSprite;
    eng::Vec3 SprayerDefaultPositionOutCamera{};
    eng::Vec3 SprayerDefaultPositionInCamera{};
    // True while a puff runs.
    bool IsCoroutineRunning = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void InstrumentChangeEventReciever(std::string name);
    void OnHintClick(std::string HintType);
    void InstrumentIsCaptured() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;
    // The return after completion has reached the in-view places: sprayer and hand leave.
    void SprayerHasReachedToHand();
    // The spray puff.
    eng::Routine CleanerAnimation();

protected:
    Parking Places() override {
        return {&SprayerDummy, &SprayerDefaultPositionOutCamera, &SprayerDefaultPositionInCamera};
    }
    eng::Handle<eng::GameObject> IndicationReferences::*Indication() const override {
        return &IndicationReferences::SprayIndication;
    }

private:
    void Complete();
    void SetSprite(const std::shared_ptr<eng::Sprite>& sprite);
};

}  // namespace game
