#pragma once
// A piece of waste floating on the flood water, dragged into the dust bin.
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class FloatingWasteController : public InstrumentBaseController {
public:
    // Raised once per piece when it falls into the bin.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"FloatingWasteController.DelegateObject"};
};

}  // namespace game
