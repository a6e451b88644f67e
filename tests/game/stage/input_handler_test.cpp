// The stage's drag input: which of the three messages the held element hears in which frame.
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "tests/game/stage/stage_test_support.h"

namespace stagetest {
namespace {

using eng::GameObject;
using eng::Vec2;

// A camera canvas on a 1920 x 1080 screen, so canvas units are pixels from the screen's centre.
// "Piece" is a draggable element, "Plain" a button without the tag, "Locked" a tagged button that
// is not interactable, "Mute" a tagged button without a controller.
class InputHandlerTest : public StageTest {
public:
    // Builds the stage in dependency order: camera, canvas, input handler, then the elements as
    // children of the canvas. The trailing flags of each Element call are tagged, interactable and
    // controlled. At 160 units a side the elements keep clear of each other: Piece covers x from
    // -480 to -320, Locked from 320 to 480.
    void SetUp() override {
        StageTest::SetUp();
        EnterEmptyScene("Washroom1CleanUp");
        GameObject* camObject = eng::World::Create("Main Camera");
        camObject->tag = "MainCamera";
        camObject->transform().SetPosition({0, 0, -10});
        camera = camObject->AddComponent<eng::Camera>();
        GameObject* canvasObject = eng::World::Create("Canvas", nullptr, true);
        auto* canvas = canvasObject->AddComponent<eng::Canvas>();
        canvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
        canvas->renderCamera = camera;
        canvas->planeDistance = 10;
        // Lays the canvas out against the camera before any child is placed on it.
        canvas->UpdateLayout();
        eng::World::Create("InputHandler")->AddComponent<game::InputHandler>();
        piece = Element(canvasObject, "Piece", {-400, 0}, true, true, true);
        plain = Element(canvasObject, "Plain", {0, 300}, false, true, true);
        locked = Element(canvasObject, "Locked", {400, 0}, true, false, true);
        mute = Element(canvasObject, "Mute", {0, -300}, true, true, false);
        // Lets one frame pass without input, so a test's first press falls in a later frame than
        // the setup.
        Step();
    }

    GameObject* Element(GameObject* parent, const std::string& name, Vec2 at, bool tagged, bool interactable,
                        bool controlled) {
        GameObject* go = eng::World::Create(name, parent, true);
        go->rectTransform()->SetSizeDelta({160, 160});
        go->rectTransform()->SetAnchoredPosition(at);
        go->AddComponent<eng::Image>();
        go->AddComponent<eng::Button>()->interactable = interactable;
        if (tagged) go->tag = std::string(game::kSelectableTag);
        // Only controlled elements are listed, in the order they are made: Piece, Plain, Locked.
        // ADestroyedHeldElementHearsNothingMore relies on Piece being first.
        if (controlled) pieces.push_back(go->AddComponent<StandInPiece>());
        return go;
    }
    // Goes through the main camera, so the result can be handed straight to the input as a pointer
    // position; the offset is in screen pixels.
    static Vec2 ScreenOf(GameObject* go, Vec2 offset = {}) {
        eng::Vec3 p = eng::Camera::main()->WorldToScreenPoint(go->transform().position());
        return Vec2{p.x, p.y} + offset;
    }
    // What every element heard since the last call, as "Element:message".
    std::vector<std::string> TakeHeard() {
        // Groups messages by element, in the order of pieces, and keeps time order only within one
        // element. Reading also empties the records, so a second call returns just what came in
        // between.
        std::vector<std::string> out;
        for (StandInPiece* p : pieces) {
            for (auto& h : p->heard) out.push_back(p->gameObject().name + ":" + h);
            p->heard.clear();
        }
        return out;
    }

    eng::Camera* camera = nullptr;
    GameObject* piece = nullptr;
    GameObject* plain = nullptr;
    GameObject* locked = nullptr;
    GameObject* mute = nullptr;
    // Plain pointers that TakeHeard follows without a check, so an element must be taken out of
    // here before it is destroyed.
    std::vector<StandInPiece*> pieces;
};

TEST_F(InputHandlerTest, EachFrameOfAHoldSendsTheMessageItsTableGives) {
    using Act = std::function<void(InputHandlerTest&)>;
    // One frame of a hold: act changes the input, then a single Step runs, and heard is exactly
    // what that Step must deliver.
    struct Frame {
        Act act;
        std::vector<std::string> heard;
    };
    struct Case {
        const char* name;
        std::string clearOn;
        std::vector<Frame> frames;
    };
    // Takes a pointer to a fixture member, so the element and its screen position are looked up
    // when the frame runs, not when the table is built.
    auto press = [](GameObject* InputHandlerTest::*which) {
        return [which](InputHandlerTest& t) { t.input.Press(ScreenOf(t.*which)); };
    };
    auto pressAt = [](Vec2 p) { return [p](InputHandlerTest& t) { t.input.Press(p); }; };
    // Moves relative to where the pointer is at that moment, so the step does not depend on which
    // element was pressed.
    auto move = [](Vec2 by) { return [by](InputHandlerTest& t) { t.input.MoveTo(t.input.pointerPosition() + by); }; };
    Act release = [](InputHandlerTest& t) { t.input.Release(); };
    Act nothing = [](InputHandlerTest&) {};
    Act tapOnPiece = [](InputHandlerTest& t) {
        t.input.Press(ScreenOf(t.piece));
        t.input.Release();
    };

    // Each case ends with the pointer released, because all cases share one fixture and one input
    // state. The press at pixel (100, 100) has canvas x = 100 - 960 = -860, left of every element,
    // the nearest of which starts at -480.
    const std::vector<Case> cases = {
        {"captured on the press, dragged in every later held frame, left once on the release", "",
         {{press(&InputHandlerTest::piece), {"Piece:captured"}},
          {nothing, {"Piece:dragged"}},
          {move({30, 10}), {"Piece:dragged"}},
          {release, {"Piece:left"}},
          {nothing, {}}}},
        // The input model shows a press and a release that come between the same two frames in two
        // frames, so the release is seen one frame after the capture.
        {"a press and release before one frame: captured, then left in the next frame", "",
         {{tapOnPiece, {"Piece:captured"}}, {nothing, {"Piece:left"}}, {nothing, {}}}},
        {"cleared inside the capture: nothing more of that hold, not even the release", "captured",
         {{press(&InputHandlerTest::piece), {"Piece:captured"}}, {nothing, {}}, {release, {}}}},
        {"cleared inside a drag: nothing more of that hold", "dragged",
         {{press(&InputHandlerTest::piece), {"Piece:captured"}},
          {nothing, {"Piece:dragged"}},
          {nothing, {}},
          {release, {}}}},
        {"a press beside every element, then its release: nothing", "",
         {{pressAt({100, 100}), {}}, {nothing, {}}, {release, {}}}},
        {"a button without the tag is not picked up", "",
         {{press(&InputHandlerTest::plain), {}}, {nothing, {}}, {release, {}}}},
        {"a tagged button that is not interactable is not picked up", "",
         {{press(&InputHandlerTest::locked), {}}, {nothing, {}}, {release, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (StandInPiece* p : pieces) p->clearOn = c.clearOn;
        // Drops whatever an earlier case left behind, so frame 0 is compared with its own messages
        // only.
        TakeHeard();
        for (size_t f = 0; f < c.frames.size(); ++f) {
            c.frames[f].act(*this);
            Step();
            EXPECT_EQ(TakeHeard(), c.frames[f].heard) << "frame " << f;
        }
        // The held reference is static and outlives a case, so each case must end with nothing
        // live in it.
        EXPECT_FALSE(game::InputHandler::SelectedReference->IsLive());
        EXPECT_TRUE(logged.empty());
        // Emptied so that one case's log entries do not fail the cases after it too.
        logged.clear();
    }
}

// Looks at the reference itself rather than the messages: one Step after the press it holds the
// piece, and one Step after the release it is unset.
TEST_F(InputHandlerTest, APressSetsTheHeldElementInTheFrameOfThePress) {
    input.Press(ScreenOf(piece));
    Step();
    EXPECT_EQ(game::InputHandler::SelectedReference->Get(), piece);
    input.Release();
    Step();
    EXPECT_FALSE(game::InputHandler::SelectedReference->IsSet());
}

TEST_F(InputHandlerTest, TheFirstTouchDrivesTheMessagesLikeTheMouse) {
    // Finger id 3 shows that the first touch is the first one down, not the one with id 0.
    input.TouchDown(3, ScreenOf(piece));
    Step();
    input.TouchMove(3, ScreenOf(piece, {20, 0}));
    Step();
    input.TouchUp(3);
    Step();
    // Nothing was taken between the Steps, so one call returns the three frames' messages in
    // order.
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"Piece:captured", "Piece:dragged", "Piece:left"}));
}

TEST_F(InputHandlerTest, AHeldElementWithoutAReceiverLogsAnErrorAndNothingElse) {
    input.Press(ScreenOf(mute));
    Step();
    // A second frame with the pointer still held, which brings the drag message. The three Steps
    // thus try one message each, hence exactly three log entries.
    Step();
    input.Release();
    Step();
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_TRUE(Logged("InstrumentIsCaptured"));
    EXPECT_TRUE(Logged("InstrumentIsBeingDragged"));
    EXPECT_TRUE(Logged("InstrumentIsLeft"));
    EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(InputHandlerTest, ADestroyedHeldElementHearsNothingMore) {
    input.Press(ScreenOf(piece));
    Step();
    // Discards the capture message, so the final check covers only the time after the destruction.
    TakeHeard();
    // Must come before Destroy, or TakeHeard would later read through a dangling pointer. The
    // first entry is Piece.
    pieces.erase(pieces.begin());
    eng::World::Destroy(piece);
    Step();
    input.Release();
    Step();
    Step();
    EXPECT_FALSE(game::InputHandler::SelectedReference->IsLive());
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_TRUE(logged.empty());
}

TEST_F(InputHandlerTest, ADraggedElementFollowsThePointerThroughTheMainCameraAtDepthZero) {
    auto* p = piece->GetComponent<StandInPiece>();
    input.Press(ScreenOf(piece));
    Step();
    const Vec2 to{1500, 200};
    input.MoveTo(to);
    Step();
    // The expected point is worked out with depth 0, and the element's own z must then be exactly
    // 0, whatever depth the camera conversion gives.
    eng::Vec3 expected = camera->ScreenToWorldPoint({to.x, to.y, 0});
    eng::Vec3 at = p->transform().position();
    EXPECT_NEAR(at.x, expected.x, 1e-4);
    EXPECT_NEAR(at.y, expected.y, 1e-4);
    EXPECT_EQ(at.z, 0);
    // Released away from any target, it goes back to where it lay.
    input.Release();
    Step();
    // Compared exactly, without the tolerance used above: the piece must be back on its stored
    // position, not just near it.
    EXPECT_EQ(p->transform().position(), p->DefaultPosition);
}

}  // namespace
}  // namespace stagetest
