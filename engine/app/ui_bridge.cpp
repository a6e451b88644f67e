/*
 * Walks the live world to find a button or toggle by its bound handler, and goes from an object up
 * to its parent canvas for a screen point.
 */
#include "engine/app/ui_bridge.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

namespace eng {

GameObject* FindBoundSelectable(const std::string& method, const std::optional<std::string>& arg, int k) {
    int seen = 0;
    for (Selectable* s : World::FindAll<Selectable>(true)) {
        if (s->IsDestroyPending()) continue;
        bool bound = false;
        for (const ButtonBinding& b : s->Bindings())
            if (b.method == method && (!arg || b.ArgumentText() == *arg)) bound = true;
        // An element counts once however many of its bindings match; with k = 1 the first match is
        // passed over and the second returned.
        if (bound && seen++ == k) return &s->gameObject();
    }
    return nullptr;
}

std::optional<Vec2> UiScreenPoint(GameObject* go) {
    Canvas* c = go->GetComponentInParent<Canvas>();
    if (!c) return std::nullopt;
    Vec2 s;
    if (!c->TryWorldToScreen(go->transform().position(), s)) return std::nullopt;
    return s;
}

}  // namespace eng
