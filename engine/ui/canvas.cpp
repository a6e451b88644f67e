/*
 * Sizes and places root canvases for their render mode, converts points between world and screen,
 * and lists canvases and graphics in draw order. UpdateLayout picks the placement; PlaceOverlay
 * and PlaceInFrontOf turn a pixel size into a scale factor and a size in canvas units, and
 * ApplyPlacement writes the result to the rect transform. Nested canvases are not laid out here
 * and take their camera and render mode from the topmost canvas above them. The set that OnEnable
 * and OnDisable maintain feeds both the layout pass and the draw order.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/enabled_set.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen_fit.h"

namespace eng {

namespace {

// Problems a canvas reports once (again only after they were gone for a layout).
enum Problem : unsigned { kNoRect = 1, kNoCamera = 2, kBadReference = 4, kBadDistance = 8 };

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b))); }
bool Near(Vec3 a, Vec3 b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }
// A quaternion and its negation are the same rotation, so the sign of the dot product is dropped.
bool Near(Quat a, Quat b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) >= 1 - 1e-6f; }

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// Enabled canvases are kept in a set as they enable, so laying them out each frame looks at them
// alone rather than at every object.
void Canvas::OnEnable() {
    EnabledSet<Canvas>::Add(this);
    UpdateLayout();
}

void Canvas::OnDisable() { EnabledSet<Canvas>::Remove(this); }

bool Canvas::isRootCanvas() const {
    GameObject* p = gameObject().parent();
    return !p || !p->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Walks to the top without stopping at the first match, so the last canvas found, the
    // outermost, wins.
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) root = c;
    return root;
}

bool Canvas::IsShown() const {
    // Starts at the canvas's own object, so one disabled canvas anywhere on the way up hides
    // everything below it.
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>())
            if (!c->isActiveAndEnabled()) return false;
    return true;
}

// Null means that screen and world coordinates coincide, except for a world-space canvas, where it
// means that no camera was found.
Camera* Canvas::eventCamera() const {
    const Canvas& r = *rootCanvas();
    switch (r.renderMode) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return r.renderCamera.Get();
        // Only world-space canvases fall back to the main camera; a camera canvas without one
        // behaves as an overlay.
        case RenderMode::WorldSpace: return r.renderCamera ? r.renderCamera.Get() : Camera::main();
    }
    return nullptr;
}

float Canvas::cameraDepth() const {
    Camera* cam = eventCamera();
    // Without a camera the depth is infinite, so among canvases of equal sortingOrder these come
    // last in draw order.
    return cam ? cam->depth : std::numeric_limits<float>::infinity();
}

float ScreenScaleFactor(Vec2 pixels, Vec2 ref, ScreenMatchMode mode, float match) {
    if (!Finite(ref) || ref.x <= 0 || ref.y <= 0) ref = {1920, 1080};
    const float byWidth = pixels.x / ref.x, byHeight = pixels.y / ref.y;
    switch (mode) {
        case ScreenMatchMode::Expand: return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink: return std::max(byWidth, byHeight);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    match = std::isfinite(match) ? Clamp01(match) : 1.0f;
    // Blends the ratios as logarithms, so doubling one and halving the other cancel out at 0.5.
    // With 3840 x 1080 pixels and a 1920 x 1080 reference the ratios are 2 and 1, and a match of
    // 0.5 gives about 1.41. A match of 0 follows the width, 1 the height.
    return std::exp2(Lerp(std::log2(byWidth), std::log2(byHeight), match));
}

float Canvas::ComputeScaleFactor(Vec2 pixels) const {
    return ScreenScaleFactor(pixels, referenceResolution, screenMatchMode, matchWidthOrHeight);
}

void Canvas::UpdateLayout() {
    if (!isRootCanvas()) return;
    RectTransform* rt = gameObject().rectTransform();
    unsigned problems = 0;
    auto report = [&](Problem p, const std::string& text) {
        problems |= p;
        // m_reported still holds the previous layout's problems here, so a lasting problem is
        // logged once.
        if (!(m_reported & p)) LogError("Canvas " + gameObject().Path() + ": " + text);
    };
    if (!Finite(referenceResolution) || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        report(kBadReference, "the reference resolution must be positive; using 1920 x 1080");

    if (!rt) {
        report(kNoRect, "its object has no rect transform, so it cannot lay itself out");
    } else if (renderMode == RenderMode::WorldSpace) {
        // A world-space canvas keeps the rectangle and transform its scene gives it.
        if (m_sizedRoot) {
            // Reached after a switch from a screen mode: the size fixed by ApplyPlacement is
            // released before the rectangle's own size is read.
            rt->SetFixedSize(false);
            m_sizedRoot = false;
        }
        m_canvasSize = rt->size();
        m_scaleFactor = 1;
    } else {
        Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? renderCamera.Get() : nullptr;
        if (renderMode == RenderMode::ScreenSpaceCamera && !cam)
            report(kNoCamera, "a screen-space-camera canvas without a camera is laid out as an overlay");
        if (cam && !(std::isfinite(planeDistance) && planeDistance > 0))
            report(kBadDistance, "the plane distance must be positive; using 100");
        if (cam) PlaceInFrontOf(*rt, *cam);
        else PlaceOverlay(*rt, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, {0, 0});
    }
    // Replaced rather than merged, so a problem that disappears for one layout is logged again
    // when it returns.
    m_reported = problems;
}

void Canvas::UpdateAllLayouts() {
    // By index: a layout never enables or disables a canvas, but the set is not ours to hold.
    const auto& canvases = EnabledSet<Canvas>::All();
    for (size_t i = 0; i < canvases.size(); ++i)
        if (canvases[i]->isRootCanvas()) canvases[i]->UpdateLayout();
}

void Canvas::PlaceOverlay(RectTransform& rt, Vec2 pixels, Vec2 origin) {
    m_scaleFactor = ComputeScaleFactor(pixels);
    // At 2560 x 1440 with a 1920 x 1080 reference the factor is 1.333 and the size 1920 x 1080
    // units; a centred pivot then sits at pixel (1280, 720). One world unit is one pixel, so the
    // factor also serves as the object's scale.
    Vec2 size = pixels / m_scaleFactor;
    Vec2 pivot = rt.pivot();
    Vec3 position{origin.x + pivot.x * pixels.x, origin.y + pivot.y * pixels.y, 0};
    ApplyPlacement(rt, size, position, Quat::Identity(), m_scaleFactor);
}

void Canvas::PlaceInFrontOf(RectTransform& rt, const Camera& cam) {
    // A camera that fits its view to the screen does so first, so the canvas fills that view.
    if (auto* fit = cam.gameObject().GetComponent<CameraFit>()) fit->Apply();
    Rect pr = cam.pixelRect();
    Vec2 pixels{pr.width, pr.height};
    // Written as a negated test so that NaN sizes also fall back to the screen's size.
    if (!(pixels.x > 0 && pixels.y > 0)) pixels = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    m_scaleFactor = ComputeScaleFactor(pixels);
    Vec2 size = pixels / m_scaleFactor;

    float distance = std::isfinite(planeDistance) && planeDistance > 0 ? planeDistance : 100.0f;
    // An orthographic size is half the view's height. In perspective the height grows with
    // distance: a 60 degree field of view at distance 100 sees about 115.5 units, so a canvas 1080
    // units high gets a scale of about 0.107.
    float viewHeight = cam.orthographic ? 2 * cam.orthographicSize
                                        : 2 * distance * std::tan(cam.fieldOfView * kDegToRad * 0.5f);
    float worldPerUnit = viewHeight / size.y;

    const Transform& ct = cam.transform();
    Quat rotation = ct.rotation();
    Vec3 centre = ct.position() + ct.forward() * distance;
    // The view's centre is the rectangle's centre; the object itself sits at the pivot.
    Vec2 pivot = rt.pivot();
    // The offset is along the camera's axes, hence the rotation applied to it below. A pivot of
    // (0.5, 0.5) gives none; (0, 0) moves the object to the view's lower left corner.
    Vec3 offset{(pivot.x - 0.5f) * size.x * worldPerUnit, (pivot.y - 0.5f) * size.y * worldPerUnit, 0};
    ApplyPlacement(rt, size, centre + rotation * offset, rotation, worldPerUnit);
}

void Canvas::ApplyPlacement(RectTransform& rt, Vec2 size, Vec3 position, Quat rotation, float worldPerUnit) {
    m_canvasSize = size;
    // Only what changed is set, so an unchanged layout leaves the tree's world matrices cached.
    Rect r = rt.rect();
    // Until m_sizedRoot is set the size is fixed even if it already matches, since the rectangle
    // is not yet held at it.
    if (!m_sizedRoot || !Near(r.width, size.x) || !Near(r.height, size.y)) {
        rt.SetFixedSize(true, size);
        m_sizedRoot = true;
    }
    Vec3 scale{worldPerUnit, worldPerUnit, worldPerUnit};
    if (Transform* p = rt.parent()) {
        Vec3 ps = p->lossyScale();
        // The wanted scale is a world scale, so the parent's is divided out: 0.5 under a parent
        // scaled by 2 becomes a local 0.25. An axis the parent scales to zero keeps the undivided
        // value.
        scale = {ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                 ps.z != 0 ? scale.z / ps.z : scale.z};
    }
    if (!Near(rt.localScale(), scale)) rt.SetLocalScale(scale);
    if (!Near(rt.rotation(), rotation)) rt.SetRotation(rotation);
    if (!Near(rt.position(), position)) rt.SetPosition(position);
}

bool Canvas::TryWorldToScreen(Vec3 world, Vec2& screen) const {
    Camera* cam = eventCamera();
    if (!cam) {
        // Overlays (and camera canvases without a camera) have world space equal to screen space.
        screen = world.xy();
        return rootCanvas()->renderMode != RenderMode::WorldSpace;
    }
    Vec3 p = cam->WorldToScreenPoint(world);
    screen = p.xy();
    // False for a point behind the camera or at its plane, though screen has been written by then.
    return p.z > 0;
}

Vec2 Canvas::WorldToScreen(Vec3 world) const {
    Vec2 s;
    // The result is dropped, so callers that must know whether the point is in front of the camera
    // need TryWorldToScreen.
    TryWorldToScreen(world, s);
    return s;
}

Vec3 Canvas::ScreenToWorld(Vec2 screen) const {
    const Canvas& r = *rootCanvas();
    Camera* cam = eventCamera();
    if (!cam) return {screen.x, screen.y, r.transform().position().z};
    if (r.renderMode == RenderMode::ScreenSpaceCamera) {
        // The same fallback as in PlaceInFrontOf, so the point lands on the plane where the canvas
        // was placed.
        float distance = std::isfinite(r.planeDistance) && r.planeDistance > 0 ? r.planeDistance : 100.0f;
        return cam->ScreenToWorldPoint({screen.x, screen.y, distance});
    }
    // World space: where the ray through the point meets the canvas plane.
    Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    Vec3 origin = r.transform().position();
    Vec3 normal = r.transform().forward();
    float denom = Dot(ray.direction, normal);
    // A ray almost parallel to the canvas has no usable intersection, so the canvas's own position
    // is returned instead of dividing by nearly zero.
    if (std::fabs(denom) < 1e-8f) return origin;
    return ray.GetPoint(Dot(origin - ray.origin, normal) / denom);
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : EnabledSet<Canvas>::InTreeOrder())
        if (c->isRootCanvas()) out.push_back(c);
    // The sort is stable, so canvases equal in both sortingOrder and camera depth stay in tree
    // order.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->cameraDepth() < b->cameraDepth();
    });
    return out;
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() {
    std::vector<Graphic*> out;
    std::vector<Graphic*> found;
    for (Canvas* c : RootCanvasesInDrawOrder()) {
        found.clear();
        // Graphics under nested canvases are gathered with their root, so a nested canvas's own
        // sortingOrder does not affect this list.
        c->gameObject().GetComponentsInChildren<Graphic>(found);
        for (Graphic* g : found)
            if (g->IsDrawn()) out.push_back(g);
    }
    return out;
}

namespace {
// The initialiser runs during static initialisation, which registers the enums and the type
// without an explicit call.
const bool registered = [] {
    Registry::DeclareEnum<RenderMode>({{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
    Registry::DeclareEnum<ScreenMatchMode>({{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
    Registry::Declare<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("renderCamera", &Canvas::renderCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Method("UpdateLayout", &Canvas::UpdateLayout);
    return true;
}();
}  // namespace

}  // namespace eng
