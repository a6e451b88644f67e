#pragma once
// The frame-loop animations of the instruments and the water: an endless sprite loop that adds 1
// to a counter that is never reset, shows the sprite at (counter mod the number of sprites), and
// waits for the end of a number of frames (six for the bottle, the brush, the bowl water and the
// bugs, two for the paint roller). The counter belongs to the component, so a loop started again
// goes on from where the last one stopped.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/time/routine.h"

namespace game {

using Sprites = std::vector<std::shared_ptr<eng::Sprite>>;

// Waits for the end of `frames` frames, the first of them the current one.
eng::Routine FrameEnds(int frames);

// The endless loop on the image of `target`. Run it as a routine of the component that owns
// `sprites` and `counter`: it ends with that component. An empty sprite list shows nothing.
eng::Routine SpriteLoop(eng::GameObject& target, const Sprites& sprites, int& counter, int framesPerSprite);

// Shows `sprite` on the target's UI image, when it has one.
void ShowSprite(eng::GameObject* target, const std::shared_ptr<eng::Sprite>& sprite);

}  // namespace game
