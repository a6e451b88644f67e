/*
 * Enters the brick tile in the engine's registry under its name, with ReplacementPart as base.
 */
#include "game/instruments/brick_controller.h"

#include "engine/core/registry.h"

namespace game {

namespace {
const bool registered = [] {
    eng::Registry::Declare<BrickController>("BrickController").Base<ReplacementPart>();
    return true;
}();
}  // namespace

}  // namespace game
