// The 3D washroom's chain of phases over the fixture stage, played through the scripted pointer as
// a player would: each phase begins only when the one before has reported, and completion
// advances the progress and opens the furniture swap.
#include "tests/game/mode3d/mode3d_test_support.h"

#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace mode3dtest {
namespace {

using eng::GameObject;
using eng::Vec3;

class Flow : public Mode3DTest {};

// Builds std::string elements from the literals, so comparing with Phases() compares text and not
// pointers.
std::vector<std::string> Names(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

TEST_F(Flow, EachPhaseStartsOnlyWhenTheOneBeforeReports) {
    Enter(0);
    EXPECT_EQ(Phases(), Names({"drain"}));
    // Nothing but the pipe can be picked before the water is gone.
    EXPECT_FALSE(At("0/2/0")->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_FALSE(At("0/4/0")->GetComponent<eng::BoxCollider>()->enabled());

    Seconds(0.6);
    GameObject* pipe = At("0/0/0");
    // Only y comes from the drain. The pipe keeps its own x, so the drag pulls it along one world
    // axis.
    Drag(pipe, ScreenOf(Vec3{pipe->transform().position().x, At("0/1/0/0")->transform().position().y, 10}));
    ASSERT_TRUE(StepUntil([&] { return Phases().size() == 2; }, 6));
    EXPECT_EQ(Phases().back(), "floating objects");

    for (int i = 0; i < 2; ++i) {
        DragOnto(At("0/2/" + std::to_string(i)), At("0/3/" + std::to_string(i)));
        // A placed object is switched off but keeps its index under 0/2, so the same path can be
        // asked again until it goes inactive.
        ASSERT_TRUE(StepUntil([&] { return !At("0/2/" + std::to_string(i))->activeSelf(); }, 3));
    }
    // Two placed objects change nothing in the flow.
    EXPECT_EQ(gp->placeableItemsCount, 2);
    EXPECT_EQ(Phases().size(), 2u);
    // The first cloth still has no tween, so the clothes phase has not begun to act. The third
    // object, dropped next, is what brings it on.
    EXPECT_FALSE(eng::Tweens::IsTweening(At("0/4/0")));
    DragOnto(At("0/2/2"), At("0/3/2"));
    ASSERT_TRUE(StepUntil([&] { return Phases().size() == 3; }, 3));
    EXPECT_EQ(Phases().back(), "clothes");
    EXPECT_TRUE(At("0/5")->GetComponent<eng::BoxCollider>()->enabled());

    Seconds(1.1);
    GameObject* bucket = At("0/5");
    const Vec3 bucketHome = bucket->transform().position();
    DragOnto(At("0/4/0"), bucket);
    Seconds(0.5);
    // The same path now names the other cloth: the first has left 0/4 for the bucket, so the
    // former child 1 has become child 0.
    DragOnto(At("0/4/0"), bucket);
    // The bucket waits for the last cloth to finish shrinking into it.
    EXPECT_EQ(bucket->transform().position(), bucketHome);
    EXPECT_EQ(Phases().size(), 3u);
    ASSERT_TRUE(StepUntil([&] { return Phases().size() == 4; }, 3));
    EXPECT_EQ(Phases().back(), "trash");
    // The wait above stops on the frame in which "trash" is logged, so the bucket has to be in
    // place by the time the phase is reported, not some time later.
    EXPECT_EQ(bucket->transform().position(), At("0/6")->transform().position());
    EXPECT_EQ(bucket->childCount(), 5) << "two slots, the indicator and the two clothes";

    GameObject* bin = At("0/0/1");
    // The drop point is worked out once, from where the bin is when the drag begins, so a bin
    // still on its way could be missed. Hence the wait for its exact resting position.
    ASSERT_TRUE(StepUntil([&] { return bin->transform().position() == At("0/0/2")->transform().position(); }, 2));
    Step();
    // Trash goes to bin slots 1, 2, ... in the order it is dropped: here the second object first.
    GameObject* second = At("0/7/1");
    // The pointer is taken before the drop because the drop moves the object under the bin, and
    // 0/7/1 no longer leads to it.
    DragOnto(second, bin);
    Seconds(0.35);
    EXPECT_EQ(second->parent(), bin);
    EXPECT_LT(Distance(second->transform().position(), bin->child(1)->transform().position()), 1e-3f);
    EXPECT_EQ(Phases().size(), 4u);
    // Taking child 1 away does not shift the child before it, so index 0 is still the first
    // object.
    DragOnto(At("0/7/0"), bin);
    ASSERT_TRUE(StepUntil([&] { return Phases().size() == 5; }, 3));
    EXPECT_EQ(Phases().back(), "tool 0");

    for (int k = 0; k < 6; ++k) {
        UseTool(k);
        // After tool 5 the controller reports "done", not "tool 6", so this wait applies to k = 0
        // to 4 only.
        if (k < 5) {
            ASSERT_TRUE(StepUntil([&] { return Phases().back() == "tool " + std::to_string(k + 1); }, 5));
        }
    }
    ASSERT_TRUE(StepUntil([&] { return Phases().back() == "done"; }, 5));
    EXPECT_EQ(game::GlobalValues::cleanablewashroom, 1);
    EXPECT_FALSE(game::GlobalValues::allWashroomCleaned);
    Seconds(1);
    for (int j = 0; j < 9; ++j) {
        GameObject* b = Ui("4/" + std::to_string(j));
        EXPECT_TRUE(b->activeSelf());
        EXPECT_EQ(b->transform().localScale(), Vec3::One());
    }
    EXPECT_EQ(Ui("6")->transform().localScale(), Vec3::One());
    // GoogleTest evaluates the streamed part only when the check fails, so front() is never called
    // on an empty list. Other checks of this form rely on the same rule.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(Flow, SidePanelPagesAndButtonsFollowTheToolIndex) {
    Enter(0);
    struct Case {
        int tool, page, button;
    };
    // Each page holds two buttons, so page = tool / 2 and button = tool % 2: tool 3 gives page 1,
    // button 1. UseTool() finds its button by the same rule.
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 1, 0}, Case{3, 1, 1}, Case{4, 2, 0}, Case{5, 2, 1}}) {
        gp->selectedItemToUse = c.tool;
        // Sets the tool index and opens the panel directly, without playing the earlier phases.
        gp->SidePanelAnimation();
        Seconds(0.6);
        for (int p = 0; p < 3; ++p) EXPECT_EQ(Ui("2/0/" + std::to_string(p))->activeSelf(), p == c.page) << c.tool;
        EXPECT_TRUE(Ui("2/0/" + std::to_string(c.page) + "/" + std::to_string(c.button))->GetComponent<eng::Button>()->enabled())
            << c.tool;
        EXPECT_TRUE(eng::Tweens::IsTweening(Ui("2/0/" + std::to_string(c.page) + "/" + std::to_string(c.button))));
    }
}

TEST_F(Flow, TheHintAndTheHandComeOnlyForTheFirstSpotOfATool) {
    Enter(0);
    gp->hints_Parent = &Ui("3")->transform();
    gp->SidePanelAnimation();
    Seconds(0.6);
    TapUi(Ui("2/0/0/0"));
    Seconds(3);
    GameObject* hand = At("0/0/3");
    EXPECT_EQ(hand->transform().position(), At("0/0/4")->transform().position());
    EXPECT_TRUE(Ui("3/0")->activeSelf());
    EXPECT_EQ(At("0/0/3/0/0")->name, "Tool 0");
    // The first of tool 0's two spots is cleaned: the camera moves on, the hand stays.
    for (int i = 0; i < 201; ++i) gp->Cleaning(At("0/0/3/0/0"));
    // No frame runs between the calls and these checks, so the spot must go inactive and the
    // counter reach 1 within Cleaning() itself. The move to the next spot needs the time that
    // follows.
    EXPECT_FALSE(At("0/8/0")->activeSelf());
    EXPECT_EQ(gp->dirt_Counter, 1);
    Seconds(1.5);
    EXPECT_EQ(gp->dirt_Counter, 2);
    EXPECT_EQ(&gp->Object_To_Fade->gameObject(), At("0/8/1"));
    EXPECT_EQ(At("0/0/3/0/0")->name, "Tool 0") << "no second tool came";
    // Tool 0 now hangs under the hand, so the tools behind it moved up one place and index 6 has
    // become Tool 1.
    EXPECT_EQ(At("0/0/6")->name, "Tool 1");
}

TEST_F(Flow, BackKeyLeavesForWashroomSelectionAtAnyMoment) {
    for (double at : {0.1, 2.0}) {
        Enter(0);
        Seconds(at);
        // Drops what entering the scene and the previous round recorded. Without this, the first
        // round's "WashroomSelection" record would let the second round pass by itself.
        trace.clear();
        input.KeyDown(eng::Key::Escape);
        Step();
        input.KeyUp(eng::Key::Escape);
        // A requested scene comes in at the end of a frame, so its record is looked for only after
        // further frames have run.
        Step(2);
        bool left = false;
        for (const eng::Json& r : trace)
            left |= r.value("type", "") == "scene" && r.value("name", "") == "WashroomSelection";
        EXPECT_TRUE(left) << "at " << at << " s";
    }
}

}  // namespace
}  // namespace mode3dtest
