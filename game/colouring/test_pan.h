#pragma once
// Pans and zooms the colouring area's orthographic camera: a one-finger drag (the mouse counts as
// one finger) pans, two fingers pinch, the mouse wheel zooms. The grid and the number labels show
// only when zoomed in.
#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"

namespace eng {
class Camera;
}

namespace game {

class PaintingScript;

class TestPan : public eng::Component {
public:
    // World units moved per full screen of drag.
    static inline eng::RunLong<float> PanSpeed{20};
    // Zoom per pixel of pinch change, and per unit of wheel movement.
    static inline eng::RunLong<float> ZoomSpeedTouch{0.1f};
    static inline eng::RunLong<float> ZoomSpeedMouse{0.5f};
    // The smallest and largest orthographic size.
    static inline eng::RunLong<std::array<float, 2>> ZoomBounds{std::array<float, 2>{2, 85}};
    // A pan waits until the pointer has moved more than this many pixels.
    static constexpr float kPanThreshold = 10;
    // Below this orthographic size the numbers and the grid show.
    static constexpr float kDetailSize = 20;

    eng::Handle<PaintingScript> painting;
    eng::Handle<eng::GameObject> gridmanager;
    eng::Handle<eng::GameObject> TextCanvas;

    void OnCreate() override;
    void OnUpdate() override;

    void PanCamera(eng::Vec3 newPanPosition);
    void ZoomCamera(float offset, float speed);

private:
    void ShowDetail();

    eng::Handle<eng::Camera> cam;
    eng::Vec3 lastPanPosition;
    int32_t panFingerId = 0;
    bool wasZoomingLastFrame = false;
    std::array<eng::Vec2, 2> lastZoomPositions{};
};

}  // namespace game
