#pragma once
// The insect killer spray can, answering "InsectKiller".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class InsectKillerController : public InstrumentBaseController {
public:
    // Raised when the third bug has been sprayed.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"InsectKillerController.DelegateObject"};
};

}  // namespace game
