#pragma once
// A UI text drawn in the element's rectangle with the named font.
#include <string>

#include "engine/core/text_anchor.h"
#include "engine/ui/graphic.h"

namespace eng {

class Text : public Graphic {
public:
    // The font texts use unless a scene names another.
    static constexpr const char* kGameFont = "Quicksand";

    Text() { color = Color{0.196f, 0.196f, 0.196f, 1}; }

    std::string text;
    int fontSize = 40;  // in canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font = kGameFont;
    float lineSpacing = 1;  // a multiple of the font's own line height
};

}  // namespace eng
