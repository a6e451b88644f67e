#pragma once
// The suction pipe that drains the flood, answering "SuctionPipe".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class SuctionController : public InstrumentBaseController {
public:
    // Raised when the flood water is gone.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"SuctionController.DelegateObject"};
};

}  // namespace game
