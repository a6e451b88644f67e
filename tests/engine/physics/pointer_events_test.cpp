/*
 * Drives a scripted pointer through physics steps and checks which OnMouse messages reach which
 * object, and in what order. A test aims by projecting a world point through the fixture's
 * perspective camera, sets the pointer's state, and calls Step to have it handled. TakeLog hands
 * over the messages gathered since it was last called, so each comparison covers only the newest
 * ones.
 */
#include "engine/render/camera.h"
#include "physics_fixture.h"

namespace eng {
namespace {

// A perspective main camera ten units behind the origin, looking along +z.
class PointerEventsTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        GameObject* go = World::Create("Camera");
        go->tag = "MainCamera";
        go->transform().SetPosition({0, 0, -10});
        camera = go->AddComponent<Camera>();
        camera->orthographic = false;
    }
    Vec2 ScreenPointOf(Vec3 world) const { return camera->WorldToScreenPoint(world).xy(); }

    Camera* camera = nullptr;
};

TEST_F(PointerEventsTest, PressDragAndReleaseReachThePressedObject) {
    // Off the screen's centre, so the ray must go through the pointer.
    GameObject* box = MakeBox("Box", {3, 1.5f, 0}, {1, 1, 1}, {0, 30, 0});
    MakeBox("Bystander", {-3, 0, 0});
    scripted.Press(ScreenPointOf({3, 1.5f, 0}));
    Step();
    EXPECT_EQ(TakeLog(), (Messages{"Box:OnMouseDown"}));
    EXPECT_EQ(Physics::pressedObject(), box);
    // The pointer stays still here, yet a held press sends one drag message per step, so the two
    // steps before the next check give two.
    Step();
    scripted.MoveTo(ScreenPointOf({3.2f, 1.6f, 0}));
    Step();
    EXPECT_EQ(TakeLog(), (Messages{"Box:OnMouseDrag", "Box:OnMouseDrag"}));
    scripted.Release();
    Step();
    EXPECT_EQ(TakeLog(), (Messages{"Box:OnMouseUp", "Box:OnMouseUpAsButton"}));
    EXPECT_EQ(Physics::pressedObject(), nullptr);
    Step();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PointerEventsTest, ReleaseAwayFromTheObjectIsNoButtonPress) {
    MakeBox("Box", {0, 0, 0});
    scripted.Press(ScreenPointOf({0, 0, 0}));
    Step();
    // Dragging goes on wherever the pointer is held.
    scripted.MoveTo(ScreenPointOf({4, 0, 0}));
    Step();
    // The pointer is now 4 units from the box's centre, so the pressed box still hears the release
    // but gets no OnMouseUpAsButton.
    scripted.Release();
    Step();
    EXPECT_EQ(TakeLog(), (Messages{"Box:OnMouseDown", "Box:OnMouseDrag", "Box:OnMouseUp"}));
}

TEST_F(PointerEventsTest, TheNearestColliderUnderThePointerIsPressed) {
    // Made first, so picking by creation order would press this box instead of the ball in front
    // of it.
    MakeBox("Back", {0, 0, 3});
    MakeBall("Front", {0, 0, 0});
    scripted.Tap(ScreenPointOf({0, 0, 0}));
    Step();
    Step();
    EXPECT_EQ(TakeLog(), (Messages{"Front:OnMouseDown", "Front:OnMouseUp", "Front:OnMouseUpAsButton"}));
}

TEST_F(PointerEventsTest, PressOnNothingPressesNothingEvenWhenDraggedOntoAnObject) {
    MakeBox("Box", {0, 0, 0});
    scripted.Press(ScreenPointOf({5, 0, 0}));
    Step();
    scripted.MoveTo(ScreenPointOf({0, 0, 0}));
    Step();
    scripted.Release();
    Step();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(Physics::pressedObject(), nullptr);
}

TEST_F(PointerEventsTest, WithoutAMainCameraNothingHappens) {
    MakeBox("Box", {0, 0, 0});
    Vec2 onBox = ScreenPointOf({0, 0, 0});
    // The camera itself stays, and onBox still lies over the box; taking the tag away is what
    // silences the pointer.
    camera->gameObject().tag = "Untagged";
    scripted.Tap(onBox);
    Step();
    Step();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PointerEventsTest, APressedObjectDestroyedMidDragHearsNothingMore) {
    struct Case {
        const char* what;
        bool byItself;  // destroyed by its own drag handler, or from outside between frames
    };
    for (const Case& c : {Case{"by its drag handler", true}, Case{"from outside", false}}) {
        MessageRecorder::log.clear();
        GameObject* box = MakeBox("Box", {0, 0, 0});
        if (c.byItself) box->GetComponent<MessageRecorder>()->destroySelfOn = "OnMouseDrag";
        scripted.Press(ScreenPointOf({0, 0, 0}));
        Step();
        Step();
        // By now both cases have logged one press and one drag, so the same expected list serves
        // for both.
        if (!c.byItself) {
            World::Destroy(box);
            Step();
        }
        Step();
        scripted.Release();
        Step();
        Messages expected{"Box:OnMouseDown", "Box:OnMouseDrag"};
        EXPECT_EQ(TakeLog(), expected) << c.what;

        // The next press starts afresh.
        MakeBox("Next", {0, 0, 0});
        scripted.Tap(ScreenPointOf({0, 0, 0}));
        Step();
        Step();
        EXPECT_EQ(TakeLog(), (Messages{"Next:OnMouseDown", "Next:OnMouseUp", "Next:OnMouseUpAsButton"})) << c.what;
        // The world is shared by both rounds, so Next has to go before the second round puts its
        // own box at the same place.
        World::Destroy(World::FindFirst<MessageRecorder>()->gameObject().scene()->Find("Next"));
        Step();
    }
}

}  // namespace
}  // namespace eng
