/*
 * Runs a button's onClick bindings only while it is interactable, and registers the type with its
 * click method under the name "Click".
 */
#include "engine/ui/button.h"

#include "engine/core/registry.h"

namespace eng {

bool Button::Click() {
    if (!IsInteractable()) return false;
    InvokeBindings(onClick, "Button " + gameObject().Path());
    return true;
}

namespace {
const bool registered = [] {
    Registry::Declare<Button>("Button").Base<Selectable>().Field("onClick", &Button::onClick).Method("Click", &Button::OnPointerClick);
    return true;
}();
}  // namespace

}  // namespace eng
