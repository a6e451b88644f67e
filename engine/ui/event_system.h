#pragma once
// Pointer handling for the UI, once per frame in the UI phase (after input is polled, before any
// OnStart or OnUpdate), so code running later in the frame of a press already sees its selection.
//
// On a press of the primary pointer the topmost raycast target under it decides. From the object
// hit, the first Selectable up its parents is looked at: an interactable button or toggle becomes
// the selected object and the pressed element; anything else (a plain image, a disabled button, no
// hit at all) clears the selection and presses nothing. A full-screen raycast target above the
// buttons therefore swallows presses. On the release, the pressed element is clicked when the
// topmost target under the pointer then still leads to it and it is still interactable. The
// selection stays until the next press.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"
#include "engine/ui/selectable.h"

namespace eng {

class Graphic;

class EventSystem {
public:
    // The selected object; reads nullptr once that object is destroyed.
    static GameObject* currentSelectedGameObject() { return s_selected->Get(); }
    static void SetSelectedGameObject(GameObject* go) { s_selected = Handle<GameObject>(go); }
    // The element the pointer went down on and has not yet been released from, or nullptr.
    static Selectable* pressedSelectable() { return s_pressed->Get(); }

    // Raycast targets under a screen point (pixels from the lower left), topmost first.
    static std::vector<Graphic*> RaycastAll(Vec2 screenPoint);
    // Whether the primary pointer is over any raycast target.
    static bool IsPointerOverGraphic();
    // The Selectable a hit leads to: the first one on the object or up its parents, or nullptr.
    static Selectable* SelectableOf(Graphic* hit);

    // One frame of pointer handling (the UI phase runs it).
    static void ProcessPointer();
    // Nothing selected or pressed (a fresh run).
    static void Reset();

private:
    static inline RunLong<Handle<GameObject>> s_selected{};
    static inline RunLong<Handle<Selectable>> s_pressed{};
};

class Ui {
public:
    // Installs the UI phase of the frame loop: canvas layouts, then pointer handling.
    static void Install();
    // The UI phase itself.
    static void RunPhase();
};

}  // namespace eng
