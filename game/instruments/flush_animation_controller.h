#pragma once
// The water in the toilet bowl: from the start of the stage it loops through its green frames, a
// new frame every sixth frame; once the flush has passed its thirteenth frame it loops through
// the blue ones for the rest of the stage, going on from the counter the green loop reached.
//
// Content: the component sits on the bowl water's UI image; both sprite lists are not empty.
#include "engine/core/component.h"
#include "engine/time/routine.h"
#include "game/instruments/sprite_loop.h"

namespace game {

class FlushAnimationController : public eng::Component {
public:
    inline static constexpr int kFramesPerSprite = 6;

    Sprites GreenAnimatedSprites;
    Sprites BlueAnimatedSprites;

    void OnStart() override;
    // Stops the green loop and starts the blue one.
    void ChangeWater();
    eng::Routine GreenWaterAnimatedAnimation();
    eng::Routine BlueWaterAnimatedAnimation();

    int Counter() const { return AnimatedSpriteCounter; }

private:
    int AnimatedSpriteCounter = 0;
};

}  // namespace game
