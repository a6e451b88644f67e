#pragma once
// Cameras: orthographic or perspective, looking along their forward axis (+z of their object).
// Screen points are pixels from the lower left with z the distance in front of the camera;
// viewport points are fractions 0 to 1 of the camera's own screen rectangle.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;  // half the visible height in world units
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;  // cameras draw in increasing depth
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    bool clearColor = true;  // false: keep what earlier cameras drew (depth is cleared)
    Rect viewport{0, 0, 1, 1};

    void OnEnable() override;
    void OnDisable() override;

    // The first enabled camera tagged "MainCamera", or nullptr.
    static Camera* main();
    // Every enabled camera in running scenes, by depth.
    static std::vector<Camera*> allCameras();

    Rect pixelRect() const;
    float aspect() const;
    Mat4 worldToCameraMatrix() const;  // view matrix (right-handed, looking down -z)
    Mat4 projectionMatrix() const;
    Mat4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewportPoint) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewportPoint) const;
    Ray ViewportPointToRay(Vec3 viewportPoint) const;
    Ray ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }
};

}  // namespace eng
