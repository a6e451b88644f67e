#pragma once
// How a hint shows what it points at.
//
// The pulse of the pieces and puddles that a hint points at: a scale tween of the object to
// kHintPulseScale times unit scale over 0.3 s, ping-pong, linear, endless, named "HintTween" so that
// it can be stopped on its own without touching the object's other tweens.
//
// The glow: a thick yellow ring with a dark outline and a warm inside (art/ui/hint_glow), made on
// first use as the last child of what it marks, so it moves, scales, hides and goes away with it
// and leaves the children the content counts on (markers, tips) where they are. It never catches a
// press. It marks where the work is: the spots of the blinking cleaners with each blink, the
// pulsing puddles and spray spots for as long as they pulse, and the places that hinted pieces go
// to (an item's ghost, the bin, the basket), pulsing for a few seconds. The pieces themselves only
// swell, so a child tells what to drag (what swells) from where it goes (what glows). A pulse of 1.2 over a faint spot or a copy blinking over its own opaque spot
// changes a few faint pixels, which no child sees; the ring changes a good share of the screen in a
// colour that stands out on every room.
#include <functional>
#include <string_view>

#include "engine/core/game_object.h"

namespace game {

inline constexpr std::string_view kHintTweenName = "HintTween";
inline constexpr std::string_view kHintGlowName = "HintGlow";
// The glow's picture (a content path).
inline constexpr const char* kHintGlowPicture = "art/ui/hint_glow";
// A 30 % swell: large enough to be seen on a small piece across the room.
inline constexpr float kHintPulseScale = 1.3f;
// How long a place that pieces go to glows after a hint request.
inline constexpr float kHintPlaceSeconds = 3.0f;

// What a pulse shows: the swell alone (a piece to drag), or the swell with the glow (a spot to clean).
enum class HintPulseLook { Swell, SwellAndGlow };

// Starts the pulse unless one is running already, so a further hint leaves a running pulse as it is.
void StartHintPulse(eng::GameObject* go, HintPulseLook look = HintPulseLook::Swell);
// Starts the pulse afresh: a running pulse is stopped and the scale set back to unit scale first,
// so repeated requests never stack two pulses on one scale.
void RestartHintPulse(eng::GameObject* go, HintPulseLook look = HintPulseLook::Swell);
// Stops the pulse and sets the object back to unit scale; its glow goes off.
void StopHintPulse(eng::GameObject* go);
bool IsHintPulsing(eng::GameObject* go);

// Shows or hides the glow on `target`. Without the glow's picture in the content nothing shows. The
// ring is made the first time it is shown, `around` times the target's larger side.
void ShowHintGlow(eng::GameObject* target, bool on);
void ShowHintGlow(eng::GameObject* target, bool on, float around);
bool IsHintGlowShown(const eng::GameObject* target);
// The place pieces go to glows and its glow pulses for kHintPlaceSeconds, then goes off; a
// further request starts the time again. `ended` is called when the time is over (not when a
// further request or ShowHintGlow ends it first).
void ShowHintPlace(eng::GameObject* place, std::function<void()> ended = {});

}  // namespace game
