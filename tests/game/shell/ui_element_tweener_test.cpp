// The UI element tweener: its three kinds of tween with and without SuddenMove, the defaults of a
// tween description, plays on every enable, bad entries, and descriptions read from a scene file.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "game/shell/ui_element_tweener.h"
#include "tests/game/shell/shell_test_support.h"

namespace {

using game::TweenProperties;
using game::TweenType;
using game::UIElementTweener;

// With constant speed the value halfway through the time is the mean of start and end, which the
// checks in the middle of a tween rely on.
constexpr int kLinear = 1;

void ExpectNear(eng::Vec3 a, eng::Vec3 b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class UiTweener : public shelltest::ShellTest {
protected:
    // An element on an overlay canvas, at anchored position (300, -200), turned 30 degrees and
    // scaled 2; its tweener gets `entries` before the element is enabled.
    UIElementTweener* MakeElement(std::vector<TweenProperties> entries) {
        eng::GameObject* canvas = eng::World::Create("Canvas", nullptr, true);
        canvas->AddComponent<eng::Canvas>();
        element = eng::World::Create("Element", canvas, true);
        // Kept off while it is built, so that the tweener is first enabled with its entries in
        // place. Entries marked OnStartPlay play on enabling and would be missed if the list were
        // filled afterwards.
        element->SetActive(false);
        element->rectTransform()->SetAnchoredPosition({300, -200});
        element->transform().SetLocalEulerAngles({0, 0, 30});
        element->transform().SetLocalScale({2, 2, 2});
        auto* t = element->AddComponent<UIElementTweener>();
        t->tweenProperties = std::move(entries);
        element->SetActive(true);
        return t;
    }
    eng::Vec3 Anchored() const { return element->rectTransform()->anchoredPosition3D(); }
    float Turn() const { return element->transform().localEulerAngles().z; }
    // One axis is enough, since the tests scale all three axes alike.
    float Size() const { return element->transform().localScale().x; }

    // The element made last. The world owns it, so after Restart the pointer is stale until
    // MakeElement sets it again.
    eng::GameObject* element = nullptr;
};

TEST_F(UiTweener, PositionTweenMovesTheAnchoredPositionAndSuddenMoveFirstJumpsInTheWorld) {
    for (bool sudden : {false, true}) {
        SCOPED_TRACE(sudden ? "SuddenMove" : "from where it is");
        TweenProperties p;
        p.tweenType = TweenType::position;
        p.initialVector = {1000, 700, 0};
        p.finalVector = {-100, 50, 0};
        p.animationType = kLinear;
        p.SuddenMove = sudden;
        UIElementTweener* t = MakeElement({p});
        Step();
        t->PlayTween(0);
        // A tween without a wait starts in the frame after PlayTween. This frame therefore shows
        // the starting value, and the tween's own time counts from here.
        Step();
        if (sudden) {
            ExpectNear(element->transform().position(), p.initialVector, 1e-3f, "jumped to the world position");
            EXPECT_NE(Anchored().xy(), p.initialVector.xy()) << "world and canvas units differ";
        } else {
            ExpectNear(Anchored(), {300, -200, 0}, 1e-3f, "starts where it is");
        }
        // Read back instead of computed: after a sudden move the start is a world position, and
        // its canvas coordinates depend on the canvas.
        const eng::Vec3 start = Anchored();
        Step(30);
        // The tolerance is a fiftieth of the way, a little more than the sixtieth covered in one
        // frame. From 300 to -100 that is 8 units against 6.7 a frame.
        ExpectNear(Anchored(), Lerp(start, p.finalVector, 0.5f), std::abs(p.finalVector.x - start.x) / 50, "halfway");
        // 30 + 31 = 61 frames, one more than the default second needs.
        Step(31);
        ExpectNear(Anchored(), p.finalVector, 1e-3f, "at the end");
        // Ends the run with its canvas and element, so the next pass starts in an empty world.
        Restart();
    }
}

TEST_F(UiTweener, RotationTweenTurnsToTheFinalAnglesAndSuddenMoveFirstJumps) {
    for (bool sudden : {false, true}) {
        SCOPED_TRACE(sudden ? "SuddenMove" : "from where it is");
        TweenProperties p;
        p.tweenType = TweenType::rotation;
        p.initialVector = {0, 0, 90};
        p.finalVector = {0, 0, 180};
        p.animationType = kLinear;
        p.SuddenMove = sudden;
        UIElementTweener* t = MakeElement({p});
        Step();
        t->PlayTween(0);
        Step();
        // The jump replaces the element's own 30 degrees by the initial 90. Halfway to 180 is then
        // 135 instead of 105, so the two cases can't be mistaken for each other.
        const float start = sudden ? 90 : 30;
        EXPECT_NEAR(Turn(), start, 1e-3);
        Step(30);
        EXPECT_NEAR(Turn(), (start + 180) / 2, 2.0);
        Step(31);
        EXPECT_NEAR(Turn(), 180, 1e-3);
        Restart();
    }
}

TEST_F(UiTweener, ScaleTweenAlwaysStartsFromItsInitialScale) {
    struct Case {
        bool sudden;
        float wait;
    };
    // The wait of 0.5 s is 30 frames. A wait of 0 still takes one frame, which is why waitFrames
    // is at least 1 and the Step before the check then runs no frame at all.
    for (Case c : {Case{false, 0}, Case{true, 0}, Case{false, 0.5f}}) {
        SCOPED_TRACE(std::string(c.sudden ? "SuddenMove" : "no SuddenMove") + ", wait " + std::to_string(c.wait));
        TweenProperties pop;
        pop.tweenType = TweenType::scale;
        pop.initialVector = {0, 0, 0};
        pop.finalVector = {1, 1, 1};
        pop.waitInStart = c.wait;
        pop.animationType = kLinear;
        pop.SuddenMove = c.sudden;
        UIElementTweener* t = MakeElement({pop});
        Step();
        // It pops in from nothing every time it plays.
        for (int play = 0; play < 2; ++play) {
            t->PlayTween(0);
            // The wait ends after waitInStart seconds, and never before the next frame.
            const int waitFrames = std::max(1, static_cast<int>(std::lround(c.wait * 60)));
            Step(waitFrames - 1);
            // The first play finds the scale 2 given by MakeElement, the second the scale 1 left
            // by the first. The initial scale must not be applied while the wait is still running.
            EXPECT_EQ(Size(), play == 0 ? 2.0f : 1.0f) << "nothing happens before the wait is over";
            Step();
            // Holds with and without SuddenMove: unlike position and rotation, a scale tween takes
            // its initial value in both cases.
            EXPECT_EQ(Size(), 0.0f);
            Step(30);
            EXPECT_NEAR(Size(), 0.5f, 0.02f);
            Step(31);
            EXPECT_EQ(Size(), 1.0f);
        }
        Restart();
    }
}

TEST_F(UiTweener, AnEntryWithAllDefaultsMovesToTheAnchoredOriginWithEaseInOutBackInOneSecond) {
    const TweenProperties d;
    EXPECT_EQ(d.tweenType, TweenType::position);
    EXPECT_EQ(d.initialVector, eng::Vec3::Zero());
    EXPECT_EQ(d.finalVector, eng::Vec3::Zero());
    EXPECT_EQ(d.waitInStart, 0.0f);
    EXPECT_EQ(d.time, 1.0f);
    EXPECT_EQ(d.animationType, 28);
    EXPECT_FALSE(d.OnStartPlay);
    EXPECT_FALSE(d.SuddenMove);

    UIElementTweener* t = MakeElement({d});
    Step();
    t->PlayTween(0);
    float farthest = 0;
    // The first of these frames only starts the tween, so after 60 frames it has run for 59. The
    // Step after the loop completes the second, and the element lands exactly on the origin.
    for (int i = 0; i < 60; ++i) {
        Step();
        farthest = std::max(farthest, Anchored().x);
    }
    EXPECT_GT(farthest, 300.0f) << "ease-in-out-back first backs away from the target";
    EXPECT_NE(Anchored(), eng::Vec3::Zero()) << "a second has not yet passed since the tween started";
    Step();
    EXPECT_EQ(Anchored(), eng::Vec3::Zero());
}

TEST_F(UiTweener, EntriesMarkedOnStartPlayPlayEveryTimeTheElementIsEnabled) {
    TweenProperties pop;
    pop.tweenType = TweenType::scale;
    pop.finalVector = {1, 1, 1};
    pop.OnStartPlay = true;
    TweenProperties notMarked;
    notMarked.tweenType = TweenType::scale;
    // Start and end are both 3, so if this entry played by mistake, the scale would show 3 instead
    // of the values of the first entry.
    notMarked.initialVector = notMarked.finalVector = {3, 3, 3};
    TweenProperties turn;
    turn.tweenType = TweenType::rotation;
    turn.finalVector = {0, 0, 90};
    turn.OnStartPlay = true;
    UIElementTweener* t = MakeElement({pop, notMarked, turn});
    // MakeElement doesn't set this field; the tweener fills it in from its own object.
    EXPECT_EQ(t->rectTransform.Get(), element->rectTransform());
    Step();
    EXPECT_EQ(Size(), 0.0f);
    Step(61);
    EXPECT_EQ(Size(), 1.0f);
    EXPECT_NEAR(Turn(), 90, 1e-3);

    element->SetActive(false);
    // 5 is neither the start nor the end of the tween, so the 0 seen in the next frame can only
    // come from a new play.
    element->transform().SetLocalScale({5, 5, 5});
    element->SetActive(true);
    Step();
    EXPECT_EQ(Size(), 0.0f) << "enabled again, it plays again";
    Step(61);
    EXPECT_EQ(Size(), 1.0f);
}

TEST_F(UiTweener, AnUnknownIndexOrKindStartsNothing) {
    TweenProperties odd;
    odd.tweenType = static_cast<TweenType>(7);
    odd.initialVector = {0, 0, 0};
    UIElementTweener* t = MakeElement({odd});
    Step();
    // With one entry, -1 and 1 are just outside the list on either side, while 0 is a good index
    // whose kind, 7, is none of the three.
    for (int i : {-1, 1, 0}) t->PlayTween(i);
    // Longer than the default second, so a tween started by mistake would have shown its effect by
    // now.
    Step(70);
    EXPECT_FALSE(eng::Tweens::IsTweening(element));
    EXPECT_EQ(Anchored(), (eng::Vec3{300, -200, 0}));
    EXPECT_EQ(Size(), 2.0f);
    EXPECT_EQ(CountContaining(problems, "has no tween"), 2);
    EXPECT_EQ(problems.size(), 2u);
}

TEST_F(UiTweener, SceneFilesDescribeTweensByNameOrNumber) {
    ASSERT_TRUE(eng::SceneManager::LoadScene("Tweeners", "direct"));
    Step();
    eng::GameObject* chain = eng::SceneManager::activeScene()->Find("Canvas/Chain");
    ASSERT_NE(chain, nullptr);
    auto* t = chain->GetComponent<UIElementTweener>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(t->tweenProperties.size(), 3u);
    EXPECT_EQ(t->IndexesToRun, (std::vector<int32_t>{1, 0}));

    const TweenProperties& defaults = t->tweenProperties[0];
    EXPECT_EQ(defaults.tweenType, TweenType::position);
    EXPECT_EQ(defaults.time, 1.0f);
    EXPECT_EQ(defaults.animationType, 28);
    EXPECT_FALSE(defaults.OnStartPlay);
    const TweenProperties& pop = t->tweenProperties[1];
    EXPECT_EQ(pop.tweenType, TweenType::scale);
    EXPECT_EQ(pop.finalVector, eng::Vec3::One());
    EXPECT_EQ(pop.waitInStart, 0.25f);
    EXPECT_EQ(pop.time, 0.5f);
    EXPECT_EQ(pop.animationType, 32);
    EXPECT_TRUE(pop.OnStartPlay);
    EXPECT_EQ(t->tweenProperties[2].tweenType, TweenType::rotation);
    EXPECT_TRUE(t->tweenProperties[2].SuddenMove);

    // The marked entry plays as the scene starts: after its wait the chain pops in with a spring.
    EXPECT_EQ(chain->transform().localScale(), eng::Vec3::One());
    // The wait of 0.25 s is 15 frames, so the scale must drop to its initial 0 within 20.
    ASSERT_TRUE(StepUntil([&] { return chain->transform().localScale().x == 0; }, 20));
    float highest = 0;
    // 40 frames cover the 0.5 s of the tween, which is 30 frames, and leave it time to settle at
    // its final scale.
    for (int i = 0; i < 40; ++i) {
        Step();
        highest = std::max(highest, chain->transform().localScale().x);
    }
    EXPECT_GT(highest, 1.0f) << "the spring overshoots";
    EXPECT_EQ(chain->transform().localScale(), eng::Vec3::One());

    // Buttons and scripts reach PlayTween by name.
    ASSERT_TRUE(eng::CallMethod(*t, "PlayTween", 2));
    // One frame to start the tween, 60 for a second, and one to spare.
    Step(62);
    EXPECT_NEAR(chain->transform().localEulerAngles().z, 45, 1e-3);
}

}  // namespace
