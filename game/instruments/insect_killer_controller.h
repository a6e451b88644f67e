#pragma once
// The insect killer spray can, answering "InsectKiller": an automatic instrument (see
// automatic_instrument.h) that starts once its nozzle is within 1.3 times the toilet's size of
// FlushCenter. Then by itself it flies to each bug's spray place in turn (0.5 s, linear), leaning
// to -60 degrees, sprays a puff (its sprites 0.1 s each) and kills the bug, which is swept into
// the toilet; 3.53 s after the nozzle reached the toilet it raises its completion event and
// leaves through its parking place. No hand, indication, hint or arrival cue.
//
// Content: FlushCenter has its two size markers as child 0 and child 1; Target holds the three
// spray places and Bugs the three bugs (entries 0 to 2; each bug carries a BugMovementController);
// InsectKillerDummy is the parking marker; AnimatedSprites holds one puff; DefaultSprite is the
// can's own picture; the can's child 0 is its nozzle.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "game/instruments/automatic_instrument.h"

namespace game {

class InsectKillerController : public AutomaticInstrument {
public:
    // Raised when the third bug has been sprayed.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"InsectKillerController.DelegateObject"};

    inline static constexpr int kBugs = 3;
    inline static constexpr float kPuffFrameTime = 0.1f;
    // From the start of a puff to the kill of its bug.
    inline static constexpr float kPuffTime = 0.51f;

    eng::Handle<eng::RectTransform> FlushCenter;
    std::vector<eng::Handle<eng::RectTransform>> Target;
    std::vector<eng::Handle<eng::GameObject>> Bugs;
    eng::Handle<eng::RectTransform> InsectKillerDummy;
    Sprites AnimatedSprites;
    std::shared_ptr<eng::Sprite> DefaultSprite;
    eng::Vec3 InsectKillerDefaultPositionOutCamera{};
    eng::Vec3 InsectKillerDefaultPositionInCamera{};

    static const AutomaticProfile kProfile;

    // The whole work: three flights, puffs and kills, then the way out.
    eng::Routine Spraying();
    // One puff: the sprites of AnimatedSprites in order, 0.1 s each; the last stays shown.
    eng::Routine SprayAnimation();

protected:
    const AutomaticProfile& GetProfile() const override { return kProfile; }
    AutomaticParts Parts() override {
        return {.target = &FlushCenter,
                .dummy = &InsectKillerDummy,
                .outPosition = &InsectKillerDefaultPositionOutCamera,
                .inPosition = &InsectKillerDefaultPositionInCamera,
                .defaultSprite = &DefaultSprite};
    }
    void RaiseCompletion() override { DelegateObject.Raise(); }
    void Work() override;

private:
    eng::Vec3 SprayPlace(size_t k);
    void Kill(size_t k);
};

}  // namespace game
