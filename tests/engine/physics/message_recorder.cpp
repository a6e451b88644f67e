/*
 * Registers MessageRecorder and its six message handlers by name. The initialiser of registered
 * runs the declaration during static initialisation, so no test has to call it; the returned true
 * only gives the constant a value.
 */
#include "engine/core/registry.h"
#include "physics_fixture.h"

namespace eng {
namespace {
const bool registered = [] {
    Registry::Declare<MessageRecorder>("MessageRecorder")
        .Method("OnTriggerEnter", &MessageRecorder::OnTriggerEnter)
        .Method("OnTriggerExit", &MessageRecorder::OnTriggerExit)
        .Method("OnMouseDown", &MessageRecorder::OnMouseDown)
        .Method("OnMouseDrag", &MessageRecorder::OnMouseDrag)
        .Method("OnMouseUp", &MessageRecorder::OnMouseUp)
        .Method("OnMouseUpAsButton", &MessageRecorder::OnMouseUpAsButton);
    return true;
}();
}  // namespace
}  // namespace eng
