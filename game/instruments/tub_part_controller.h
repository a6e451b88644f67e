#pragma once
// A bathtub part, dragged onto its place.
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class TubPartController : public InstrumentBaseController {
public:
    // Raised once per part when it is set.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"TubPartController.DelegateObject"};
};

}  // namespace game
