/*
 * Copies the main camera's pose and lens onto the camera on the same object at each late update,
 * and its registration reports an object that has no camera.
 */
#include "game/mode3d/tool_camera.h"

#include "engine/core/registry.h"
#include "engine/render/camera.h"

namespace game {

namespace {
const bool registered = [] {
    eng::Registry::Declare<ToolCamera>("ToolCamera").Requires([](eng::Component& c, std::vector<std::string>& problems) {
        if (!c.gameObject().GetComponent<eng::Camera>()) problems.push_back("it has no camera");
    });
    return true;
}();
}  // namespace

void ToolCamera::OnLateUpdate() {
    eng::Camera* main = eng::Camera::main();
    auto* own = gameObject().GetComponent<eng::Camera>();
    // Without a main camera the last copied view stays in place. If this camera is itself the main
    // one, there is nothing to copy.
    if (!main || !own || main == own) return;
    transform().SetPosition(main->transform().position());
    transform().SetRotation(main->transform().rotation());
    own->orthographic = main->orthographic;
    own->orthographicSize = main->orthographicSize;
    own->fieldOfView = main->fieldOfView;
    own->nearClipPlane = main->nearClipPlane;
    own->farClipPlane = main->farClipPlane;
}

}  // namespace game
