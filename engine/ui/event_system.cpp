/*
 * Turns mouse state into selection and clicks. The UI phase lays out the canvases, then handles
 * the pointer: a press stores handles to the hit Selectable and its object, and the release
 * compares the stored one with what is under the pointer by then.
 */
#include "engine/ui/event_system.h"

#include "engine/core/frame_loop.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace eng {

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screenPoint) {
    std::vector<Graphic*> drawn = Canvas::GraphicsInDrawOrder();
    std::vector<Graphic*> hits;
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->ContainsScreenPoint(screenPoint)) hits.push_back(*it);
    return hits;
}

bool EventSystem::IsPointerOverGraphic() { return !RaycastAll(Input::mousePosition().xy()).empty(); }

Selectable* EventSystem::SelectableOf(Graphic* hit) {
    if (!hit) return nullptr;
    // Ends at the first Selectable even when it is not interactable, so the press is not passed on
    // to one further up.
    for (GameObject* g = &hit->gameObject(); g; g = g->parent())
        if (auto* s = g->GetComponent<Selectable>()) return s;
    return nullptr;
}

namespace {
Selectable* TopmostSelectable(Vec2 point) {
    std::vector<Graphic*> hits = EventSystem::RaycastAll(point);
    return hits.empty() ? nullptr : EventSystem::SelectableOf(hits.front());
}
}  // namespace

void EventSystem::ProcessPointer() {
    Vec2 point = Input::mousePosition().xy();
    if (Input::GetMouseButtonDown(0)) {
        Selectable* s = TopmostSelectable(point);
        if (s && s->IsInteractable()) {
            s_selected = Handle<GameObject>(&s->gameObject());
            s_pressed = Handle<Selectable>(s);
        } else {
            s_selected = Handle<GameObject>();
            s_pressed = Handle<Selectable>();
        }
    }
    // Tested after the press, so a press and release seen in the same frame still click.
    if (Input::GetMouseButtonUp(0)) {
        Selectable* pressed = s_pressed->Get();
        // Cleared before the click, so the handler already reads no pressed element.
        s_pressed = Handle<Selectable>();
        if (pressed && pressed->IsInteractable() && TopmostSelectable(point) == pressed) pressed->OnPointerClick();
    }
}

void EventSystem::Reset() {
    s_selected = Handle<GameObject>();
    s_pressed = Handle<Selectable>();
}

void Ui::Install() { FrameLoop::SetHook(Phase::UI, &Ui::RunPhase); }

void Ui::RunPhase() {
    // Layout goes first because hit tests map corners through the canvas placement.
    Canvas::UpdateAllLayouts();
    EventSystem::ProcessPointer();
}

}  // namespace eng
