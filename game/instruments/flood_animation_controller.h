#pragma once
// The ripple of the flood water: entry 0 of AnimatedSprites as the scene starts, then a new entry
// every 0.25 s; after the last the sequence goes on from entry 1, so entry 0 shows only once. With
// a single sprite it shows that one and stops.
//
// Content: the component sits on the flood water's UI image (the suction pipe's WaterCenter).
#include "engine/core/component.h"
#include "engine/time/routine.h"
#include "game/instruments/sprite_loop.h"

namespace game {

class FloodAnimationController : public eng::Component {
public:
    inline static constexpr float kFrameTime = 0.25f;

    Sprites AnimatedSprites;

    void OnStart() override;
    eng::Routine Ripple();
};

}  // namespace game
