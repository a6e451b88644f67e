/*
 * Plays the 3D washroom by pointer input and reads back what the controller did. Objects are found
 * by child index from the stage or canvas root, and a path is resolved anew on each call, so it
 * may name another object once something has been reparented. Drags and taps feed the scripted
 * pointer and run frames themselves, so game time passes inside them. PlayToTools() brings the
 * flow to the side bar, after which UseTool() is called for each tool in order. Enter() has to
 * come first, as it sets the controller pointer that these helpers use.
 */
#include "tests/game/mode3d/mode3d_test_support.h"

#include <sstream>

#include "engine/ui/event_system.h"

namespace mode3dtest {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

namespace {
// Goes down one child per part: "0/2/1" is child 0, then its child 2, then that one's child 1. An
// empty path gives the root itself, and the walk ends as soon as an object is null. Parts must be
// numbers, since std::stoi throws on other text.
GameObject* Walk(GameObject* go, const std::string& path) {
    std::stringstream in(path);
    std::string part;
    while (go && std::getline(in, part, '/'))
        if (!part.empty()) go = go->child(std::stoi(part));
    return go;
}
}  // namespace

GameObject* Mode3DTest::At(const std::string& path) const {
    return Walk(gp && gp->selectedWashroom ? &gp->selectedWashroom->gameObject() : nullptr, path);
}

GameObject* Mode3DTest::Ui(const std::string& path) const {
    return Walk(gp && gp->UI_Canvas ? &gp->UI_Canvas->gameObject() : nullptr, path);
}

// Reads the start position once, presses for a frame, then moves in six equal steps of one frame
// each: a drag from x = 0 to x = 60 passes 10, 20 and so on up to 60. With release false the
// pointer stays down, and the caller must let it go.
void Mode3DTest::Drag(const GameObject* go, Vec2 to, bool release) {
    const Vec2 from = ScreenOf(go);
    input.Press(from);
    Step();
    constexpr int kMoves = 6;
    for (int i = 1; i <= kMoves; ++i) {
        input.MoveTo(from + (to - from) * (static_cast<float>(i) / kMoves));
        Step();
    }
    if (!release) return;
    input.Release();
    Step();
}

void Mode3DTest::DragOnto(const GameObject* go, const GameObject* target) {
    // The held object sits 10 pixels above the finger.
    Drag(go, ScreenOf(target) - Vec2{0, 10});
}

void Mode3DTest::TapUi(const GameObject* button) {
    eng::Vec3 corners[4];
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre wherever the pivot is:
    // (100, 40) and (180, 80) give (140, 60).
    button->transform().gameObject().rectTransform()->GetWorldCorners(corners);
    // Overlay canvases have world space equal to screen space.
    const Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    input.Tap(centre);
    Step(2);
}

std::vector<std::string> Mode3DTest::Phases() const {
    std::vector<std::string> out;
    const std::string prefix = "GamePlay3D: ";
    for (const eng::Json& r : trace) {
        if (r.value("type", "") != "log" || r.value("level", "") != "info") continue;
        const std::string text = r.value("text", "");
        // rfind with position 0 can match only at the very start, so this is a "begins with" test.
        // "GamePlay3D: tool 0" yields "tool 0". Clearing the trace also empties this list.
        if (text.rfind(prefix, 0) == 0) out.push_back(text.substr(prefix.size()));
    }
    return out;
}

bool Mode3DTest::Logged(const std::string& part) const {
    for (const std::string& l : logged)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

void Mode3DTest::PlayToTools() {
    // The pipe comes into view and pulses; it is dragged down onto the drain.
    Seconds(0.6);
    GameObject* pipe = At("0/0/0");
    GameObject* drain = At("0/1/0/0");
    Drag(pipe, ScreenOf(Vec3{pipe->transform().position().x, drain->transform().position().y, 10}));
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(StepUntil([&] { return pipe->GetComponent<game::DranagePipe>()->isPipeCollided; }));
    ASSERT_TRUE(StepUntil([&] { return At("0/2/0")->GetComponent<eng::BoxCollider>()->enabled(); }, 10));
    Step();
    for (int i = 0; i < 3; ++i) {
        // Placed objects leave their parent's active set, so the next one is always found by index.
        DragOnto(At("0/2/" + std::to_string(i)), At("0/3/" + std::to_string(i)));
        ASSERT_TRUE(StepUntil([&] { return !At("0/2/" + std::to_string(i))->activeSelf(); }, 3)) << "floating object " << i;
    }
    Seconds(1.1);
    GameObject* clothes = At("0/4");
    // Unlike the floating objects, thrown clothes leave their parent, so child 0 is always the
    // next one and the falling count shows that a throw has been taken.
    while (clothes->childCount() > 0) {
        const int before = clothes->childCount();
        DragOnto(clothes->child(0), At("0/5"));
        ASSERT_TRUE(StepUntil([&] { return clothes->childCount() < before; }, 3));
    }
    ASSERT_TRUE(StepUntil([&] { return At("0/0/1")->transform().position() == At("0/0/2")->transform().position(); }, 5));
    Step();
    GameObject* trash = At("0/7");
    while (trash->childCount() > 0) {
        const int before = trash->childCount();
        DragOnto(trash->child(0), At("0/0/1"));
        ASSERT_TRUE(StepUntil([&] { return trash->childCount() < before; }, 3));
    }
    ASSERT_TRUE(StepUntil([&] { return gp->sideBarParent.IsLive(); }, 5));
}

void Mode3DTest::UseTool(int k) {
    GameObject* button = Ui("2/0/" + std::to_string(k / 2) + "/" + std::to_string(k % 2));
    ASSERT_TRUE(StepUntil([&] { return button->GetComponent<eng::Button>()->enabled(); }, 3)) << "tool " << k;
    Seconds(0.6);
    TapUi(button);
    // Held as a pointer from here on, because once the tool hangs under the hand this path names
    // the next one.
    GameObject* tool = At("0/0/6");
    ASSERT_NE(tool, nullptr);
    auto* cleaning = tool->GetComponent<game::CleaningObjects>();
    ASSERT_TRUE(StepUntil([&] { return cleaning->renderingCam.IsLive(); }, 5)) << "tool " << k << " never reached the hand";
    // Each pass cleans one spot, and the component switching itself off marks the end of the
    // tool's work.
    while (cleaning->enabled()) {
        ASSERT_TRUE(StepUntil([&] { return gp->Object_To_Fade && gp->Object_To_Fade->gameObject().activeInHierarchy(); }, 5));
        GameObject* spot = &gp->Object_To_Fade->gameObject();
        const Vec2 over = ScreenOf(spot->transform().position() + Vec3{0, 2, 0});
        const Vec2 from = ScreenOf(tool);
        input.Press(from);
        Step();
        input.MoveTo(over);
        // Rubs over the spot until it is gone (or foamed, for the shower) and the tool is let go.
        const GameObject* current = spot;
        // The result is not checked here, so that the pointer is released even when the wait runs
        // out. The same condition is asserted after the release.
        StepUntil([&] { return !cleaning->enabled() || &gp->Object_To_Fade->gameObject() != current; }, 8);
        input.Release();
        Step();
        ASSERT_TRUE(!cleaning->enabled() || &gp->Object_To_Fade->gameObject() != current) << "tool " << k << " cleaned nothing";
    }
}

}  // namespace mode3dtest
