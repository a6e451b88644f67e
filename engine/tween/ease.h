#pragma once
// Easing curves. A curve maps the time fraction t of a tween (0 to 1) to the factor f of its
// change, so the tween's value is start + (end - start) * f. Most curves go from f = 0 at t = 0 to
// f = 1 at t = 1; back, elastic and spring overshoot on the way.
//
// The curves without a textbook formula have these shapes:
//   Shake      f = sin(8 pi t) * (1 - t): four swings about the start, shrinking to nothing, so the
//              value ends where it began.
//   Punch      f = sin(4 pi t) * (1 - t)^2: a quick jolt towards the end value, a smaller swing back
//              past the start, and a settle at the start.
//   Once       f = t, played once.
//   Clamp      f = t, played once (t is clamped to 0..1 like every curve's).
//   PingPong   f = 1 - |2t - 1|: to the end value at half time and back to the start.
//   Custom     the tween's own curve of keys (EvaluateCurve); linear when it has none.
#include <limits>
#include <string_view>
#include <vector>

namespace eng {

// The numbers are the codes content uses for curves; 0 is not a curve. Note that 2 is ease-out
// and 3 ease-in for the quad family, the reverse of the order of the other families.
enum class Ease : int {
    Linear = 1,
    EaseOutQuad = 2,
    EaseInQuad = 3,
    EaseInOutQuad = 4,
    EaseInCubic = 5,
    EaseOutCubic = 6,
    EaseInOutCubic = 7,
    EaseInQuart = 8,
    EaseOutQuart = 9,
    EaseInOutQuart = 10,
    EaseInQuint = 11,
    EaseOutQuint = 12,
    EaseInOutQuint = 13,
    EaseInSine = 14,
    EaseOutSine = 15,
    EaseInOutSine = 16,
    EaseInExpo = 17,
    EaseOutExpo = 18,
    EaseInOutExpo = 19,
    EaseInCirc = 20,
    EaseOutCirc = 21,
    EaseInOutCirc = 22,
    EaseInBounce = 23,
    EaseOutBounce = 24,
    EaseInOutBounce = 25,
    EaseInBack = 26,
    EaseOutBack = 27,
    EaseInOutBack = 28,
    EaseInElastic = 29,
    EaseOutElastic = 30,
    EaseInOutElastic = 31,
    Spring = 32,
    Shake = 33,
    Punch = 34,
    Once = 35,
    Clamp = 36,
    PingPong = 37,
    Custom = 38,
};

constexpr int kFirstEaseCode = 1;
constexpr int kLastEaseCode = 38;

// One key of a custom curve: the factor `value` at time fraction `time`. Between keys the curve is
// a cubic Hermite segment. A key's slope (df/dt), unless given, is taken from its neighbours, and
// is flat at a key where the curve turns or holds.
struct EaseKey {
    float time = 0;
    float value = 0;
    float slope = std::numeric_limits<float>::quiet_NaN();
};

// The factor of a named curve at t (clamped to 0..1; NaN counts as 0). Custom reads as linear here;
// a tween with a custom curve evaluates its keys with EvaluateCurve.
float EvaluateEase(Ease ease, float t);
// A custom curve at t. Keys are expected in rising time order. Before the first key the curve holds
// the first value and after the last key the last value; with no keys it is linear.
float EvaluateCurve(const std::vector<EaseKey>& keys, float t);

// A curve by its content code. An unknown code logs an error and gives Linear (and *ok = false).
Ease EaseFromCode(int code, bool* ok = nullptr);
// A curve by name: "linear", "easeOutExpo", "EaseOutExpo", "ease-out-expo" and "ease_out_expo"
// all work, as do "spring" and "easeSpring". An unknown name logs an error and gives Linear.
Ease EaseFromName(std::string_view name, bool* ok = nullptr);
// The camel-case name ("easeOutExpo"); "unknown" for values outside the codes.
std::string_view EaseName(Ease ease);
// Whether the value is one of the codes 1 to 38.
bool IsValidEase(Ease ease);

}  // namespace eng
