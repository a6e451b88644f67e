/*
 * Registers the raw image and the four-number rectangle its uvRect uses during static
 * initialization, so both can be filled in by field name.
 */
#include "engine/ui/raw_image.h"

#include "engine/core/registry.h"

namespace eng {

namespace {
const bool registered = [] {
    // Read as {"x": 0, "y": 0, "width": 1, "height": 1}.
    Registry::DeclareRecord<Rect>("Rect")
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height);
    Registry::Declare<RawImage>("RawImage")
        .Base<Graphic>()
        .Field("texture", &RawImage::texture)
        .Field("uvRect", &RawImage::uvRect);
    return true;
}();
}  // namespace

}  // namespace eng
