#pragma once
// A toggle: a click flips isOn and then calls the onValueChanged bindings. Its graphic (a check
// mark) is enabled exactly while it is on. Toggles of one group are exclusive: turning one on turns
// the others off, and unless the group allows switching off, clicking the one that is on leaves it on.
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace eng {

class ToggleGroup;

class Toggle : public Selectable {
public:
    // Set by scene files; code changes it through SetIsOn so that the graphic, the group and the
    // bindings follow.
    bool isOn = true;
    std::vector<ButtonBinding> onValueChanged;
    Handle<Graphic> graphic;
    Handle<ToggleGroup> group;

    // Changes the state. With `notify`, the bindings are called when the state changed.
    void SetIsOn(bool on, bool notify = true);
    // What a click by the pointer does: flips the state (see the group rule above). Does nothing
    // and returns false when the toggle is not interactable, active and enabled.
    bool Click();

    void OnEnable() override;
    void OnPointerClick() override { Click(); }
    const std::vector<ButtonBinding>& Bindings() const override { return onValueChanged; }

private:
    void ShowGraphic();
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // The live toggles of this group (in scene order), and those of them that are on.
    std::vector<Toggle*> Toggles() const;
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
    // Turns every toggle of the group off but `keep`.
    void TurnOthersOff(Toggle* keep, bool notify);
};

}  // namespace eng
