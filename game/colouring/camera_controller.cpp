/*
 * Moves the camera each frame by the change in distance between two fingers, limits its depth,
 * then shows or hides the grid and the labels according to the depth reached.
 */
#include "game/colouring/camera_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/time/clock.h"

namespace game {

namespace {

const bool registered = [] {
    eng::Registry::Declare<CameraController>("CameraController")
        .Field("perspectiveZoomSpeed", &CameraController::perspectiveZoomSpeed)
        .Field("gridmanager", &CameraController::gridmanager)
        .Field("TextCanvas", &CameraController::TextCanvas);
    return true;
}();

}  // namespace

void CameraController::OnUpdate() {
    eng::Transform& t = transform();
    if (eng::Input::touchCount() == 2) {
        const eng::Touch a = eng::Input::GetTouch(0), b = eng::Input::GetTouch(1);
        if (a.phase == eng::TouchPhase::Moved && b.phase == eng::TouchPhase::Moved) {
            const float now = eng::Distance(a.position, b.position);
            const float before = eng::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
            // Fingers going from 100 to 120 apart at speed 0.5 and a frame of 0.02 s give 20 / 10
            // * 0.5 * 0.02 * 50 = 1 unit forward; a shrinking distance gives a negative step.
            const float step = (now - before) / 10 * perspectiveZoomSpeed * eng::Time::deltaTime() * 50;
            t.SetPosition(t.position() + t.forward() * step);
        }
    }
    eng::Vec3 p = t.position();
    // Runs without touches too, so a position set elsewhere is also limited.
    p.z = std::clamp(p.z, kFarthestDepth, kNearestDepth);
    t.SetPosition(p);
    // Depths are negative: -40 counts as close, -50 exactly does not.
    const bool close = p.z > kDetailDepth;
    if (gridmanager) gridmanager->SetActive(close);
    if (TextCanvas) TextCanvas->SetActive(close);
}

}  // namespace game
