#pragma once
// A cloth, dragged into the laundry basket; every cloth answers "Basket".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class ClothController : public InstrumentBaseController {
public:
    // Raised once per cloth when it is taken into the basket.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ClothController.DelegateObject"};
};

}  // namespace game
