/*
 * Turns the time fraction of a tween into the factor of its change, and turns curve codes and
 * names into Ease values. EvaluateEase settles both ends itself and hands the open interval to
 * Interior, so the formulas there need not be exact at 0 and 1. EvaluateCurve stands apart from
 * the named curves and interpolates a list of keys in rising time order. Name lookup, EaseName and
 * the registration done during static initialization share one table indexed by code, so its order
 * must match the enum.
 */
#include "engine/tween/ease.h"

#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace eng {

namespace {

// Indexed by code; entry 0 stands for the unused code.
constexpr std::string_view kNames[kLastEaseCode + 1] = {
    "unknown",
    "linear",
    "easeOutQuad",
    "easeInQuad",
    "easeInOutQuad",
    "easeInCubic",
    "easeOutCubic",
    "easeInOutCubic",
    "easeInQuart",
    "easeOutQuart",
    "easeInOutQuart",
    "easeInQuint",
    "easeOutQuint",
    "easeInOutQuint",
    "easeInSine",
    "easeOutSine",
    "easeInOutSine",
    "easeInExpo",
    "easeOutExpo",
    "easeInOutExpo",
    "easeInCirc",
    "easeOutCirc",
    "easeInOutCirc",
    "easeInBounce",
    "easeOutBounce",
    "easeInOutBounce",
    "easeInBack",
    "easeOutBack",
    "easeInOutBack",
    "easeInElastic",
    "easeOutElastic",
    "easeInOutElastic",
    "spring",
    "shake",
    "punch",
    "once",
    "clamp",
    "pingPong",
    "custom",
};

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
// The sines take 10t times this, so one swing lasts 0.3 of the tween; the in-out form takes 20t
// times its own constant, one swing per 0.225.
constexpr float kElasticPeriod = 2.0f * kPi / 3.0f;
constexpr float kElasticInOutPeriod = 2.0f * kPi / 4.5f;

// Four parabolas that meet at height 1. Since n = d * d, the first reaches 1 at t = 1 / 2.75; each
// later one is centred on its shifted t and its added constant is its lowest point. The second,
// for example, spans 0.5 / d either side of its centre, giving 0.25 + 0.75 = 1 at both edges.
// Changing one constant alone opens a jump between arcs.
float BounceOut(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Pow(float x, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

// In, out and in-out of the power curves t^n.
float PowerIn(float t, int n) { return Pow(t, n); }
// The in curve turned about the middle: for n = 2 and t = 0.25 it gives 1 - 0.75^2 = 0.4375.
float PowerOut(float t, int n) { return 1.0f - Pow(1.0f - t, n); }
float PowerInOut(float t, int n) {
    // The factor 2^(n - 1) makes both halves meet at 0.5. For n = 3, t = 0.25 gives 4 * 0.015625 =
    // 0.0625 and t = 0.75 gives 1 - 0.125 / 2 = 0.9375.
    return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(2.0f - 2.0f * t, n) * 0.5f;
}

float Spring(float t) {
    // The fractional power needs 1 - t to be at least 0, or pow returns NaN; the range Interior is
    // called with ensures that.
    float s = std::sin(kPi * t * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t;
    return s * (1.0f + 1.2f * (1.0f - t));
}

// The factor inside the open interval 0 < t < 1; the ends are handled by EvaluateEase.
float Interior(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::EaseInQuad: return PowerIn(t, 2);
        case Ease::EaseOutQuad: return PowerOut(t, 2);
        case Ease::EaseInOutQuad: return PowerInOut(t, 2);
        case Ease::EaseInCubic: return PowerIn(t, 3);
        case Ease::EaseOutCubic: return PowerOut(t, 3);
        case Ease::EaseInOutCubic: return PowerInOut(t, 3);
        case Ease::EaseInQuart: return PowerIn(t, 4);
        case Ease::EaseOutQuart: return PowerOut(t, 4);
        case Ease::EaseInOutQuart: return PowerInOut(t, 4);
        case Ease::EaseInQuint: return PowerIn(t, 5);
        case Ease::EaseOutQuint: return PowerOut(t, 5);
        case Ease::EaseInOutQuint: return PowerInOut(t, 5);
        case Ease::EaseInSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::EaseOutSine: return std::sin(t * kPi * 0.5f);
        case Ease::EaseInOutSine: return 0.5f - 0.5f * std::cos(kPi * t);
        // The 2^(10t - 10) forms never reach 0 (nor 1 for the out curve) on their own, which is
        // why EvaluateEase pins the ends.
        case Ease::EaseInExpo: return std::exp2(10.0f * t - 10.0f);
        case Ease::EaseOutExpo: return 1.0f - std::exp2(-10.0f * t);
        case Ease::EaseInOutExpo:
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : 1.0f - std::exp2(10.0f - 20.0f * t) * 0.5f;
        // The max keeps the root's argument from going below 0, where sqrt would return NaN.
        case Ease::EaseInCirc: return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
        case Ease::EaseOutCirc: return std::sqrt(std::max(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
        case Ease::EaseInOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t)));
            float u = 2.0f - 2.0f * t;
            return 0.5f * (1.0f + std::sqrt(std::max(0.0f, 1.0f - u * u)));
        }
        case Ease::EaseInBounce: return 1.0f - BounceOut(1.0f - t);
        case Ease::EaseOutBounce: return BounceOut(t);
        case Ease::EaseInOutBounce:
            // Each half squeezes a full bounce into half the time and height, the first one
            // mirrored so that the bounces lie at the outer ends.
            return t < 0.5f ? 0.5f * (1.0f - BounceOut(1.0f - 2.0f * t)) : 0.5f * (1.0f + BounceOut(2.0f * t - 1.0f));
        case Ease::EaseInBack: return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::EaseOutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
        }
        case Ease::EaseInOutBack: {
            // Doubling t gives each half its own unit of time; the second half then measures from
            // its end, so u runs from -1 up to 0.
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut);
            u -= 2.0f;
            return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
        }
        case Ease::EaseInElastic:
            // The offset 10.75 puts the sine at -1 when t reaches 1, which the leading minus turns
            // into a factor of 1.
            return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElasticPeriod);
        case Ease::EaseOutElastic:
            return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElasticPeriod) + 1.0f;
        case Ease::EaseInOutElastic: {
            float s = std::sin((20.0f * t - 11.125f) * kElasticInOutPeriod);
            if (t < 0.5f) return -0.5f * std::exp2(20.0f * t - 10.0f) * s;
            return 0.5f * std::exp2(10.0f - 20.0f * t) * s + 1.0f;
        }
        case Ease::Spring: return Spring(t);
        case Ease::Shake: return std::sin(8.0f * kPi * t) * (1.0f - t);
        case Ease::Punch: return std::sin(4.0f * kPi * t) * (1.0f - t) * (1.0f - t);
        case Ease::Once:
        case Ease::Clamp:
        case Ease::Custom: return t;
        case Ease::PingPong: return 1.0f - std::fabs(2.0f * t - 1.0f);
    }
    // Reached for a value that is no enumerator, which therefore eases linearly.
    return t;
}

// The curves whose factor is back at 0 when t = 1. A new curve of that sort must be added here, or
// EvaluateEase makes it jump to the end value on its last step.
bool EndsAtStart(Ease ease) { return ease == Ease::Shake || ease == Ease::Punch || ease == Ease::PingPong; }

// Lower case without separators, so "ease-out-expo", "ease_out_expo" and "easeOutExpo" compare equal.
std::string Fold(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        if (c == '-' || c == '_' || c == ' ') continue;
        // The cast matters because tolower is undefined for negative values, which a plain char
        // may hold.
        r.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return r;
}

// Puts a hyphen before each capital and lowers it: "easeOutExpo" becomes "ease-out-expo", while
// "linear" comes back unchanged.
std::string Kebab(std::string_view camel) {
    std::string r;
    for (char c : camel) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            r.push_back('-');
            r.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else {
            r.push_back(c);
        }
    }
    return r;
}

std::string Pascal(std::string_view camel) {
    std::string r(camel);
    if (!r.empty()) r[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
    return r;
}

// The constant exists so that its initializer runs during static initialization. Each code is
// registered in camel and Pascal case, and in kebab case where that differs, so "linear" is not
// listed twice.
const bool registered = [] {
    std::vector<std::pair<std::string, int>> names;
    for (int code = kFirstEaseCode; code <= kLastEaseCode; ++code) {
        std::string_view camel = kNames[code];
        names.emplace_back(std::string(camel), code);
        names.emplace_back(Pascal(camel), code);
        std::string kebab = Kebab(camel);
        if (kebab != camel) names.emplace_back(std::move(kebab), code);
    }
    Registry::DeclareEnum<Ease>(std::move(names));
    Registry::DeclareRecord<EaseKey>("EaseKey")
        .Field("time", &EaseKey::time)
        .Field("value", &EaseKey::value)
        .Field("slope", &EaseKey::slope);
    return true;
}();

}  // namespace

bool IsValidEase(Ease ease) {
    // Ease has a fixed underlying type, so a cast can put any int in it; the range has to be
    // tested before the value is used as an index.
    int c = static_cast<int>(ease);
    return c >= kFirstEaseCode && c <= kLastEaseCode;
}

float EvaluateEase(Ease ease, float t) {
    // Written as a negation so that NaN lands here too. Both ends return exact values, because the
    // exponential formulas stop short of them.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return EndsAtStart(ease) ? 0.0f : 1.0f;
    return Interior(ease, t);
}

float EvaluateCurve(const std::vector<EaseKey>& keys, float t) {
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    size_t n = keys.size();
    if (n == 0) return t;
    // A single key with an ordinary time returns at one of these two tests, so the segment code
    // below has two keys to work with.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the last key at or before t, stopping at the last segment. Of several keys at one time
    // the last is taken, so keys at 0, 0.5, 0.5 and 1 make a step at 0.5: just below it the first
    // segment applies, from it on the third.
    size_t i = 0;
    while (i + 2 < n && keys[i + 1].time <= t) ++i;
    const EaseKey& a = keys[i];
    const EaseKey& b = keys[i + 1];
    float h = b.time - a.time;
    // Guards the division by h when the keys are out of order or have a NaN time.
    if (!(h > 0.0f)) return b.value;
    // Automatic slopes: the chord through both neighbours inside the curve, flat where the curve
    // turns or holds (so it does not swing past a held value), and the segment's own chord at the
    // first and last key (so two keys give a straight line).
    auto chord = [&](size_t lo, size_t hi) {
        float dt = keys[hi].time - keys[lo].time;
        return dt > 0.0f ? (keys[hi].value - keys[lo].value) / dt : 0.0f;
    };
    auto slopeAt = [&](size_t k) {
        // NaN marks a slope that was not given, so 0 remains usable as an explicit flat slope.
        if (!std::isnan(keys[k].slope)) return keys[k].slope;
        if (k == 0) return chord(0, 1);
        if (k + 1 == n) return chord(k - 1, k);
        if (chord(k - 1, k) * chord(k, k + 1) <= 0.0f) return 0.0f;
        return chord(k - 1, k + 1);
    };
    // The four weights belong to a segment of unit length, while slopes are per unit of t, hence
    // the factor h. Keys (0, 0) and (1, 1) have slope 1 at both ends, and t = 0.25 gives 0.140625
    // + 0.15625 - 0.046875 = 0.25.
    float s = (t - a.time) / h;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * h * slopeAt(i) + h01 * b.value + h11 * h * slopeAt(i + 1);
}

Ease EaseFromCode(int code, bool* ok) {
    bool good = code >= kFirstEaseCode && code <= kLastEaseCode;
    if (ok) *ok = good;
    if (!good) {
        LogError("Unknown ease code " + std::to_string(code) + "; the tween eases linearly");
        return Ease::Linear;
    }
    return static_cast<Ease>(code);
}

Ease EaseFromName(std::string_view name, bool* ok) {
    std::string folded = Fold(name);
    // The first pass tries the whole name, so "easeOutQuad" matches before its prefix could be
    // cut. "easeSpring" fails there, loses "ease" and matches "spring" in the second. A bare
    // "ease" is not cut to an empty string.
    for (int pass = 0; pass < 2; ++pass) {
        for (int code = kFirstEaseCode; code <= kLastEaseCode; ++code) {
            if (Fold(kNames[code]) == folded) {
                if (ok) *ok = true;
                return static_cast<Ease>(code);
            }
        }
        // "easeSpring", "easeLinear" and the like name the curves that have no ease prefix.
        if (folded.size() > 4 && folded.compare(0, 4, "ease") == 0) folded.erase(0, 4);
        else break;
    }
    if (ok) *ok = false;
    LogError("Unknown ease name \"" + std::string(name) + "\"; the tween eases linearly");
    return Ease::Linear;
}

std::string_view EaseName(Ease ease) { return IsValidEase(ease) ? kNames[static_cast<int>(ease)] : kNames[0]; }

}  // namespace eng
