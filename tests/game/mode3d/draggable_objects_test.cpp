// The 3D draggable objects over the fixture stage: where a held object sits, how it returns and is
// placed, what a tool's drag steps do to a dirt spot, and the touch rules.
#include "tests/game/mode3d/mode3d_test_support.h"

#include "engine/input/input.h"
#include "engine/tween/tween.h"

namespace mode3dtest {
namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// Shared setup for tests that pick up stage objects with the pointer. Objects are found by child
// index path, so "0/2/1" is child 1 of child 2 of child 0, and the tests depend on the fixture
// stage keeping that order.
class Draggables : public Mode3DTest {
public:
    // Enters washroom `w` and lets the floating objects become draggable without the pipe.
    void FloatingReady(int w) {
        Enter(w);
        Step();
        for (int i = 0; i < 3; ++i) {
            // As the drained water leaves them: no more bobbing.
            eng::Tweens::Cancel(At("0/2/" + std::to_string(i)));
            // The cancel has to come first. ObjectScaling starts the pulse that a later test finds
            // with IsTweening on this same object, so cancelling afterwards would remove the pulse
            // too.
            At("0/2/" + std::to_string(i))->GetComponent<game::ObjectsMovement>()->ObjectScaling();
        }
        Step();
    }
    // Works out the expected place of a held object from the finger alone: shift the screen point
    // by `offset` pixels, then unproject it through the main camera at `depth`. Nothing is read
    // from the object, so the comparison can fail.
    eng::Vec3 HeldAt(Vec2 finger, float depth, float offset) {
        return eng::Camera::main()->ScreenToWorldPoint({finger.x, finger.y + offset, depth});
    }
};

TEST_F(Draggables, FloatingObjectsAreHeldTenPixelsAboveTheFingerAtTheWashroomsDepth) {
    struct Case {
        int washroom;
        float depth;
    };
    // One test walks through three stages, so each row has to leave no finger down for the next
    // one.
    for (Case c : {Case{0, 16}, Case{1, 12}, Case{2, 12.5f}}) {
        FloatingReady(c.washroom);
        GameObject* obj = At("0/2/1");
        EXPECT_EQ(obj->GetComponent<game::ObjectsMovement>()->zForLevels, c.depth);
        // An object that stayed put could match only a finger 10 pixels straight below it. The
        // shift by 40 and 30 makes the check depend on the drag.
        const Vec2 finger = ScreenOf(obj) + Vec2{40, 30};
        // The last argument false keeps the finger down, so position and the 1.5 scale are read
        // while the object is held. The release then follows by hand.
        Drag(obj, finger, false);
        EXPECT_LT(Distance(obj->transform().position(), HeldAt(finger, c.depth, 10)), 1e-3f) << "washroom " << c.washroom;
        EXPECT_EQ(obj->transform().localScale(), Vec3::One() * 1.5f);
        input.Release();
        Step();
    }
}

TEST_F(Draggables, ClothesAndTrashAreHeldAtDepthSixteen) {
    Enter(1);
    for (const char* path : {"0/4/0", "0/7/0"}) {
        GameObject* obj = At(path);
        // GetComponent gives null for a component the object lacks, so the same loop body readies
        // a cloth or a piece of trash with the call that fits it.
        if (auto* c = obj->GetComponent<game::ClothesMovement>()) c->ActiveMovement();
        if (auto* t = obj->GetComponent<game::TrashObjects>()) t->ObjectsPopUp();
        Step();
        const Vec2 finger = ScreenOf(obj) + Vec2{-50, 20};
        Drag(obj, finger, false);
        EXPECT_LT(Distance(obj->transform().position(), HeldAt(finger, 16, 10)), 1e-3f) << path;
        input.Release();
        Step();
    }
}

TEST_F(Draggables, AFloatingObjectDroppedOutOfPlaceReturnsInAThirdOfASecondWithItsPoseAndPulse) {
    FloatingReady(0);
    GameObject* obj = At("0/2/0");
    const Vec3 home = obj->transform().position();
    const Vec3 euler = obj->transform().eulerAngles();
    // Its own collider surrounds the ray's start; only a cast past it leaves this drop unplaced.
    Drag(obj, ScreenOf(obj) + Vec2{0, 200}, false);
    // Read while the finger is still down, because this is where the way home begins.
    const Vec3 dropped = obj->transform().position();
    input.Release();
    Step();
    auto* m = obj->GetComponent<game::ObjectsMovement>();
    EXPECT_FALSE(m->canObjectPlace);
    // Half the distance is left after 0.15 s and none after 0.31 s, which fits an even motion of
    // about 0.3 s.
    Seconds(0.15);
    EXPECT_NEAR(Distance(obj->transform().position(), home), Distance(dropped, home) / 2, 0.1f);
    Seconds(0.16);
    EXPECT_LT(Distance(obj->transform().position(), home), 1e-4f);
    EXPECT_EQ(obj->transform().eulerAngles(), euler);
    EXPECT_TRUE(obj->child(0)->activeSelf()) << "the marker is back";
    EXPECT_TRUE(eng::Tweens::IsTweening(obj)) << "the pulse goes on";
    EXPECT_NE(obj->tag, "ObjectPlaced");
    // While one object is held the colliders of the others are off, so a drop that fails must
    // switch them on again or they could no longer be picked.
    for (int i = 1; i < 3; ++i) EXPECT_TRUE(At("0/2/" + std::to_string(i))->GetComponent<eng::BoxCollider>()->enabled());
}

TEST_F(Draggables, APlacedFloatingObjectFliesAtSixtyUnitsASecondAndLeavesItsPlaceOpaque) {
    FloatingReady(0);
    GameObject* obj = At("0/2/2");
    GameObject* ref = At("0/3/2");
    // The finger aims 10 pixels below the reference place because the object is held 10 pixels
    // above the finger. On screen the object then covers the place.
    Drag(obj, ScreenOf(ref) - Vec2{0, 10}, false);
    EXPECT_EQ(At("0/2/0")->GetComponent<eng::BoxCollider>()->enabled(), false) << "only the held object can be picked";
    // Measured before the release, since the flight starts from the held position. At 60 units a
    // second, a distance of 30 would take 0.5 s.
    const float distance = Distance(obj->transform().position(), ref->transform().position());
    input.Release();
    Step();
    EXPECT_EQ(obj->tag, "ObjectPlaced");
    const float flight = distance / 60;
    // The end of the flight is bracketed: two steps before the computed time the object must still
    // be active, and two steps after it (four steps on) it must be gone.
    Seconds(flight - 2 * kStep);
    EXPECT_TRUE(obj->activeSelf());
    Seconds(4 * kStep);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(ref->GetComponent<eng::MeshRenderer>()->materialColor, eng::Color::White());
    EXPECT_EQ(gp->placeableItemsCount, 1);
    // The reference place no longer pulses once its object is placed.
    Seconds(1);
    EXPECT_EQ(ref->GetComponent<eng::MeshRenderer>()->materialColor, eng::Color::White());
    EXPECT_TRUE(At("0/2/0")->GetComponent<eng::BoxCollider>()->enabled());
}

TEST_F(Draggables, TwoFingersHoldFloatingObjectsAndClothesButNotTrash) {
    FloatingReady(0);
    GameObject* cloth = At("0/4/0");
    GameObject* trash = At("0/7/0");
    cloth->GetComponent<game::ClothesMovement>()->ActiveMovement();
    trash->GetComponent<game::TrashObjects>()->ObjectsPopUp();
    Step();
    // The trash comes last and is the only one expected to move. The two before it must be where
    // they started after the same gesture.
    for (GameObject* obj : {At("0/2/0"), cloth, trash}) {
        const Vec3 before = obj->transform().position();
        input.Press(ScreenOf(obj));
        // The second finger lands before the first Step, so the object never sees a step with one
        // finger only.
        input.TouchDown(7, {100, 100});
        Step();
        input.MoveTo(ScreenOf(obj) + Vec2{0, 120});
        Step(2);
        const bool moved = Distance(obj->transform().position(), before) > 0.1f;
        // Compares two booleans: for the trash `moved` has to be true, for the floating object and
        // the cloth false.
        EXPECT_EQ(moved, obj == trash) << obj->name;
        input.TouchUp(7);
        input.Release();
        Step();
        Seconds(0.4);
    }
}

TEST_F(Draggables, ClothesInTheBucketAndTrashInTheBinIgnoreThePointer) {
    Enter(0);
    GameObject* cloth = At("0/4/0");
    cloth->tag = "BucketCloth";
    GameObject* trash = At("0/7/0");
    trash->tag = "Trash";
    for (GameObject* obj : {cloth, trash}) {
        // With the collider on, the pointer can reach the object, so the tag set above is what
        // must make it ignore the drag. With the collider off the test would pass for the wrong
        // reason.
        game::mode3d::SetBoxCollider(obj, true);
        const Vec3 before = obj->transform().position();
        Drag(obj, ScreenOf(obj) + Vec2{100, 100});
        EXPECT_EQ(obj->transform().position(), before) << obj->name;
    }
    // Ignoring the pointer is a normal case and must not write a log line.
    EXPECT_TRUE(logged.empty());
}

class Tools : public Mode3DTest {
public:
    // Brings tool 0 into the hand over the fixture's first spot, ready to be dragged.
    game::CleaningObjects* ReadyTool() {
        Enter(0);
        gp->hints_Parent = &Ui("3")->transform();
        gp->SidePanelAnimation();
        Seconds(0.6);
        TapUi(Ui("2/0/0/0"));
        Seconds(3);
        auto* tool = At("0/0/3/0/0")->GetComponent<game::CleaningObjects>();
        // The tests unproject through this camera, so it has to be live before a tool is handed
        // out.
        EXPECT_TRUE(tool->renderingCam.IsLive());
        return tool;
    }
    // Reads whichever material the game is fading at the moment, not a fixed spot. It therefore
    // tells about the first spot only until the game moves on to another.
    float SpotAlpha() const { return gp->DirtFadingMaterial->materialColor.a; }
};

TEST_F(Tools, ASpotFadesByOneStepPerHittingDragAndIsGoneAfter201) {
    game::CleaningObjects* tool = ReadyTool();
    GameObject* go = &tool->gameObject();
    GameObject* spot = At("0/8/0");
    input.Press(ScreenOf(go));
    Step();
    // The hand opens (and hides) while the tool is held.
    EXPECT_FALSE(At("0/0/3/1")->activeSelf());
    EXPECT_EQ(At("0/0/3/1")->GetComponent<eng::SkinnedMeshRenderer>()->GetBlendShapeWeight(0), 0);
    // Off the spot the fading pauses.
    input.MoveTo(ScreenOf(spot->transform().position() + Vec3{6, 2, 0}));
    Step(10);
    // A full alpha here also means that no fading step was spent on the way, so the count below
    // starts from zero.
    EXPECT_EQ(SpotAlpha(), 1.0f);
    // The same 2 units of height as the miss above, but without the 6 units sideways, so the
    // sideways shift alone separates a hit from a miss.
    const Vec2 over = ScreenOf(spot->transform().position() + Vec3{0, 2, 0});
    input.MoveTo(over);
    Step();
    // The tool sits exactly under the finger at depth 14.
    const Vec3 under = tool->renderingCam->ScreenToWorldPoint({over.x, over.y, 14});
    EXPECT_LT(Distance(go->transform().position(), under), 1e-3f);
    // Turns the alpha lost so far back into a number of steps of 0.005. An alpha of 0.995 gives 1,
    // and the next line then runs 198 more to reach 199. Rounding absorbs the float error of the
    // division.
    const int hitsSoFar = static_cast<int>(std::lround((1 - SpotAlpha()) / 0.005f));
    Step(199 - hitsSoFar);
    EXPECT_TRUE(spot->activeSelf());
    // Step 200. On paper 200 times 0.005 is exactly 1, yet the float sum falls just short, so the
    // spot needs step 201 to go.
    Step();
    EXPECT_TRUE(spot->activeSelf()) << "200 steps leave a trace of the spot in single precision";
    Step();
    EXPECT_FALSE(spot->activeSelf());
    // The running alpha is back at full once the spot is gone, so the next spot does not start out
    // already faded.
    EXPECT_EQ(gp->dirtFadingAlpha, 1.0f);
    input.Release();
    Step();
    // Released, the tool goes back to the hand in 0.3 s and the hand closes round it.
    EXPECT_TRUE(At("0/0/3/1")->activeSelf());
    Seconds(0.32);
    EXPECT_EQ(go->transform().position(), tool->initialPos);
    EXPECT_EQ(At("0/0/3/1")->GetComponent<eng::SkinnedMeshRenderer>()->GetBlendShapeWeight(0), 100);
}

TEST_F(Tools, ATwoFingerDragDoesNotMoveATool) {
    game::CleaningObjects* tool = ReadyTool();
    GameObject* go = &tool->gameObject();
    const Vec3 before = go->transform().position();
    input.Press(ScreenOf(go));
    // Placed before the first Step, so the tool is never dragged by a single finger, not even for
    // one step.
    input.TouchDown(3, {50, 50});
    Step();
    input.MoveTo(ScreenOf(go) + Vec2{0, -150});
    Step(3);
    EXPECT_EQ(go->transform().position(), before);
    input.TouchUp(3);
    input.Release();
    Step();
}

TEST_F(Tools, TheLastSpotDoneUnderTheFingerSendsTheToolHomeAtOnce) {
    game::CleaningObjects* tool = ReadyTool();
    GameObject* go = &tool->gameObject();
    gp->dirt_Counter = 2;  // as if on tool 0's last spot
    // Counter, transform, material and collider have to describe the same spot. Changing only some
    // of them would fade one spot while the drag hits another.
    gp->Object_To_Fade = &At("0/8/1")->transform();
    gp->DirtFadingMaterial = At("0/8/1")->GetComponent<eng::MeshRenderer>();
    game::mode3d::SetBoxCollider(At("0/8/1"), true);
    input.Press(ScreenOf(go));
    Step();
    input.MoveTo(ScreenOf(At("0/8/1")->transform().position() + Vec3{0, 2, 0}));
    // The tool switching itself off is the sign that the last spot is done. The checks below mean
    // nothing without it, hence ASSERT.
    ASSERT_TRUE(StepUntil([&] { return !tool->enabled(); }, 5));
    // The finger is still down: the tool no longer follows it.
    input.MoveTo({200, 900});
    Seconds(0.35);
    // Home is reached although the finger is down and has moved elsewhere, so the return cannot
    // depend on a release.
    EXPECT_EQ(go->transform().position(), tool->initialPos);
    input.Release();
    Step();
    EXPECT_FALSE(tool->canClean);
}

TEST(CastPast, LooksPastTheCastersOwnCollidersOnly) {
    // This test has no fixture, so it opens the engine run itself and closes it at the end.
    eng::FrameLoop::StartRun(1);
    GameObject* caster = eng::World::Create("Caster");
    caster->AddComponent<eng::BoxCollider>();
    GameObject* part = eng::World::Create("Part", caster);
    // The child's collider lies on the ray between the caster and the target at z 5. Reaching the
    // target means skipping the caster's children as well as the caster.
    part->transform().SetLocalPosition({0, 0, 1});
    part->AddComponent<eng::BoxCollider>();
    GameObject* target = eng::World::Create("Target");
    target->transform().SetPosition({0, 0, 5});
    target->AddComponent<eng::BoxCollider>();
    const eng::Ray ray{{0, 0, 0}, {0, 0, 1}};
    eng::RaycastHit hit;
    ASSERT_TRUE(game::mode3d::CastPast(*caster, ray, &hit));
    EXPECT_EQ(hit.gameObject, target);
    target->GetComponent<eng::BoxCollider>()->SetEnabled(false);
    // With the target's collider off, only the caster and its part are left on the ray. The hit
    // argument is optional and left out here.
    EXPECT_FALSE(game::mode3d::CastPast(*caster, ray)) << "the caster's own colliders never count";
    // Another object's collider around the start is still hit.
    target->GetComponent<eng::BoxCollider>()->SetEnabled(true);
    target->transform().SetPosition({0, 0, 0});
    ASSERT_TRUE(game::mode3d::CastPast(*caster, ray, &hit));
    EXPECT_EQ(hit.gameObject, target);
    eng::FrameLoop::EndRun();
}

}  // namespace
}  // namespace mode3dtest
