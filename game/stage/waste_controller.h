#pragma once
// A piece of waste, dragged into the dust bin.
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class WasteController : public InstrumentBaseController {
public:
    // Raised once per piece when it falls into the bin.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WasteController.DelegateObject"};
};

}  // namespace game
