#pragma once
// The stain remover, answering "StainRemover".
#include "engine/core/event.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class StainRemoverController : public InstrumentBaseController {
public:
    // Raised when the last stain is gone.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"StainRemoverController.DelegateObject"};
};

}  // namespace game
