/*
 * Adapts a camera's view and a rectangle's anchors to the current screen. CameraFit rescales a
 * remembered reference value on every late update, while SafeArea works again only when the screen
 * version or its margin changes.
 */
#include "engine/ui/screen_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace eng {

void CameraFit::Apply() {
    Camera* cam = gameObject().GetComponent<Camera>();
    if (!cam) return;
    // Taken once, because the code below overwrites the same camera field; reading it again would
    // compound the scaling each frame.
    if (!m_haveReference) {
        m_referenceValue = cam->orthographic ? cam->orthographicSize : cam->fieldOfView;
        m_haveReference = true;
    }
    Vec2 ref = referenceSize;
    if (!(ref.x > 0 && ref.y > 0 && std::isfinite(ref.x) && std::isfinite(ref.y))) return;
    Rect pr = cam->pixelRect();
    if (!(pr.width > 0 && pr.height > 0)) return;
    const Vec2 pixels{pr.width, pr.height};
    // How much taller than the reference the view is when the reference is fitted to the screen.
    const float seen = pixels.y / ScreenScaleFactor(pixels, ref, screenMatchMode, matchWidthOrHeight) / ref.y;
    if (cam->orthographic) {
        cam->orthographicSize = m_referenceValue * seen;
    } else {
        // View height grows with the tangent of the half angle, so that is scaled: 60 degrees at
        // 1.33 becomes about 75, not 80.
        const float half = std::atan(std::tan(m_referenceValue * kDegToRad * 0.5f) * seen);
        cam->fieldOfView = std::clamp(2 * half / kDegToRad, 1.0f, 179.0f);
    }
}

void SafeArea::Apply() {
    m_applied = Screen::version();
    m_appliedMargin = margin;
    RectTransform* rt = gameObject().rectTransform();
    if (!rt) return;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const ScreenInsets in = Screen::safeInsets();
    // Capped at 0.45 so that opposite insets leave at least a tenth of the screen between the
    // anchors.
    auto part = [](float inset, float length) { return std::clamp(inset / length, 0.0f, 0.45f); };
    rt->SetAnchorMin({part(static_cast<float>(in.left), w), part(static_cast<float>(in.bottom), h)});
    rt->SetAnchorMax({1 - part(static_cast<float>(in.right), w), 1 - part(static_cast<float>(in.top), h)});
    rt->SetPivot({0.5f, 0.5f});
    const float m = std::isfinite(margin) ? std::max(0.0f, margin) : 0.0f;
    // The size is relative to the anchors and the pivot is central, so a margin of 20 gives -40,
    // 20 off each side.
    rt->SetSizeDelta({-2 * m, -2 * m});
    rt->SetAnchoredPosition({0, 0});
}

namespace {
const bool registered = [] {
    Registry::Declare<CameraFit>("CameraFit")
        .Field("referenceSize", &CameraFit::referenceSize)
        .Field("screenMatchMode", &CameraFit::screenMatchMode)
        .Field("matchWidthOrHeight", &CameraFit::matchWidthOrHeight);
    Registry::Declare<SafeArea>("SafeArea").Field("margin", &SafeArea::margin);
    return true;
}();
}  // namespace

}  // namespace eng
