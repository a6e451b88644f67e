#pragma once
// Fitting a scene to screens of every shape, from 4:3 to 21:9 and beyond.
//
//   CameraFit   on a camera: keeps a reference view of the world seen as a canvas's screenMatchMode
//               keeps its reference rectangle (Expand: the whole reference view is always seen).
//               An orthographic camera changes its orthographicSize, a perspective one its field
//               of view; the camera's own value is taken as the one for the reference shape.
//   SafeArea    on a rect directly below a screen canvas: stretches it over the screen's safe area
//               (inside Screen::safeInsets) less `margin` canvas units on every side. Corner buttons
//               anchored to its corners stay on the screen and clear of notches whatever its shape.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"

namespace eng {

class CameraFit : public Component {
public:
    // The world size seen at the reference shape; its aspect is what counts for a perspective camera.
    Vec2 referenceSize{19.2f, 10.8f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 1;

    void OnEnable() override { Apply(); }
    void OnLateUpdate() override { Apply(); }
    // Sets the camera's view for the current screen; a canvas in front of the camera calls it before
    // it lays itself out.
    void Apply();

private:
    bool m_haveReference = false;
    float m_referenceValue = 0;  // the camera's own orthographic size or field of view
};

class SafeArea : public Component {
public:
    float margin = 0;

    void OnEnable() override { Apply(); }
    void OnUpdate() override {
        if (m_applied != Screen::version() || m_appliedMargin != margin) Apply();
    }
    void Apply();

private:
    int m_applied = -1;
    float m_appliedMargin = 0;
};

}  // namespace eng
