#pragma once
// Pinch zoom for a perspective camera, an alternative to TestPan: spreading two fingers moves the
// camera forward along its view; the grid and the number labels show only when it is close.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class CameraController : public eng::Component {
public:
    static constexpr float kNearestDepth = -5;
    static constexpr float kFarthestDepth = -100;
    static constexpr float kDetailDepth = -50;

    float perspectiveZoomSpeed = 0.5f;
    eng::Handle<eng::GameObject> gridmanager;
    eng::Handle<eng::GameObject> TextCanvas;

    void OnUpdate() override;
};

}  // namespace game
