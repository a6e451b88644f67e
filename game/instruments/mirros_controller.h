#pragma once
// A mirror piece, dragged onto its place.
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class MirrosController : public InstrumentBaseController {
public:
    // Raised once per piece when it is set.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"MirrosController.DelegateObject"};
};

}  // namespace game
