#pragma once
// The flush chain, answering "FlushOut".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class ChainController : public InstrumentBaseController {
public:
    // Raised once when the flush has played.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ChainController.DelegateObject"};
};

}  // namespace game
