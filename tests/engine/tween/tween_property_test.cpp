/*
 * Checks that tweens write the property they are meant to write, and leave its neighbours alone.
 * The first test starts a table of one-second linear tweens together, then runs the check that
 * each starter returned at half time and at the end. The path tests sample positions frame by
 * frame, and the last test feeds in unusable arguments. All of them rely on the fixture, which
 * starts a run at frame 0, steps it by 1/60 s and collects error lines in `errors`.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tween_fixture.h"

namespace eng {
namespace {

// `what` goes into the failure message because many cases share these assertions, and the line
// number alone would not tell them apart.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Colours are compared more tightly than vectors, since no parent transform adds rounding to them.
void ExpectNear(Color actual, Color expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

// Two rotations are the same when they turn the axes the same way.
void ExpectSameRotation(Quat actual, Quat expected, const char* what) {
    // Quaternion components can't be compared directly, as q and -q are the same rotation. Two
    // turned axes are enough, because they fix the third.
    ExpectNear(actual * Vec3{1, 0, 0}, expected * Vec3{1, 0, 0}, what);
    ExpectNear(actual * Vec3{0, 1, 0}, expected * Vec3{0, 1, 0}, what);
}

TEST_F(TweenTest, EveryPropertyMovesAlongTheCurveToItsEndValue) {
    // A turned, scaled, moved parent, so world and local values differ.
    GameObject* parent = Make("parent", {10, 0, 0});
    // Together with the scale below, one local unit along x becomes two world units along the y
    // axis, so mixing up the two spaces gives clearly wrong numbers.
    parent->transform().SetLocalRotation(Quat::Euler({0, 0, 90}));
    parent->transform().SetLocalScale({2, 2, 2});
    // The last argument gives the object the RectTransform that the next line uses.
    GameObject* canvas = World::Create("canvas", nullptr, true);
    canvas->rectTransform()->SetFixedSize(true, {1920, 1080});

    // Each case makes its objects, starts a linear 1 s tween and returns the check of the values
    // expected at the eased factor f.
    struct Case {
        const char* name;
        // The outer function runs once before the first frame, the inner one at each checkpoint.
        // The inner ones capture by value, because the locals of the starter are gone when they
        // run.
        std::function<std::function<void(float)>()> start;
    };
    const Case cases[] = {
        {"world position under a turned parent",
         [&] {
             GameObject* go = World::Create("c", parent);
             go->transform().SetLocalPosition({1, 0, 0});
             // Read back in world space before the tween starts, as the local position (1, 0, 0)
             // says little about it under this parent.
             Vec3 from = go->transform().position();
             Tweens::Move(go, {14, 2, -1}).SetEase(Ease::Linear);
             return [=](float f) { ExpectNear(go->transform().position(), Lerp(from, {14, 2, -1}, f), "world"); };
         }},
        {"local position",
         [&] {
             GameObject* go = World::Create("c", parent);
             go->transform().SetLocalPosition({0, 1, 0});
             // The expected values are plain local numbers: the turn and scale of the parent must
             // play no part in them.
             Tweens::MoveLocal(go, {1, 2, 3}).SetEase(Ease::Linear);
             return [=](float f) { ExpectNear(go->transform().localPosition(), Lerp(Vec3{0, 1, 0}, Vec3{1, 2, 3}, f), "local"); };
         }},
        {"world axes driven by two tweens at once",
         [&] {
             GameObject* go = Make("c", {1, 2, 3});
             // Both tweens write the same position in the same frame, so each may change its own
             // axis only. One that wrote back a whole stored start position would undo the other.
             // Halfway the object is at (3, 0, 3).
             Tweens::MoveX(go, 5).SetEase(Ease::Linear);
             Tweens::MoveY(go, -2).SetEase(Ease::Linear);
             return [=](float f) { ExpectNear(go->transform().position(), {Lerp(1, 5, f), Lerp(2, -2, f), 3}, "x and y"); };
         }},
        {"world z under a parent",
         [&] {
             GameObject* go = World::Create("c", parent);
             // World x and y are kept to prove that they hold still, although the local axes of
             // the child are turned against the world axes.
             Vec3 from = go->transform().position();
             Tweens::MoveZ(go, 4).SetEase(Ease::Linear);
             return [=](float f) { ExpectNear(go->transform().position(), {from.x, from.y, Lerp(from.z, 4, f)}, "z"); };
         }},
        {"anchored position",
         [&] {
             GameObject* go = World::Create("r", canvas, true);
             // Setting all three parts matters because the target also moves z, from 0 to 5.
             go->rectTransform()->SetAnchoredPosition3D({10, 20, 0});
             Tweens::MoveAnchored(go, {50, -20, 5}).SetEase(Ease::Linear);
             return [=](float f) {
                 ExpectNear(go->rectTransform()->anchoredPosition3D(), Lerp(Vec3{10, 20, 0}, Vec3{50, -20, 5}, f), "anchored");
             };
         }},
        {"one anchored axis",
         [&] {
             GameObject* go = World::Create("r", canvas, true);
             // The 7 has to survive a tween that drives y alone.
             go->rectTransform()->SetAnchoredPosition({7, 0});
             Tweens::MoveAnchoredY(go, 100).SetEase(Ease::Linear);
             return [=](float f) {
                 ExpectNear(go->rectTransform()->anchoredPosition3D(), {7, Lerp(0, 100, f), 0}, "anchored y");
             };
         }},
        {"rectangle size",
         [&] {
             GameObject* go = World::Create("r", canvas, true);
             // The start size is read from the object and not assumed, so the case doesn't depend
             // on the default size of a new rectangle.
             Vec2 from = go->rectTransform()->size();
             Tweens::Size(go, {300, 50}).SetEase(Ease::Linear);
             return [=](float f) { ExpectNear(Vec3(go->rectTransform()->size()), Vec3(Lerp(from, {300, 50}, f)), "size"); };
         }},
        {"local scale",
         [&] {
             GameObject* go = Make("c");
             Tweens::Scale(go, {2, 3, 4}).SetEase(Ease::Linear);
             return [=](float f) { ExpectNear(go->transform().localScale(), Lerp(Vec3{1, 1, 1}, Vec3{2, 3, 4}, f), "scale"); };
         }},
        {"Euler angles the short way round",
         [&] {
             GameObject* go = Make("c");
             go->transform().SetLocalEulerAngles({0, 0, -10});  // reads back as 350
             // The end angle is taken relative to the start: from 350 to 10 is a turn of +20
             // degrees, which passes 0 at half time. Interpolating the raw numbers would pass 180
             // there.
             Tweens::RotateEuler(go, {0, 0, 10}).SetEase(Ease::Linear);
             return [=](float f) {
                 ExpectSameRotation(go->transform().localRotation(), Quat::Euler({0, 0, Lerp(-10, 10, f)}), "short way");
             };
         }},
        {"Euler angles from a given start, a whole turn",
         [&] {
             GameObject* go = Make("c");
             // With a start given by SetFrom the angles are used as they are, so 0 to 360 is a
             // full turn and not a turn of nothing. The check at half time, 180 degrees, tells the
             // two apart; at the end both look the same.
             Tweens::RotateEuler(go, {0, 0, 360}).SetEase(Ease::Linear).SetFrom(Vec3{0, 0, 0});
             return [=](float f) {
                 ExpectSameRotation(go->transform().localRotation(), Quat::Euler({0, 0, 360 * f}), "whole turn");
             };
         }},
        {"a turn about a world axis under a turned parent",
         [&] {
             GameObject* go = World::Create("c", parent);
             go->transform().SetLocalRotation(Quat::Euler({0, 30, 0}));
             Quat from = go->transform().rotation();
             Tweens::RotateAround(go, {1, 0, 0}, 90).SetEase(Ease::Linear);
             return [=](float f) {
                 // The turn stands on the left of the start rotation, which makes x a world axis.
                 // On the right it would be the object's own x axis, already turned by its parent
                 // and by 30 degrees of its own.
                 ExpectSameRotation(go->transform().rotation(), Quat::AngleAxis(90 * f, {1, 0, 0}) * from, "about x");
             };
         }},
        {"the UI colour and no other",
         [&] {
             GameObject* go = Make("c");
             // The sprite colour is added before the UI colour, so a tween that simply took the
             // first colour target on the object would fail.
             auto* sprite = go->AddComponent<FakeColor>(1);
             auto* ui = go->AddComponent<FakeColor>(0);
             Tweens::Color(go, {1, 0, 0, 0.5f}).SetEase(Ease::Linear);
             return [=](float f) {
                 ExpectNear(ui->color, Lerp(Color::White(), {1, 0, 0, 0.5f}, f), "UI colour");
                 ExpectNear(sprite->color, Color::White(), "untouched sprite colour");
             };
         }},
        {"sprite and material colours",
         [&] {
             GameObject* go = Make("c");
             auto* ui = go->AddComponent<FakeColor>(0);
             auto* sprite = go->AddComponent<FakeColor>(1);
             auto* material = go->AddComponent<FakeColor>(2);
             // Two colour tweens run on one object at once, each bound to the component of its own
             // kind: 1 for the sprite and 2 for the material.
             Tweens::SpriteColor(go, {0, 1, 0, 1}).SetEase(Ease::Linear);
             Tweens::MaterialColor(go, {0, 0, 1, 1}).SetEase(Ease::Linear);
             return [=](float f) {
                 ExpectNear(sprite->color, Lerp(Color::White(), {0, 1, 0, 1}, f), "sprite colour");
                 ExpectNear(material->color, Lerp(Color::White(), {0, 0, 1, 1}, f), "material colour");
                 ExpectNear(ui->color, Color::White(), "untouched UI colour");
             };
         }},
        {"alpha alone",
         [&] {
             GameObject* go = Make("c");
             auto* ui = go->AddComponent<FakeColor>(0);
             // Three different channel values, so that a tween overwriting or swapping red, green
             // and blue would show.
             ui->color = {0.5f, 0.6f, 0.7f, 1};
             auto* material = go->AddComponent<FakeColor>(2);
             Tweens::Alpha(go, 0.2f).SetEase(Ease::Linear);
             Tweens::MaterialAlpha(go, 0).SetEase(Ease::Linear);
             return [=](float f) {
                 ExpectNear(ui->color, {0.5f, 0.6f, 0.7f, Lerp(1, 0.2f, f)}, "UI alpha");
                 ExpectNear(material->color, {1, 1, 1, Lerp(1, 0, f)}, "material alpha");
             };
         }},
        {"fill amount",
         [&] {
             GameObject* go = Make("c");
             auto* fill = go->AddComponent<FakeFill>();
             Tweens::Fill(go, 0.8f).SetEase(Ease::Linear);
             // The fill starts at 0, so the expected value is just the end value times f: 0.4
             // halfway.
             return [=](float f) { EXPECT_NEAR(fill->fill, 0.8f * f, 1e-5f) << "fill"; };
         }},
        {"plain values",
         [&] {
             // The callbacks go on writing after this starter has returned, so the values live on
             // the heap, shared by the callback and the check.
             auto last = std::make_shared<float>(0);
             auto last3 = std::make_shared<Vec3>();
             // A value tween needs no object; with nullptr it runs for its own sake and reports
             // through the callback.
             Tweens::Value(nullptr, 2.0f, 4.0f, 1.0f, [last](float v) { *last = v; }).SetEase(Ease::Linear);
             Tweens::Value(nullptr, Vec3{1, 1, 1}, Vec3{3, 5, 7}, 1.0f, [last3](Vec3 v) { *last3 = v; })
                 .SetEase(Ease::Linear);
             return [=](float f) {
                 EXPECT_NEAR(*last, Lerp(2, 4, f), 1e-5f) << "value";
                 ExpectNear(*last3, Lerp(Vec3{1, 1, 1}, Vec3{3, 5, 7}, f), "vector value");
             };
         }},
    };
    std::vector<std::function<void(float)>> checks;
    // Everything starts before the first step, so the tweens advance together and frame 30 is half
    // time for all of them.
    for (const auto& c : cases) checks.push_back(c.start());
    StepTo(30);
    for (auto& check : checks) check(0.5f);
    StepTo(60);
    for (auto& check : checks) check(1.0f);
    // The default and the given durations are both one second, so no tween may be left after frame
    // 60.
    EXPECT_EQ(Tweens::Count(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TweenTest, PathPassesSmoothlyThroughEveryPoint) {
    const std::vector<Vec3> points = {{0, 0, 0}, {2, 1, 0}, {4, -1, 0}, {6, 0, 1}};
    // Stands far from the path: with several points the path starts at its first point, not at the
    // object.
    GameObject* go = Make("a", {9, 9, 9});
    Tweens::MovePath(go, points, 2).SetEase(Ease::Linear);
    std::vector<Vec3> trail;
    // Two seconds are 120 frames, so the last sample is taken in the frame that ends the tween.
    for (int i = 0; i < 120; ++i) {
        Step();
        trail.push_back(go->transform().position());
    }
    // Exact equality: the end is set to the last point and not left to the rounding of the curve.
    EXPECT_EQ(trail.back(), points.back());
    float shortest = 1e9f, longest = 0;
    for (size_t i = 1; i < trail.size(); ++i) {
        // The distance between neighbouring samples is the pace per frame. The points are unevenly
        // spaced, so giving each segment the same time would make this vary.
        float d = Distance(trail[i - 1], trail[i]);
        shortest = std::min(shortest, d);
        longest = std::max(longest, d);
    }
    // It keeps an even pace along the curve, with no jumps.
    EXPECT_LT(longest, shortest * 1.2f);
    // The first sample is already one step along the path, so it may be up to one step from the
    // first point; the one percent is slack for rounding.
    EXPECT_LT(Distance(trail.front(), points.front()), longest * 1.01f);
    // The inner points only, as both ends are checked above.
    for (size_t p = 1; p + 1 < points.size(); ++p) {
        float nearest = 1e9f;
        for (Vec3 q : trail) nearest = std::min(nearest, Distance(q, points[p]));
        // Samples fall on either side of a point, so the nearer one is at most about half a step
        // away.
        EXPECT_LT(nearest, longest * 0.51f) << "point " << p;
    }
}

TEST_F(TweenTest, PathsMeetEvenlySpacedPointsOnTime) {
    // Evenly spaced points on a line make a straight path walked at one pace.
    GameObject* go = Make("a");
    // Three units in three seconds: x is 1 at frame 60 and 2 at frame 120.
    Tweens::MovePath(go, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 3).SetEase(Ease::Linear);
    // A single point is reached from where the object stands; local paths live in the parent's space.
    GameObject* single = Make("single", {1, 0, 0});
    // No duration is given, so the default second applies; from 1 to 3 the object is at 2 in frame
    // 30.
    Tweens::MovePath(single, {{3, 0, 0}}).SetEase(Ease::Linear);
    GameObject* parent = Make("parent", {0, 10, 0});
    GameObject* local = World::Create("local", parent);
    Tweens::MovePathLocal(local, {{0, 0, 0}, {0, 3, 0}}, 1).SetEase(Ease::Linear);
    StepTo(30);
    EXPECT_NEAR(X(single), 2, 1e-4);
    // The local y is 1.5 at half time, and the parent at y = 10 makes that 11.5 in the world.
    ExpectNear(local->transform().position(), {0, 11.5f, 0}, "local path");
    StepTo(60);
    EXPECT_NEAR(X(go), 1, 1e-4);
    EXPECT_EQ(X(single), 3.0f);
    EXPECT_EQ(local->transform().localPosition(), (Vec3{0, 3, 0}));
    StepTo(120);
    EXPECT_NEAR(X(go), 2, 1e-4);
    StepTo(180);
    EXPECT_EQ(X(go), 3.0f);
}

TEST_F(TweenTest, BadInputLogsOneLineAndGoesOn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<TweenHandle(GameObject*)> make;
        bool makesTween;
    };
    // The last field divides the cases. False means that the call can't work at all and returns an
    // empty handle; true means that one setting is refused while the tween itself goes on.
    const Case cases[] = {
        {"no object", [](GameObject*) { return Tweens::Move(nullptr, {1, 0, 0}); }, false},
        {"anchored move without a RectTransform", [](GameObject* go) { return Tweens::MoveAnchored(go, {1, 0, 0}); }, false},
        {"size without a RectTransform", [](GameObject* go) { return Tweens::Size(go, {1, 1}); }, false},
        {"colour without a colour", [](GameObject* go) { return Tweens::Color(go, Color::Black()); }, false},
        {"material colour with only a UI colour",
         [](GameObject* go) {
             // Adds a colour of the wrong kind, so the lookup has to compare kinds and not just
             // find any colour.
             go->AddComponent<FakeColor>(0);
             return Tweens::MaterialColor(go, Color::Black());
         },
         false},
        {"fill without a fill amount", [](GameObject* go) { return Tweens::Fill(go, 1); }, false},
        {"path without points", [](GameObject* go) { return Tweens::MovePath(go, {}); }, false},
        {"path through a point that is not a number", [=](GameObject* go) { return Tweens::MovePath(go, {{0, 0, 0}, {nan, 0, 0}}); }, false},
        {"turn about no axis", [](GameObject* go) { return Tweens::RotateAround(go, {0, 0, 0}, 90); }, false},
        {"duration that is not a number", [=](GameObject* go) { return Tweens::MoveX(go, 1, nan); }, true},
        {"negative duration", [](GameObject* go) { return Tweens::MoveX(go, 1, -2); }, true},
        {"duration set to infinity",
         [](GameObject* go) { return Tweens::MoveX(go, 1, 0).SetDuration(std::numeric_limits<float>::infinity()); }, true},
        {"delay that is not a number", [=](GameObject* go) { return Tweens::MoveX(go, 1, 0).SetDelay(nan); }, true},
        {"speed of zero", [](GameObject* go) { return Tweens::MoveX(go, 1, 0).SetSpeed(0); }, true},
        {"speed that is not a number", [=](GameObject* go) { return Tweens::MoveX(go, 1, 0).SetSpeed(nan); }, true},
        {"start value of the wrong width", [](GameObject* go) { return Tweens::MoveX(go, 1, 0).SetFrom(Vec3{5, 5, 5}); }, true},
        {"completion message without a receiver",
         [](GameObject* go) { return Tweens::MoveX(go, 1, 0).SetOnComplete(nullptr, "Arrived"); }, true},
        {"ease outside the codes", [](GameObject* go) { return Tweens::MoveX(go, 1, 0).SetEase(static_cast<Ease>(77)); }, true},
        {"loop type outside the kinds",
         [](GameObject* go) { return Tweens::MoveX(go, 1, 0).SetLoop(static_cast<LoopType>(9)); }, true},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the count below belongs to this call alone.
        errors.clear();
        GameObject* go = Make(c.name);
        TweenHandle h = c.make(go);
        // Counted before the step, so the line has to be logged by the call that gets the bad
        // value, not later when the tween runs.
        EXPECT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(static_cast<bool>(h), c.makesTween) << c.name;
        Step();
        if (c.makesTween) {
            // What stays valid still plays: a zero-length move to x = 1.
            EXPECT_EQ(X(go), 1.0f) << c.name;
            // Finished after a single step: the refused durations, delays, speeds and loop type
            // leave neither a wait nor an endless tween behind.
            EXPECT_FALSE(h.IsActive()) << c.name;
        }
    }
    // An empty handle, and object calls without an object, do nothing.
    errors.clear();
    TweenHandle none;
    // The setters return a handle even when there is no tween, so a chain can follow a refused
    // call without a check in between.
    none.SetEase(Ease::Spring).SetDelay(1).SetOnComplete([] {}).SetFrom(1.0f).Pause();
    none.Cancel();
    Tweens::Cancel(nullptr);
    Tweens::Pause(nullptr);
    EXPECT_FALSE(Tweens::IsTweening(nullptr));
    EXPECT_FALSE(none.IsActive());
    // The refused call has already logged its line; using its empty handle adds no more.
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace eng
