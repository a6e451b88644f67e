#include "game/decoration/decoration_controller.h"

namespace game {

eng::RunLong<bool> DecorationController::BackFromPixelArt{false};

}  // namespace game
