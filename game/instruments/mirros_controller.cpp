/*
 * Declares MirrosController to the registry with ReplacementPart as its base, adding no fields.
 */
#include "game/instruments/mirros_controller.h"

#include "engine/core/registry.h"

namespace game {

namespace {
const bool registered = [] {
    eng::Registry::Declare<MirrosController>("MirrosController").Base<ReplacementPart>();
    return true;
}();
}  // namespace

}  // namespace game
