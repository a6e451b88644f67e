/*
 * Converts points between world, viewport and screen space, and picks among the enabled cameras.
 * OnEnable and OnDisable keep the shared set that main() and allCameras() read. The conversions
 * are layered: pixelRect gives the aspect, the aspect shapes the projection, and the screen
 * versions pass through viewport space. The camera stores no matrix, so a changed field takes
 * effect at the next call.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/enabled_set.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"

namespace eng {

void Camera::OnEnable() { EnabledSet<Camera>::Add(this); }
void Camera::OnDisable() { EnabledSet<Camera>::Remove(this); }

Camera* Camera::main() {
    // Tags may change at any time, so they are read here; the enabled cameras are few.
    Camera* found = nullptr;
    // Among several tagged cameras the earliest in tree order wins, so the answer does not hang on
    // the order in which they were enabled.
    for (Camera* c : EnabledSet<Camera>::All())
        if (c->gameObject().tag == "MainCamera" && (!found || World::TreeOrderLess(&c->gameObject(), &found->gameObject())))
            found = c;
    return found;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out = EnabledSet<Camera>::InTreeOrder();
    // The sort must be stable: cameras of equal depth keep their tree order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rectangle gives 1, which keeps a division by zero out of the projection.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    // The camera looks along its +z; the view space looks down -z, hence the flip.
    Mat4 flip;
    flip.m[2][2] = -1;
    // Unit scale is used so that the object's own scale does not stretch the view. A point 5 in
    // front has z = 5 after the inverse and -5 after the flip.
    Mat4 tr = Mat4::TRS(transform().position(), transform().rotation(), Vec3::One());
    return flip * tr.Inverse();
}

Mat4 Camera::projectionMatrix() const {
    float a = aspect();
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * a;
        return Mat4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vec4 clip = projectionMatrix().Multiply({view.x, view.y, view.z, 1});
    float w = std::fabs(clip.w) > 1e-20f ? clip.w : 1e-20f;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    // z is the distance in front of the camera.
    float d = v.z;
    Vec3 view;
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        view = {(v.x * 2 - 1) * w, (v.y * 2 - 1) * h, -d};
    } else {
        // Half the visible height at distance 1. For 60 degrees it is about 0.577, so at d = 10
        // the top edge (v.y = 1) lies about 5.77 above the axis.
        float t = std::tan(fieldOfView * kDegToRad * 0.5f);
        view = {(v.x * 2 - 1) * t * aspect() * d, (v.y * 2 - 1) * t * d, -d};
    }
    return worldToCameraMatrix().Inverse().MultiplyPoint3x4(view);
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(Vec3 v) const {
    if (orthographic) {
        // Orthographic rays are parallel: the point moves only the origin, and the direction is
        // the camera's forward. The incoming v.z is ignored in both branches.
        Vec3 o = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
        return {o, Normalize(transform().forward())};
    }
    // The ray starts on the near plane, not at the eye. The near distance must not be 0, or a -
    // eye would have no direction.
    Vec3 a = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    Vec3 eye = transform().position();
    return {a, Normalize(a - eye)};
}

namespace {
const bool registered = [] {
    Registry::Declare<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearColor", &Camera::clearColor);
    return true;
}();
}  // namespace

}  // namespace eng
