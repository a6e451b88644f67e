/*
 * Converts one pointer position twice through the main camera and logs both results, then logs
 * where `point` is. With no main camera the first two lines are left out, and with no `point` the
 * third is.
 */
#include "game/colouring/testing.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace game {

namespace {

const bool registered = [] {
    eng::Registry::Declare<testing>("testing").Field("point", &testing::point);
    return true;
}();

std::string Text(eng::Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

}  // namespace

void testing::OnUpdate() {
    // Only the frame in which button 0 goes down passes, so a held button does not fill the log.
    if (!eng::Input::GetMouseButtonDown(0)) return;
    const eng::Vec3 pointer = eng::Input::mousePosition();
    if (eng::Camera* cam = eng::Camera::main()) {
        eng::LogInfo("ViewPortPoint " + Text(cam->ScreenToViewportPoint(pointer)));
        eng::LogInfo("WorldPoint " + Text(cam->ScreenToWorldPoint(pointer)));
    }
    if (point) eng::LogInfo("MousePosition " + Text(point->position()));
}

}  // namespace game
