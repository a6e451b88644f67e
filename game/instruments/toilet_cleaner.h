#pragma once
// The toilet-cleaner bottle, answering "ToiletCleaner".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class ToiletCleaner : public InstrumentBaseController {
public:
    // Raised once when the pouring is complete.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ToiletCleaner.DelegateObject"};
};

}  // namespace game
