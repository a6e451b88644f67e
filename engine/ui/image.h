#pragma once
// A UI image: a sprite drawn in the element's rectangle, whole (Simple), with fixed corners and
// stretched middle (Sliced), repeated (Tiled), or partly, by a fill amount (Filled).
#include <memory>

#include "engine/core/color_target.h"
#include "engine/core/field_codec.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace eng {

// A number kept between 0 and 1: whatever is assigned is clamped (a NaN reads as 0), so code,
// tweens and scene files cannot leave it outside.
class Fraction {
public:
    Fraction(float v = 0) : m_value(Clamp(v)) {}
    operator float() const { return m_value; }
    Fraction& operator+=(float d) { m_value = Clamp(m_value + d); return *this; }
    Fraction& operator-=(float d) { m_value = Clamp(m_value - d); return *this; }

private:
    static float Clamp(float v) { return v == v ? Clamp01(v) : 0.0f; }
    float m_value;
};

template <>
struct FieldCodec<Fraction> : CodecBase {
    static std::string Name() { return "number 0 to 1"; }
    static void Read(const Json& j, Fraction& v, LoadContext& ctx) { v = detail::ReadNumber(j, ctx); }
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic, public FillTarget {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Where filling starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: the
    // corner 0 lower left, 1 upper left, 2 upper right, 3 lower right. Radial180: the edge 0 bottom,
    // 1 left, 2 top, 3 right. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    Fraction fillAmount = 1.0f;
    bool preserveAspect = false;

    float GetFill() const override { return fillAmount; }
    void SetFill(float f) override { fillAmount = f; }

    // The sprite's size in pixels ((0, 0) without a sprite).
    Vec2 NativeSize() const;
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();
};

}  // namespace eng
