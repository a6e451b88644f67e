#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/core/enabled_set.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"

namespace eng {

void Graphic::OnEnable() { EnabledSet<Graphic>::Add(this); }
void Graphic::OnDisable() { EnabledSet<Graphic>::Remove(this); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

RectTransform* Graphic::rectTransform() const { return gameObject().rectTransform(); }

bool Graphic::IsDrawn() const {
    if (!isActiveAndEnabled()) return false;
    Canvas* c = canvas();
    return c && c->IsShown();
}

bool Graphic::GetScreenCorners(Vec2 out[4]) const {
    RectTransform* rt = rectTransform();
    Canvas* c = canvas();
    if (!rt || !c) return false;
    Vec3 world[4];
    rt->GetWorldCorners(world);
    for (int i = 0; i < 4; ++i)
        if (!c->TryWorldToScreen(world[i], out[i])) return false;
    return true;
}

bool Graphic::ContainsScreenPoint(Vec2 p) const {
    Vec2 q[4];
    if (!GetScreenCorners(q)) return false;
    // The rectangle seen on the screen is a convex quadrilateral (a parallelogram unless a
    // perspective camera looks at it at an angle): inside means on the same side of all four edges.
    float area = 0;
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        Vec2 a = q[i], b = q[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
        float side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (side > 0) anyPositive = true;
        if (side < 0) anyNegative = true;
    }
    // A rectangle seen edge-on (or scaled to nothing) covers less than a pixel and cannot be pressed.
    if (!(std::fabs(area) >= 1.0f)) return false;
    return !(anyPositive && anyNegative);
}

namespace {
const bool registered = [] {
    Registry::Declare<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    return true;
}();
}  // namespace

}  // namespace eng
