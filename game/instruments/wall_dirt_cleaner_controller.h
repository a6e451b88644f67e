#pragma once
// The wall-dirt cleaner, answering "WallDirtCleaner".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class WallDirtCleanerController : public InstrumentBaseController {
public:
    // Raised when the last wall dirt is wiped away.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WallDirtCleanerController.DelegateObject"};
};

}  // namespace game
