#pragma once
// The decoration scene's controller. For now it holds only the run-long flag that the menus and the
// colouring area set; the decoration scene's behaviour joins it here.
#include "engine/core/run_reset.h"

namespace game {

class DecorationController {
public:
    // True while the player is on the way back from the colouring area: the next decoration scene
    // then reopens the category that was shown when the player left.
    static eng::RunLong<bool> BackFromPixelArt;
};

}  // namespace game
