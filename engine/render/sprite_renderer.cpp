/*
 * Computes the corners and texture coordinates of a sprite's quad, and keeps the component in the
 * enabled set while it is enabled. Positions go from the sprite's bounds through the flips to the
 * object's transform. GetWorldCorners and GetUvCorners share one corner order, so entries with the
 * same index belong together.
 */
#include "engine/render/sprite_renderer.h"

#include <utility>

#include "engine/core/enabled_set.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace eng {

void SpriteRenderer::OnEnable() { EnabledSet<SpriteRenderer>::Add(this); }
void SpriteRenderer::OnDisable() { EnabledSet<SpriteRenderer>::Remove(this); }

Rect SpriteRenderer::localBounds() const {
    if (!sprite) return {};
    Rect r = sprite->bounds();
    // Mirrors about the pivot at the origin and keeps the width positive: a span from -0.5 to 1.5
    // becomes -1.5 to 0.5.
    if (flipX) r.x = -(r.x + r.width);
    if (flipY) r.y = -(r.y + r.height);
    return r;
}

void SpriteRenderer::GetWorldCorners(Vec3 out[4]) const {
    const Rect r = localBounds();
    const Mat4& m = transform().localToWorld();
    out[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
    out[1] = m.MultiplyPoint3x4({r.x, r.y + r.height, 0});
    out[2] = m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0});
    out[3] = m.MultiplyPoint3x4({r.x + r.width, r.y, 0});
}

Bounds SpriteRenderer::worldBounds() const {
    if (!sprite) return {};
    Vec3 corners[4];
    GetWorldCorners(corners);
    Bounds b;
    for (const Vec3& c : corners) b.Encapsulate(c);
    return b;
}

void SpriteRenderer::GetUvCorners(Vec2 out[4]) const {
    Rect uv = sprite ? sprite->uvRect() : Rect{0, 0, 1, 1};
    float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    // localBounds only moves the rectangle, and corner 0 stays at its lower left, so the picture
    // itself is mirrored by these swaps.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    out[0] = {u0, v0};
    out[1] = {u0, v1};
    out[2] = {u1, v1};
    out[3] = {u1, v0};
}

namespace {
// Initializing this constant is what registers the component and its fields.
const bool registered = [] {
    Registry::Declare<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
    return true;
}();
}  // namespace

}  // namespace eng
