/*
 * Keeps a toggle's state, its graphic and its group in step. Click decides whether a flip is
 * allowed and hands it to SetIsOn, which updates the graphic, turns the rest of the group off and
 * then calls the bindings. A group stores no list of members: it finds them by searching the world
 * for toggles whose handle points to it.
 */
#include "engine/ui/toggle.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace eng {

void Toggle::OnEnable() { ShowGraphic(); }

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn) {
        // isOn is public and may have been written directly, so the graphic is brought in line
        // even when the state doesn't change.
        ShowGraphic();
        return;
    }
    isOn = on;
    ShowGraphic();
    // The others of the group go off first, so handlers of this one see the group's final state.
    if (on)
        if (ToggleGroup* g = group.Get()) g->TurnOthersOff(this, notify);
    if (notify) InvokeBindings(onValueChanged, "Toggle " + gameObject().Path(), on);
}

bool Toggle::Click() {
    if (!IsInteractable()) return false;
    ToggleGroup* g = group.Get();
    // Returns true because the click was accepted, though nothing changes and no binding is
    // called. An inactive or disabled group doesn't hold its toggle on.
    if (isOn && g && g->isActiveAndEnabled() && !g->allowSwitchOff) return true;
    SetIsOn(!isOn, true);
    return true;
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : World::FindAll<Toggle>(true))
        if (t->group.Get() == this) out.push_back(t);
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->isOn) out.push_back(t);
    return out;
}

void ToggleGroup::TurnOthersOff(Toggle* keep, bool notify) {
    // This can't recurse further, since SetIsOn only calls back into the group when turning a
    // toggle on.
    for (Toggle* t : Toggles())
        if (t != keep) t->SetIsOn(false, notify);
}

namespace {
const bool registered = [] {
    Registry::Declare<Toggle>("Toggle")
        .Base<Selectable>()
        .Field("isOn", &Toggle::isOn)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group)
        .Method("Click", &Toggle::OnPointerClick);
    Registry::Declare<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    return true;
}();
}  // namespace

}  // namespace eng
