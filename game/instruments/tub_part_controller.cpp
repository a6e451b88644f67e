/*
 * Registers the tub part with the engine's registry as a kind of ReplacementPart.
 */
#include "game/instruments/tub_part_controller.h"

#include "engine/core/registry.h"

namespace game {

namespace {
const bool registered = [] {
    eng::Registry::Declare<TubPartController>("TubPartController").Base<ReplacementPart>();
    return true;
}();
}  // namespace

}  // namespace game
