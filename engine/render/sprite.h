#pragma once
// A sprite: a rectangle of a picture drawn as a quad, placed around its pivot and sized by how many
// of its pixels make one world unit.
#include <memory>

#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/render/picture.h"

namespace eng {

class Sprite : public Asset {
public:
    // `rect` is in pixels of the picture, lower-left origin, and must lie inside it; `pivot` is
    // normalized within the rect ((0, 0) its lower-left corner, (1, 1) its upper-right one).
    // A missing picture, a rect outside it or with no area, or a pixels-per-unit that is not
    // above zero logs an error and returns nullptr.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Picture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);
    // The whole picture, pivot in the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Picture> texture);

    const std::shared_ptr<Picture>& texture() const { return m_texture; }
    Rect rect() const { return m_rect; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    Vec2 normalizedPivot() const { return m_pivot; }
    // The pivot in pixels from the rect's lower-left corner.
    Vec2 pivot() const { return {m_pivot.x * m_rect.width, m_pivot.y * m_rect.height}; }
    // Size in local units (pixels / pixels per unit).
    Vec2 size() const { return {m_rect.width / m_pixelsPerUnit, m_rect.height / m_pixelsPerUnit}; }
    // The quad in local units, with the pivot at the origin.
    Rect bounds() const;
    // The rect as texture coordinates 0 to 1 of the picture, lower-left origin.
    Rect uvRect() const;

private:
    Sprite() = default;

    std::shared_ptr<Picture> m_texture;
    Rect m_rect;
    Vec2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100.0f;
};

}  // namespace eng
