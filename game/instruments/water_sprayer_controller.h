#pragma once
// The water sprayer that makes foam bubbles appear, answering "WaterSprayer".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class WaterSprayerController : public InstrumentBaseController {
public:
    // Raised when every bubble spot has its bubble.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"WaterSprayerController.DelegateObject"};
};

}  // namespace game
