/*
 * Describes the object a selector finds as one JSON object. DumpSelector writes the general fields
 * first and then adds those that the object's components can supply, so a missing key means that
 * the value does not apply or could not be worked out. When nothing is found, the result holds
 * only the selector and "found" as false.
 */
#include "engine/app/dump.h"

#include <algorithm>

#include "engine/app/selector.h"
#include "engine/core/color_target.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace eng {

namespace {
Json V3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
}  // namespace

Json DumpSelector(const std::string& selector) {
    Json d = {{"selector", selector}};
    SelectorResult r = ResolveSelector(selector);
    d["found"] = r.object != nullptr;
    if (!r.object) return d;
    GameObject* go = r.object;
    Transform& t = go->transform();
    d["name"] = go->name;
    d["active"] = go->activeInHierarchy();
    d["position"] = V3(t.position());
    if (auto s = ScreenPointOf(go)) d["screen"] = Json::array({s->x, s->y});
    d["scale"] = V3(t.localScale());
    d["euler"] = V3(t.localEulerAngles());
    // The first component that has a colour supplies it; later ones are not looked at.
    for (auto& c : go->components()) {
        if (auto* ct = dynamic_cast<ColorTarget*>(c.get())) {
            Color col = ct->GetColor();
            d["color"] = Json::array({col.r, col.g, col.b, col.a});
            break;
        }
    }
    // An Image takes precedence even without a sprite: the SpriteRenderer is asked only when there
    // is no Image.
    if (auto* img = go->GetComponent<Image>()) {
        if (img->sprite) d["sprite"] = img->sprite->assetPath;
    } else if (auto* sr = go->GetComponent<SpriteRenderer>()) {
        if (sr->sprite) d["sprite"] = sr->sprite->assetPath;
    }
    for (auto& c : go->components())
        if (auto* f = dynamic_cast<FillTarget*>(c.get())) {
            d["fill"] = f->GetFill();
            break;
        }
    if (auto* tx = go->GetComponent<Text>()) d["text"] = tx->text;
    if (auto* s = go->GetComponent<Selectable>()) d["interactable"] = s->interactable;
    if (auto* rt = go->rectTransform()) {
        Vec2 sz = rt->size();
        d["size"] = Json::array({sz.x, sz.y});
        // The rectangle as it shows on the screen: the box around its four corners seen through its
        // canvas, [left, bottom, right, top] in pixels.
        if (Canvas* canvas = go->GetComponentInParent<Canvas>()) {
            Vec3 corners[4];
            rt->GetWorldCorners(corners);
            // The limits start far outside any screen, the wrong way round, so the first corner
            // replaces both.
            Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
            bool seen = true;
            for (const Vec3& c : corners) {
                Vec2 s;
                // The call stands left of `&&` so that it still runs after a corner has failed.
                // One failed corner is enough to leave "screenRect" out.
                seen = canvas->TryWorldToScreen(c, s) && seen;
                lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
                hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
            }
            if (seen) d["screenRect"] = Json::array({lo.x, lo.y, hi.x, hi.y});
        }
    }
    return d;
}

}  // namespace eng
