#include "engine/render/text/scene_texts.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"

namespace eng {

void RasterizeSceneTexts(const Scene& scene, TextSystem& system) {
    std::vector<Text*> texts;
    for (auto& root : scene.roots()) root->GetComponentsInChildren<Text>(texts, true);
    for (const Text* text : texts) {
        // Texts shown later (a notice, a panel) get their glyphs when they first show: a glyph
        // page costs main and GPU memory for as long as the run lasts.
        if (text->text.empty() || !text->enabledInBuiltScene()) continue;
        // The rectangle may still change with the first layout of its canvas; the glyphs do not
        // depend on it, only where the lines break.
        const RectTransform* rt = text->rectTransform();
        const Rect r = rt ? rt->rect() : Rect{};
        system.Layout(text->text, text->font, text->fontSize, text->alignment, text->lineSpacing, {r.width, r.height});
    }
    std::vector<Component*> components;
    for (auto& root : scene.roots()) root->GetComponentsInChildren<Component>(components, true);
    std::vector<Component::TextShownAtStart> named;
    for (const Component* c : components) c->TextsShownAtStart(named);
    for (const auto& t : named)
        if (!t.characters.empty()) system.Layout(t.characters, t.font, t.fontSize, TextAnchor::UpperLeft, 1, {0, 0});
}

}  // namespace eng
