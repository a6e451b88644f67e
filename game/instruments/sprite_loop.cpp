/*
 * Steps a UI image through a sprite list by suspending between pictures, with the caller's counter
 * choosing the picture.
 */
#include "game/instruments/sprite_loop.h"

#include "engine/ui/image.h"

namespace game {

eng::Routine FrameEnds(int frames) {
    for (int i = 0; i < frames; ++i) co_await eng::EndOfFrame();
}

eng::Routine SpriteLoop(eng::GameObject& target, const Sprites& sprites, int& counter, int framesPerSprite) {
    if (sprites.empty()) co_return;
    for (;;) {
        // Counting comes first, so a counter of 0 starts at entry 1; three sprites show as 1, 2,
        // 0.
        ++counter;
        ShowSprite(&target, sprites[static_cast<size_t>(counter) % sprites.size()]);
        co_await FrameEnds(framesPerSprite);
    }
}

void ShowSprite(eng::GameObject* target, const std::shared_ptr<eng::Sprite>& sprite) {
    if (!target) return;
    if (auto* image = target->GetComponent<eng::Image>()) image->sprite = sprite;
}

}  // namespace game
