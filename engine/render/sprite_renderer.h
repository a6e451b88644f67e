#pragma once
// Draws a sprite in the world: a quad placed around the sprite's pivot, sized by its pixels per
// unit, then moved, turned and scaled by the object's transform. Sprites draw in increasing
// sorting order; within one order, by their depth.
#include <memory>

#include "engine/core/color_target.h"
#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"

namespace eng {

class SpriteRenderer : public Component, public ColorTarget {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();  // multiplies the sprite's pixels
    // Mirror the quad about the pivot.
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;

    // The quad in the object's local units, with flips applied; empty (zero size) without a sprite.
    Rect localBounds() const;
    // The corners of localBounds() in world space: lower left, upper left, upper right, lower right
    // along the object's own axes.
    void GetWorldCorners(Vec3 out[4]) const;
    // The box around the quad in world space; empty without a sprite.
    Bounds worldBounds() const;
    // The texture coordinates at those corners: the sprite's rectangle of its picture, swapped
    // by the flips so the picture shows mirrored.
    void GetUvCorners(Vec2 out[4]) const;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    int ColorKind() const override { return 1; }

    // Joins the renderer's set of its kind while enabled (EnabledSet).
    void OnEnable() final;
    void OnDisable() final;
};

}  // namespace eng
