/*
 * Creates sprites after checking their values, and derives the quad and the texture coordinates
 * from what was stored. The short Create passes through the full one, so both apply the same
 * checks. As a sprite exists only once they pass, uvRect can divide by the picture's size without
 * testing for zero.
 */
#include "engine/render/sprite.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace eng {

namespace {
std::string Describe(Rect r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}
}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Picture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
    if (!texture) {
        LogError("Sprite: no picture given");
        return nullptr;
    }
    // Comparisons with NaN are false, so without this test a NaN would pass the range checks
    // below.
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                        std::isfinite(rect.height) && std::isfinite(pivot.x) && std::isfinite(pivot.y);
    // The rect may touch the edge: x 96 with width 32 fits a picture 128 wide, x 97 does not.
    if (!finite || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > static_cast<float>(texture->width()) ||
        rect.y + rect.height > static_cast<float>(texture->height())) {
        LogError("Sprite: rect " + Describe(rect) + " is not inside the " + std::to_string(texture->width()) + " x " +
                 std::to_string(texture->height()) + " picture" + (texture->assetPath.empty() ? "" : " " + texture->assetPath) +
                 (finite ? "" : " (or a value is not a number)"));
        return nullptr;
    }
    // Written as a negation so that NaN is refused too.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
        LogError("Sprite: pixels per unit must be above zero, got " + std::to_string(pixelsPerUnit));
        return nullptr;
    }
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->m_texture = std::move(texture);
    sprite->m_rect = rect;
    sprite->m_pivot = pivot;
    sprite->m_pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Picture> texture) {
    if (!texture) {
        LogError("Sprite: no picture given");
        return nullptr;
    }
    Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Create(std::move(texture), whole);
}

// A 200 x 100 pixel rect at 100 pixels per unit with a centred pivot gives {-1, -0.5, 2, 1}.
Rect Sprite::bounds() const {
    Vec2 s = size();
    return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

Rect Sprite::uvRect() const {
    const float w = static_cast<float>(m_texture->width());
    const float h = static_cast<float>(m_texture->height());
    return {m_rect.x / w, m_rect.y / h, m_rect.width / w, m_rect.height / h};
}

}  // namespace eng
