#pragma once
// The plaster trowel, answering "Plaster".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class PlasterController : public InstrumentBaseController {
public:
    // Raised once when the cement is complete.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"PlasterController.DelegateObject"};
};

}  // namespace game
