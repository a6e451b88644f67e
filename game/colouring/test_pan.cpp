/*
 * Moves and zooms the camera from touches, the mouse and the wheel, then adapts the screen to the
 * new zoom. Each update first sorts the input: one finger or the held mouse button feeds
 * PanCamera, and two fingers feed ZoomCamera. The wheel is read afterwards in either case, and
 * ShowDetail runs last so that it sees the final orthographic size. Pans and pinches work on
 * differences, so the last positions and the pinch flag must be carried correctly from frame to
 * frame.
 */
#include "game/colouring/test_pan.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "game/colouring/painting_script.h"
#include "game/colouring/textwritten.h"

namespace game {

namespace {

using C = TestPan;

const bool registered = [] {
    eng::Registry::Declare<C>("TestPan")
        .Field("painting", &C::painting)
        .Field("gridmanager", &C::gridmanager)
        .Field("TextCanvas", &C::TextCanvas)
        .Requires([](eng::Component& component, std::vector<std::string>& problems) {
            auto& c = static_cast<C&>(component);
            if (!c.gameObject().GetComponent<eng::Camera>()) problems.push_back("TestPan belongs on a camera");
            if (!c.painting) problems.push_back("painting is missing, so the fill picture's opacity is never set");
            if (!c.TextCanvas || !c.TextCanvas->GetComponent<eng::Canvas>())
                problems.push_back("TextCanvas needs the canvas of the number labels");
        });
    return true;
}();

}  // namespace

// The handle stays empty on an object without a camera; PanCamera, ZoomCamera and ShowDetail each
// check for that.
void TestPan::OnCreate() { cam = gameObject().GetComponent<eng::Camera>(); }

void TestPan::OnUpdate() {
    // Every touch takes the touch path, and so does the mouse on a desktop, where it counts as one
    // touch; a mouse that does not count as a touch (beside a real touch screen) takes the mouse
    // path. The wheel zooms either way.
    const int touches = eng::Input::touchCount();
    if (touches > 0) {
        if (touches == 1) {
            const eng::Touch touch = eng::Input::GetTouch(0);
            const eng::Vec3 at{touch.position.x, touch.position.y, 0};
            if (touch.phase == eng::TouchPhase::Began) {
                lastPanPosition = at;
                // Only the finger that began the drag may continue it; another finger's movement
                // is ignored until it begins a touch of its own.
                panFingerId = touch.fingerId;
            } else if (touch.fingerId == panFingerId && touch.phase == eng::TouchPhase::Moved) {
                eng::GameObject* selected = eng::EventSystem::currentSelectedGameObject();
                if (!selected || selected->tag != textwritten::kColorButtonTag) {
                    if (selected)
                        eng::LogInfo("TestPan: panning while " + selected->name + " (" + selected->tag + ") is selected");
                    PanCamera(at);
                }
            }
        }
        if (touches == 2) {
            const eng::Vec2 now[2] = {eng::Input::GetTouch(0).position, eng::Input::GetTouch(1).position};
            // The first frame of a pinch has nothing to compare with and only records the
            // positions. After that, fingers going from 200 to 210 pixels apart give an offset of
            // 10, and at speed 0.1 the size drops by 1, which zooms in.
            if (wasZoomingLastFrame) {
                const float offset = eng::Distance(now[0], now[1]) - eng::Distance(lastZoomPositions[0], lastZoomPositions[1]);
                ZoomCamera(offset, ZoomSpeedTouch);
            } else {
                wasZoomingLastFrame = true;
            }
            lastZoomPositions = {now[0], now[1]};
        } else {
            // Makes the next pinch start afresh instead of comparing with positions from an
            // earlier one.
            wasZoomingLastFrame = false;
        }
    } else {
        wasZoomingLastFrame = false;
        if (eng::Input::GetMouseButtonDown(0)) lastPanPosition = eng::Input::mousePosition();
        else if (eng::Input::GetMouseButton(0)) PanCamera(eng::Input::mousePosition());
    }
    ZoomCamera(eng::Input::mouseScrollDelta().y, ZoomSpeedMouse);
    ShowDetail();
}

void TestPan::PanCamera(eng::Vec3 newPanPosition) {
    if (!cam) return;
    const eng::Vec3 offset = lastPanPosition - newPanPosition;
    // lastPanPosition stays put until a pan happens, so small movements add up: at 4 pixels a
    // frame, the third frame reaches 12 and pans by all of it.
    if (eng::Vec2{offset.x, offset.y}.Length() <= kPanThreshold) return;
    const eng::Rect view = cam->pixelRect();
    if (view.width <= 0 || view.height <= 0) return;
    // The camera moves against the finger, so the picture follows it. Dragging 100 pixels left in
    // a view 1000 wide, at speed 20, moves the camera 2 units right.
    const eng::Vec3 move{offset.x / view.width * PanSpeed, offset.y / view.height * PanSpeed, 0};
    eng::Transform& t = transform();
    eng::Vec3 p = t.position() + move;
    // The camera's centre stays within half the width and height on either side of the origin.
    // Neither size may be negative, since std::clamp needs its lower bound first.
    const float halfWidth = textwritten::tempwidth / 2, halfHeight = textwritten::tempheight / 2;
    p.x = std::clamp(p.x, -halfWidth, halfWidth);
    p.y = std::clamp(p.y, -halfHeight, halfHeight);
    p.z = t.position().z;
    t.SetPosition(p);
    lastPanPosition = newPanPosition;
}

void TestPan::ZoomCamera(float offset, float speed) {
    if (!cam || offset == 0) return;
    // A positive offset zooms in. ZoomBounds must hold the smaller size first, as std::clamp
    // requires.
    cam->orthographicSize = std::clamp(cam->orthographicSize - offset * speed, ZoomBounds->at(0), ZoomBounds->at(1));
}

void TestPan::ShowDetail() {
    PaintingScript* paint = painting.Get();
    eng::SpriteRenderer* fill = paint ? paint->fillRenderer.Get() : nullptr;
    // fillRenderer is looked up by PaintingScript's startPaint; while it is empty, the grid and
    // the labels are left as they are too.
    if (!fill || !cam) return;
    // A size of exactly 20 still hides the numbers and the grid.
    const bool detail = cam->orthographicSize < kDetailSize;
    if (gridmanager) gridmanager->SetActive(detail);
    if (eng::Canvas* canvas = TextCanvas ? TextCanvas->GetComponent<eng::Canvas>() : nullptr) canvas->SetEnabled(detail);
    fill->color.a = textwritten::opacity;
}

}  // namespace game
