#pragma once
// The cobweb brush, answering "WebCleaner".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class WebCleanerController : public InstrumentBaseController {
public:
    // Raised when the last cobweb is wiped away.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WebCleanerController.DelegateObject"};
};

}  // namespace game
