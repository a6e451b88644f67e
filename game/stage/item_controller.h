#pragma once
// An item lying about, dragged back to its place.
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class ItemController : public InstrumentBaseController {
public:
    // Raised once per item when it is back in its place.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ItemController.DelegateObject"};
};

}  // namespace game
