#pragma once
// The glyphs of a scene's texts, rasterized into the glyph atlas while the scene loads.
#include "engine/core/scene.h"
#include "engine/render/text/text_system.h"

namespace eng {

// Lays out every text of the scene, shown now or later (inactive objects and disabled texts
// included), so their glyphs are in the atlas pages before the scene's first frame draws them.
// Texts that code sets later get their glyphs when they are first drawn.
void RasterizeSceneTexts(const Scene& scene, TextSystem& system);

}  // namespace eng
