#pragma once
// A replacement wall tile, dragged onto its place.
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class BrickController : public InstrumentBaseController {
public:
    // Raised once per tile when it is set.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"BrickController.DelegateObject"};
};

}  // namespace game
