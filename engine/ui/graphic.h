#pragma once
// Something a canvas draws: an image, a raw picture or a text. It draws in its rect transform's
// rectangle, in the canvas it belongs to (the nearest canvas up its parents); later in the tree
// draws above. With raycastTarget on it also catches pointer presses there, whatever its colour,
// so a transparent full-screen graphic swallows every press.
#include "engine/core/color_target.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Canvas;
class RectTransform;

class Graphic : public Component, public ColorTarget {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    int ColorKind() const override { return 0; }

    // The nearest canvas up the parents (this object included), or nullptr.
    Canvas* canvas() const;
    RectTransform* rectTransform() const;
    // Active, enabled, and on a canvas that is shown.
    bool IsDrawn() const;
    // The rectangle's world corners seen on the screen through the canvas (lower left, upper left,
    // upper right, lower right). False when there is no canvas or rect transform, or a corner lies
    // behind the camera.
    bool GetScreenCorners(Vec2 out[4]) const;
    // Whether the screen point lies on the rectangle as it appears on the screen (edges included),
    // rotation and scale taken into account.
    bool ContainsScreenPoint(Vec2 screenPoint) const;

    // Joins the renderer's set of its kind while enabled (EnabledSet).
    void OnEnable() final;
    void OnDisable() final;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace eng
