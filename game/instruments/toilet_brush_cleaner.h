#pragma once
// The toilet brush, answering "ToiletBrushCleaner".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class ToiletBrushCleaner : public InstrumentBaseController {
public:
    // Raised once when the green water is gone.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ToiletBrushCleaner.DelegateObject"};
};

}  // namespace game
