/*
 * Declares the Text component, on top of the fields of Graphic, and the names of its anchors
 * during static initialization, so that content can refer to them by name.
 */
#include "engine/ui/text.h"

#include "engine/core/registry.h"

namespace eng {

namespace {
const bool registered = [] {
    // The numbers run row by row, three to a row: MiddleRight is row 1, column 2, so 1 * 3 + 2 =
    // 5.
    Registry::DeclareEnum<TextAnchor>({{"UpperLeft", 0},
                                       {"UpperCenter", 1},
                                       {"UpperRight", 2},
                                       {"MiddleLeft", 3},
                                       {"MiddleCenter", 4},
                                       {"MiddleRight", 5},
                                       {"LowerLeft", 6},
                                       {"LowerCenter", 7},
                                       {"LowerRight", 8}});
    Registry::Declare<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("font", &Text::font)
        .Field("lineSpacing", &Text::lineSpacing);
    return true;
}();
}  // namespace

}  // namespace eng
