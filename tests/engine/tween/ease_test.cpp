/*
 * Compares the float easing functions with double-precision reference curves and checks how a
 * curve is found from a numeric code, a name or a JSON value. One table pairs eases with their
 * references and is sampled within a tolerance; separate tests pin down what sampling would miss,
 * such as exact end values, clamped time and the decay of the swinging curves. Curves built from
 * keys go through their own function, EvaluateCurve, and come last. The tests share no state
 * except the global log sink, which the one test that sets it also clears.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/tween/ease.h"

namespace eng {
namespace {

// Kept in double so that the error of the references stays far below the float tolerances used
// against them.
constexpr double kPiD = 3.14159265358979323846;

// Reference curves in double precision. Each family's out and in-out curves are built from its
// in curve by the reflections out(t) = 1 - in(1 - t) and in-out(t) = in(2t) / 2, 1 - in(2 - 2t) / 2,
// which the direct formulas of the runtime must agree with.
using Curve = std::function<double(double)>;
Curve Out(Curve in) {
    return [in](double t) { return 1 - in(1 - t); };
}
// The second half is the first one turned about (0.5, 0.5). With PowerIn(2), t = 0.75 gives 1 -
// 0.5^2 / 2 = 0.875, and t = 0.5 takes the second branch and gives 1 - 1 / 2 = 0.5.
Curve InOut(Curve in) {
    return [in](double t) { return t < 0.5 ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2; };
}
Curve PowerIn(int n) {
    return [n](double t) { return std::pow(t, n); };
}
double SineIn(double t) { return 1 - std::cos(t * kPiD / 2); }
// Yields 2^-10, not 0, at t = 0, so this reference suits inner points; the exact ends have a test
// of their own.
double ExpoIn(double t) { return std::pow(2.0, 10 * t - 10); }
double CircIn(double t) { return 1 - std::sqrt(1 - t * t); }
// Runs below zero until t = c / (c + 1), about 0.63 for c = 1.70158. At t = 0.5 it is about
// -0.088.
Curve BackIn(double c) {
    return [c](double t) { return (c + 1) * t * t * t - c * t * t; };
}
double ElasticIn(double t) { return -std::pow(2.0, 10 * t - 10) * std::sin((10 * t - 10.75) * (2 * kPiD / 3)); }
// The in-out elastic swings with a longer period, 4.5 in place of 3, and another phase, so it
// can't be built from ElasticIn. InOut passes 2t, which turns 10t into the 20t of the direct
// formula.
double ElasticInForInOut(double t) {
    return -std::pow(2.0, 10 * t - 10) * std::sin((10 * t - 11.125) * (2 * kPiD / 4.5));
}
// Four parabolic arcs, each given by where it peaks and its height there.
double BounceOut(double t) {
    // n equals d * d, so the first arc reaches exactly 1 at t = 1 / d. The heights follow from the
    // same rule: the second arc is 0.5 / d wide on either side of its middle, rises by 0.25 there
    // and so has to start from 0.75 to meet 1.
    const double d = 2.75, n = 7.5625;
    const double ends[] = {1 / d, 2 / d, 2.5 / d, 1.0};
    const double peaks[] = {0, 1.5 / d, 2.25 / d, 2.625 / d};
    const double heights[] = {0, 0.75, 0.9375, 0.984375};
    // Stopping at 3 keeps the index inside the arrays and gives t = 1 to the last arc. For t = 0.5
    // the loop ends at i = 1, and the result is 0.125^2 + 0.75 = 0.765625.
    int i = 0;
    while (i < 3 && t >= ends[i]) ++i;
    return n * (t - peaks[i]) * (t - peaks[i]) + heights[i];
}
// Here the out curve is the given one and the in curve its reflection, the reverse of the other
// families.
double BounceIn(double t) { return 1 - BounceOut(1 - t); }
// At t = 1 the power term vanishes and the last factor is 1, so the result is 1. Past 1 the base
// of std::pow turns negative, which with the exponent 2.2 gives NaN, so t has to stay within 0..1.
double SpringFormula(double t) {
    return (std::sin(kPiD * t * (0.2 + 2.5 * t * t * t)) * std::pow(1 - t, 2.2) + t) * (1 + 1.2 * (1 - t));
}

struct CurveCase {
    Ease ease;
    Curve reference;
};

// Shake, Punch and Custom have no row: the first two are tested by their swing, and the last takes
// its shape from keys. A new ease is compared with a reference only after it gets a row here.
std::vector<CurveCase> TextbookCurves() {
    // InOut halves its in curve and the dip with it, so the in-out row uses a larger constant,
    // 1.70158 * 1.525, about 2.595.
    const double back = 1.70158;
    return {
        {Ease::Linear, [](double t) { return t; }},
        {Ease::EaseInQuad, PowerIn(2)},      {Ease::EaseOutQuad, Out(PowerIn(2))},
        {Ease::EaseInOutQuad, InOut(PowerIn(2))},
        {Ease::EaseInCubic, PowerIn(3)},     {Ease::EaseOutCubic, Out(PowerIn(3))},
        {Ease::EaseInOutCubic, InOut(PowerIn(3))},
        {Ease::EaseInQuart, PowerIn(4)},     {Ease::EaseOutQuart, Out(PowerIn(4))},
        {Ease::EaseInOutQuart, InOut(PowerIn(4))},
        {Ease::EaseInQuint, PowerIn(5)},     {Ease::EaseOutQuint, Out(PowerIn(5))},
        {Ease::EaseInOutQuint, InOut(PowerIn(5))},
        {Ease::EaseInSine, SineIn},          {Ease::EaseOutSine, Out(SineIn)},
        {Ease::EaseInOutSine, InOut(SineIn)},
        {Ease::EaseInExpo, ExpoIn},          {Ease::EaseOutExpo, Out(ExpoIn)},
        {Ease::EaseInOutExpo, InOut(ExpoIn)},
        {Ease::EaseInCirc, CircIn},          {Ease::EaseOutCirc, Out(CircIn)},
        {Ease::EaseInOutCirc, InOut(CircIn)},
        {Ease::EaseInBounce, BounceIn},      {Ease::EaseOutBounce, BounceOut},
        {Ease::EaseInOutBounce, InOut(BounceIn)},
        {Ease::EaseInBack, BackIn(back)},    {Ease::EaseOutBack, Out(BackIn(back))},
        {Ease::EaseInOutBack, InOut(BackIn(back * 1.525))},
        {Ease::EaseInElastic, ElasticIn},    {Ease::EaseOutElastic, Out(ElasticIn)},
        {Ease::EaseInOutElastic, InOut(ElasticInForInOut)},
        {Ease::Spring, SpringFormula},
        {Ease::Once, [](double t) { return t; }},
        {Ease::Clamp, [](double t) { return t; }},
        {Ease::PingPong, [](double t) { return t < 0.5 ? 2 * t : 2 - 2 * t; }},
    };
}

TEST(Ease, CurvesMatchTheirTextbookFormulas) {
    // 0.1 and 0.9 besides the quarters reach the first and last arcs of the bounce.
    for (const auto& c : TextbookCurves()) {
        for (double t : {0.1, 0.25, 0.5, 0.75, 0.9}) {
            // The runtime gets a rounded time (0.9f lies about 2.4e-8 below 0.9) and calculates in
            // float, hence a tolerance and not equality.
            EXPECT_NEAR(EvaluateEase(c.ease, static_cast<float>(t)), c.reference(t), 2e-5)
                << EaseName(c.ease) << " at " << t;
        }
    }
}

TEST(Ease, SpringIsExactlyItsFormula) {
    // Other sample points and a tolerance twenty times tighter than in the table test.
    for (double t : {0.05, 0.2, 0.33, 0.5, 0.62, 0.8, 0.97}) {
        EXPECT_NEAR(EvaluateEase(Ease::Spring, static_cast<float>(t)), SpringFormula(t), 1e-6) << t;
    }
    // The spring overshoots its end before settling.
    EXPECT_GT(EvaluateEase(Ease::Spring, 0.5f), 1.0f);
}

TEST(Ease, ExpoCurvesAreExactAtTheirEnds) {
    // The bare formula 1 - 2^(-10t) stops at 1 - 1/1024 for t = 1, so exact equality holds only if
    // the ends are treated apart from it.
    EXPECT_EQ(EvaluateEase(Ease::EaseOutExpo, 1.0f), 1.0f);
    EXPECT_EQ(EvaluateEase(Ease::EaseOutExpo, 0.0f), 0.0f);
    EXPECT_EQ(EvaluateEase(Ease::EaseInExpo, 0.0f), 0.0f);
    EXPECT_EQ(EvaluateEase(Ease::EaseInOutExpo, 0.0f), 0.0f);
    EXPECT_EQ(EvaluateEase(Ease::EaseInOutExpo, 1.0f), 1.0f);
    // 2^(-10 * 0.5) is 1/32, so the middle follows the bare formula without any rescaling.
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::EaseOutExpo, 0.5f), 1.0f - 1.0f / 32.0f);
    // Just inside the ends the curves are already close to them.
    EXPECT_LT(EvaluateEase(Ease::EaseInExpo, 1e-4f), 1e-3f);
    // 1 - 2^-9.999 is about 0.99902, just above the bound: the step up to the exact end is
    // slightly less than 0.001.
    EXPECT_GT(EvaluateEase(Ease::EaseOutExpo, 1.0f - 1e-4f), 0.999f);
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsWhereItShould) {
    // Walking the code range covers a curve added inside it without a change here, but one that
    // ends back at its start must also be added to `returns`.
    for (int code = kFirstEaseCode; code <= kLastEaseCode; ++code) {
        Ease e = static_cast<Ease>(code);
        bool returns = e == Ease::Shake || e == Ease::Punch || e == Ease::PingPong;
        EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f) << EaseName(e);
        EXPECT_EQ(EvaluateEase(e, 1.0f), returns ? 0.0f : 1.0f) << EaseName(e);
        // Time outside 0..1, and NaN, is clamped.
        EXPECT_EQ(EvaluateEase(e, -3.0f), 0.0f) << EaseName(e);
        // Compared with the value at 1, not with 1 itself, because the returning curves end at 0.
        EXPECT_EQ(EvaluateEase(e, 7.0f), EvaluateEase(e, 1.0f)) << EaseName(e);
        // NaN fails every ordered comparison, so a clamp has to be written with it in mind; the
        // expected result is the start of the curve.
        EXPECT_EQ(EvaluateEase(e, std::nanf("")), 0.0f) << EaseName(e);
    }
}

TEST(Ease, ShakeAndPunchSwingAboutTheStartAndDieDown) {
    for (Ease e : {Ease::Shake, Ease::Punch}) {
        float early = 0, late = 0, lowest = 0, highest = 0;
        // Runs from 1 to 199 to leave out both ends, where the curves are 0 by rule.
        for (int i = 1; i < 200; ++i) {
            float t = i / 200.0f;
            float f = EvaluateEase(e, t);
            if (t < 0.25f) early = std::max(early, std::fabs(f));
            if (t > 0.75f) late = std::max(late, std::fabs(f));
            lowest = std::min(lowest, f);
            highest = std::max(highest, f);
        }
        EXPECT_GT(highest, 0.5f) << EaseName(e);
        EXPECT_LT(lowest, -0.1f) << EaseName(e);
        // Compares the largest swing of the last quarter with that of the first: an early peak of
        // 0.8 would allow less than 0.2 at the end.
        EXPECT_LT(late, early / 4) << EaseName(e);
    }
    // A punch moves towards the end value first.
    EXPECT_GT(EvaluateEase(Ease::Punch, 0.05f), 0.0f);
}

TEST(Ease, CodesMapToTheirCurves) {
    struct Case {
        int code;
        Ease ease;
    };
    // The codes are written as numbers and not cast from the enum, so renumbering the enum fails
    // here. Scene data may hold the same numbers, as the JSON case with 18 shows.
    const Case cases[] = {{1, Ease::Linear},        {2, Ease::EaseOutQuad},      {3, Ease::EaseInQuad},
                          {4, Ease::EaseInOutQuad}, {5, Ease::EaseInCubic},      {14, Ease::EaseInSine},
                          {18, Ease::EaseOutExpo},  {23, Ease::EaseInBounce},    {28, Ease::EaseInOutBack},
                          {31, Ease::EaseInOutElastic}, {32, Ease::Spring},      {33, Ease::Shake},
                          {34, Ease::Punch},        {35, Ease::Once},            {36, Ease::Clamp},
                          {37, Ease::PingPong},     {38, Ease::Custom}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a lookup that leaves the flag
        // unwritten fails.
        bool ok = false;
        EXPECT_EQ(EaseFromCode(c.code, &ok), c.ease) << c.code;
        EXPECT_TRUE(ok) << c.code;
    }
    // The quad family has out before in: code 2 is decelerating.
    EXPECT_GT(EvaluateEase(EaseFromCode(2), 0.25f), 0.25f);
    // At 0.25 the out curve has 0.4375 and the in curve 0.0625, on either side of the linear
    // value.
    EXPECT_LT(EvaluateEase(EaseFromCode(3), 0.25f), 0.25f);
}

TEST(Ease, UnknownCodesAndNamesLogAndEaseLinearly) {
    std::vector<std::string> errors;
    // The sink holds a reference to `errors`, so it has to be cleared before the vector goes out
    // of scope.
    SetLogSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    // 0 and 39 are the direct neighbours of the valid codes 1 to 38.
    for (int code : {0, -1, 39, 1000}) {
        bool ok = true;
        EXPECT_EQ(EaseFromCode(code, &ok), Ease::Linear) << code;
        EXPECT_FALSE(ok) << code;
    }
    // A bare prefix and a name with one letter too many must fail as well, which rules out
    // matching by the beginning of a name.
    for (const char* name : {"", "wobble", "ease", "easeOutExpoo"}) {
        bool ok = true;
        EXPECT_EQ(EaseFromName(name, &ok), Ease::Linear) << name;
        EXPECT_FALSE(ok) << name;
    }
    SetLogSink({});
    // Four codes and four names, with one error line for each failed lookup.
    EXPECT_EQ(errors.size(), 8u);
}

TEST(Ease, NamesInEveryStyleFindTheirCurve) {
    struct Case {
        const char* name;
        Ease ease;
    };
    const Case cases[] = {{"linear", Ease::Linear},          {"Linear", Ease::Linear},
                          {"easeOutExpo", Ease::EaseOutExpo}, {"EaseOutExpo", Ease::EaseOutExpo},
                          {"ease-out-expo", Ease::EaseOutExpo}, {"ease_in_out_back", Ease::EaseInOutBack},
                          {"easeOutQuad", Ease::EaseOutQuad}, {"spring", Ease::Spring},
                          {"easeSpring", Ease::Spring},       {"ping-pong", Ease::PingPong},
                          {"pingPong", Ease::PingPong},       {"easePunch", Ease::Punch}};
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(EaseFromName(c.name, &ok), c.ease) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
    // The round trip also requires the names to be distinct: two curves sharing a name could not
    // both be read back.
    for (int code = kFirstEaseCode; code <= kLastEaseCode; ++code) {
        Ease e = static_cast<Ease>(code);
        EXPECT_EQ(EaseFromName(EaseName(e)), e) << code;
    }
}

TEST(Ease, SceneFilesNameCurvesByNameOrCode) {
    struct Case {
        Json json;
        Ease ease;
    };
    const Case cases[] = {{"easeOutBack", Ease::EaseOutBack},
                          {"EaseInOutSine", Ease::EaseInOutSine},
                          {"ease-in-quad", Ease::EaseInQuad},
                          {"spring", Ease::Spring},
                          {18, Ease::EaseOutExpo}};
    for (const auto& c : cases) {
        LoadContext ctx;
        // No case expects Linear, so a Read that leaves the value untouched is noticed.
        Ease e = Ease::Linear;
        FieldCodec<Ease>::Read(c.json, e, ctx);
        EXPECT_EQ(e, c.ease) << c.json.dump();
    }
}

TEST(EaseCurve, KeysShapeTheCurve) {
    // No keys: linear.
    EXPECT_FLOAT_EQ(EvaluateCurve({}, 0.3f), 0.3f);
    // Two keys with automatic slopes: the straight line between them.
    std::vector<EaseKey> line = {{0, 0}, {1, 1}};
    for (float t : {0.1f, 0.5f, 0.8f}) EXPECT_NEAR(EvaluateCurve(line, t), t, 1e-6f);
    // Flat ends give smoothstep, 3t^2 - 2t^3.
    std::vector<EaseKey> smooth = {{0, 0, 0}, {1, 1, 0}};
    // The third number of a key is its slope. The expected value is 0.1875 - 0.03125 = 0.15625,
    // clearly apart from the linear 0.25.
    EXPECT_NEAR(EvaluateCurve(smooth, 0.25f), 3 * 0.0625f - 2 * 0.015625f, 1e-6f);
    EXPECT_NEAR(EvaluateCurve(smooth, 0.5f), 0.5f, 1e-6f);
    // The curve passes through every key and holds the outer values beyond the keys.
    std::vector<EaseKey> hump = {{0.2f, 0}, {0.5f, 1.5f}, {0.8f, 1}};
    // Key values above 1 are kept, not clamped to the 0..1 range.
    EXPECT_FLOAT_EQ(EvaluateCurve(hump, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(EvaluateCurve(hump, 0.1f), 0.0f);
    EXPECT_FLOAT_EQ(EvaluateCurve(hump, 0.9f), 1.0f);
    // A single key is a constant.
    EXPECT_FLOAT_EQ(EvaluateCurve({{0.5f, 0.7f}}, 0.9f), 0.7f);
}

}  // namespace
}  // namespace eng
