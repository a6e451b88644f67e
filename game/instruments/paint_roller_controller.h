#pragma once
// The paint roller, answering "Roller".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class PaintRollerController : public InstrumentBaseController {
public:
    // Raised once when the third stripe is painted.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"PaintRollerController.DelegateObject"};
};

}  // namespace game
