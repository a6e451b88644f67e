#pragma once
// A button: pressed and released over it by the pointer (see EventSystem), it calls its onClick
// bindings in order.
#include <vector>

#include "engine/ui/selectable.h"

namespace eng {

class Button : public Selectable {
public:
    std::vector<ButtonBinding> onClick;

    // Calls the bindings, as a click by the pointer does. Does nothing and returns false when the
    // button is not interactable, active and enabled.
    bool Click();

    void OnPointerClick() override { Click(); }
    const std::vector<ButtonBinding>& Bindings() const override { return onClick; }
};

}  // namespace eng
