#pragma once
// The glyphs of a scene's texts, rasterized into the glyph atlas while the scene loads.
#include "engine/core/scene.h"
#include "engine/render/text/text_system.h"

namespace eng {

// Lays out every text the scene shows as it starts, and the characters its components name for
// the texts they show at start (Component::TextsShownAtStart), so their glyphs are in the atlas
// pages before its first frame draws them. Texts that show later get their glyphs when they are
// first drawn.
void RasterizeSceneTexts(const Scene& scene, TextSystem& system);

}  // namespace eng
