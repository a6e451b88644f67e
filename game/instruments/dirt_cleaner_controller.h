#pragma once
// The dirt cleaner, answering "DirtCleaner".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class DirtCleanerController : public InstrumentBaseController {
public:
    // Raised when the last dirt spot is wiped away.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"DirtCleanerController.DelegateObject"};
};

}  // namespace game
