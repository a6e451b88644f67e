#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"

namespace eng {

// A component that handlers are bound to. Every call is written to `calls` as "Object:Method(arg)",
// and every OnUpdate notes what was selected then.
class Recorder : public Component {
public:
    static inline std::vector<std::string> calls;
    static inline std::vector<std::string> selectedInUpdate;

    void OnUpdate() override {
        GameObject* s = EventSystem::currentSelectedGameObject();
        selectedInUpdate.push_back(s ? s->name : "");
    }
    void Note(const std::string& call) { calls.push_back(gameObject().name + ":" + call); }
    void OnPlay() { Note("OnPlay()"); }
    void OnLoadScene(std::string s) { Note("OnLoadScene(" + s + ")"); }
    void OnPick(int i) { Note("OnPick(" + std::to_string(i) + ")"); }
    void OnVolume(float f) { Note("OnVolume(" + std::to_string(f) + ")"); }
    void OnSwitch(bool b) { Note(std::string("OnSwitch(") + (b ? "true" : "false") + ")"); }
    void OnTarget(GameObject* g) { Note("OnTarget(" + (g ? g->Path() : std::string("null")) + ")"); }
};

// Derives from Recorder, to show that a binding naming a base type reaches it.
class DerivedRecorder : public Recorder {};

// A fresh run with the UI phase installed, a scripted pointer, a 1920 x 1080 screen, and the error
// lines logged during the test.
class UiTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    void Step(int frames = 1) { FrameLoop::Steps(frames, 1.0f / 60); }
    void Press(Vec2 p) {
        input.Press(p);
        Step();
    }
    void MoveTo(Vec2 p) {
        input.MoveTo(p);
        Step();
    }
    void Release() {
        input.Release();
        Step();
    }
    void Tap(Vec2 p) {
        input.Tap(p);
        Step(2);
    }
    bool Logged(const std::string& part) const;
    // Sets a component's fields as a scene file would (references are paths from the active scene's
    // roots) and returns the load warnings.
    std::vector<std::string> LoadFields(Component& c, const Json& fields);

    // A root canvas; camera canvases get `camera` as their render camera.
    Canvas* MakeCanvas(const std::string& name, RenderMode mode = RenderMode::ScreenSpaceOverlay, Camera* camera = nullptr);
    Camera* MakeCamera(const std::string& name, bool orthographic, Vec3 position = {0, 0, -10}, Vec3 euler = {});
    // A UI element with an Image, placed by its centre relative to the parent's centre.
    Image* MakeImage(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size);
    // An image with a button on the same object.
    Button* MakeButton(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size);

    ScriptedInput input;
    std::vector<std::string> errors;

private:
    int m_screenWidth = 0;
    int m_screenHeight = 0;
};

}  // namespace eng
