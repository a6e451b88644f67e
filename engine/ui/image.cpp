/*
 * Sizes an image's rectangle from its sprite and registers the image's enums and fields by name,
 * so scene data can set them.
 */
#include "engine/ui/image.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace eng {

Vec2 Image::NativeSize() const {
    if (!sprite) return {0, 0};
    Rect r = sprite->rect();
    return {r.width, r.height};
}

// Without a sprite the rectangle keeps its size instead of collapsing to the (0, 0) that
// NativeSize returns.
void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite || !rt) return;
    rt->SetSize(NativeSize());
}

namespace {
const bool registered = [] {
    // The numbers follow the enumerators' order in the header; reordering those without changing
    // these would make a name select another value.
    Registry::DeclareEnum<ImageType>({{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
    Registry::DeclareEnum<FillMethod>(
        {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
    Registry::Declare<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        // A scene file's "type" key names the component, so the image's own type is "imageType" there.
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect)
        .Method("SetNativeSize", &Image::SetNativeSize);
    return true;
}();
}  // namespace

}  // namespace eng
