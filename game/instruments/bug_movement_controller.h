#pragma once
// One bug of the insect task. It waits StartingDelay seconds, then walks back and forth for ever
// between two points of its path: 3 s from the departure to the destination, 3 s rest there, 3 s
// back, 3 s rest, each way turned to its own angle, its walk cycle advancing every sixth frame.
// Killed by the insect killer, it is swept into the toilet at 5 world units per second while it
// turns by 50 degrees, and there fades out in half a second and switches itself off.
//
// Content: the bug is a UI image; Path is an object with three marker children, 0 the departure
// point, 1 the destination point and 2 the final place inside the toilet; AnimatedSprites holds
// the walk cycle.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/time/routine.h"
#include "game/instruments/sprite_loop.h"

namespace game {

class BugMovementController : public eng::Component {
public:
    inline static constexpr float kWalkTime = 3.0f;
    // A walk and the rest that follows it.
    inline static constexpr float kWalkAndRest = 6.0f;
    inline static constexpr int kFramesPerSprite = 6;
    inline static constexpr float kSweepSpeed = 5.0f;
    inline static constexpr float kSweepTurn = 50.0f;
    inline static constexpr float kSweepTurnTime = 5.0f;
    // Alpha lost per second while it drowns.
    inline static constexpr float kFadePerSecond = 2.0f;

    eng::Handle<eng::GameObject> Path;
    float ForwardAngle = 0;
    float ReverseAngle = 0;
    float StartingDelay = 0;
    Sprites AnimatedSprites;
    // World places of Path's three markers, recorded before the first frame.
    eng::Vec3 DeparturePoint{};
    eng::Vec3 DestinationPoint{};
    eng::Vec3 FinalDestinationPoint{};

    void OnStart() override;
    eng::Routine FollowPath();
    eng::Routine BugAnimation();
    eng::Routine DrowningAnimation();
    // Stops the walk wherever the bug is and sweeps it into the toilet.
    void KillThisBug();
    // The sweep has reached the toilet: the bug drowns.
    void BugOnReachesFlush();

private:
    bool HasPath() const;
    int m_spriteCounter = 0;
};

}  // namespace game
