/*
 * Declares Animator and its two fields to the registry while the program's static objects are
 * initialised.
 */
#include "engine/render/animator.h"

#include "engine/core/registry.h"

namespace eng {

namespace {
const bool registered = [] {
    Registry::Declare<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed);
    return true;
}();
}  // namespace

}  // namespace eng
