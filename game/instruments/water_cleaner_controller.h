#pragma once
// The mop that wipes the puddles, answering "WaterCleaner".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class WaterCleanerController : public InstrumentBaseController {
public:
    // Raised when the last puddle is wiped away.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WaterCleanerController.DelegateObject"};
};

}  // namespace game
