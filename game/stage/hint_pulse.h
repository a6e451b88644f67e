#pragma once
// The hint pulse of the pieces and puddles that a hint points at: a scale tween of the object to
// 1.2 times unit scale over 0.3 s, ping-pong, linear, endless, named "HintTween" so that it can
// be stopped on its own without touching the object's other tweens.
#include <string_view>

#include "engine/core/game_object.h"

namespace game {

inline constexpr std::string_view kHintTweenName = "HintTween";

// Starts the pulse unless one is running already, so a further hint leaves a running pulse as it is.
void StartHintPulse(eng::GameObject* go);
// Starts the pulse afresh: a running pulse is stopped and the scale set back to unit scale first,
// so repeated requests never stack two pulses on one scale.
void RestartHintPulse(eng::GameObject* go);
// Stops the pulse and sets the object back to unit scale.
void StopHintPulse(eng::GameObject* go);
bool IsHintPulsing(eng::GameObject* go);

}  // namespace game
