/*
 * Enters the comode part in the engine's registry under its name, with ReplacementPart as base.
 */
#include "game/instruments/comode_part_controller.h"

#include "engine/core/registry.h"

namespace game {

namespace {
const bool registered = [] {
    eng::Registry::Declare<ComodePartController>("ComodePartController").Base<ReplacementPart>();
    return true;
}();
}  // namespace

}  // namespace game
