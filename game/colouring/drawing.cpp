/*
 * Paints a single cell of the fill picture if its number label matches the selected colour, and
 * keeps the progress counters, the label and the completion events in step with it. The picture
 * passed in is changed in place and returned.
 */
#include "game/colouring/drawing.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/colouring/event_manager.h"
#include "game/colouring/textwritten.h"

namespace game {

std::shared_ptr<eng::Picture> Drawing::PaintOutBoundryPatterns(std::shared_ptr<eng::Picture> fill,
                                                               const std::shared_ptr<eng::Picture>&, eng::Vec2 from,
                                                               eng::Vec2, float, float) {
    // Cleared first, so each early return leaves it false.
    correctColorFound = false;
    if (!fill) return fill;
    const int c = static_cast<int>(from.x), r = static_cast<int>(from.y);
    if (!fill->Contains(c, r)) return fill;
    // Labels are numbered row by row: in a picture 16 wide, column 3 of row 2 is 3 + 2 * 16 = 35.
    eng::Text* label = textwritten::Label(c + static_cast<int64_t>(r) * fill->width());
    if (!label) return fill;
    eng::Color pixel = fill->GetPixel(c, r);
    const std::string selected = std::to_string(textwritten::FinalTxtIndex.get());
    if (textwritten::IsOpaque(pixel) && label->text == selected) {
        if (label->enabled()) {
            textwritten::correctColors += 1;
            textwritten::textTable.get()[label->text] -= 1;
            EventManager::SingleColorCompleteEvent(label->text);
            correctColorFound = true;
        }
        label->gameObject().SetActive(false);
        pixel = textwritten::FinalColor;
        EventManager::CheckImage();
    }
    // For a cell that doesn't match, this writes back the colour just read.
    fill->SetPixel(c, r, pixel);
    return fill;
}

}  // namespace game
