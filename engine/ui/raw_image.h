#pragma once
// A UI element showing a whole picture (or the part uvRect picks, in texture coordinates 0 to 1 from
// the lower left), stretched over the element's rectangle. Pictures drawn into at run time (the
// colouring page, a capture) are shown this way.
#include <memory>

#include "engine/render/picture.h"
#include "engine/ui/graphic.h"

namespace eng {

class RawImage : public Graphic {
public:
    std::shared_ptr<Picture> texture;
    Rect uvRect{0, 0, 1, 1};
};

}  // namespace eng
