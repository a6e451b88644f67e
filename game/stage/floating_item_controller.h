#pragma once
// An item floating on the flood water, dragged back to its place.
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class FloatingItemController : public InstrumentBaseController {
public:
    // Raised once per item when it is back in its place.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"FloatingItemController.DelegateObject"};
};

}  // namespace game
