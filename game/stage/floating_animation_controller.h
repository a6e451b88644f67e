#pragma once
// The bobbing of a piece floating on the flood water: from a random moment in its first 3 s it
// moves 0.3 world units up and back again, 1.3 s each way, linear, for as long as it floats.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"

namespace game {

class FloatingAnimationController : public eng::Component {
public:
    inline static constexpr float kRise = 0.3f;
    inline static constexpr float kBobTime = 1.3f;
    inline static constexpr float kLatestStart = 3.0f;

    // Calls StartMove after a delay drawn uniformly between 0 and 3 s, so the pieces do not bob
    // in step.
    void OnStart() override;
    // Bobs from where the object is now to 0.3 above it (at depth 0) and back, endlessly.
    void StartMove();
    // Stops every tween on the object, and a start still to come; the object stays where it is.
    void StopMove();

private:
    eng::TweenHandle m_bob;
};

// The floating motion of a piece's object, when it has one.
void StopFloating(eng::GameObject& piece);
void StartFloating(eng::GameObject& piece);

}  // namespace game
