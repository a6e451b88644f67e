/*
 * Fills the area of one sprite with repeated copies of another. The tiled pixels are computed in
 * memory in the first step of a routine and written to the texture one frame later, after the
 * target has been looked up again.
 */
#include "game/colouring/create_patern.h"

#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace game {

namespace {

const bool registered = [] {
    eng::Registry::Declare<CreatePatern>("CreatePatern").Field("finalPattern", &CreatePatern::finalPattern);
    return true;
}();

// The pixels of a sprite's area, row by row from the bottom.
std::vector<eng::Color32> AreaPixels(const eng::Sprite& sprite, int& width, int& height) {
    // A sprite may cover only part of its texture, so pixels are read from the rectangle's corner
    // onwards.
    const eng::Rect r = sprite.rect();
    width = static_cast<int>(r.width);
    height = static_cast<int>(r.height);
    std::vector<eng::Color32> out;
    out.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(sprite.texture()->GetPixel32(static_cast<int>(r.x) + x, static_cast<int>(r.y) + y));
    return out;
}

}  // namespace

void CreatePatern::OnStart() { StartRoutine(Tile()); }

eng::Routine CreatePatern::Tile() {
    auto pattern = eng::Assets::Load<eng::Sprite>(kPatternSprite);
    eng::SpriteRenderer* target = finalPattern.Get();
    if (!pattern || !pattern->texture() || !target || !target->sprite || !target->sprite->texture()) {
        eng::LogWarning("CreatePatern: there is no pattern or no picture to tile it into");
        co_return;
    }
    int pw = 0, ph = 0, fw = 0, fh = 0;
    const std::vector<eng::Color32> source = AreaPixels(*pattern, pw, ph);
    // This call is needed mainly for fw and fh and for a buffer of the right size; the loop below
    // overwrites each pixel of it.
    std::vector<eng::Color32> tiled = AreaPixels(*target->sprite, fw, fh);
    // Also keeps `row % ph` from dividing by zero.
    if (pw <= 0 || ph <= 0) co_return;
    // The column counter runs on from row to row instead of starting again at each row.
    int px = 0;
    for (int row = 0; row < fh; ++row) {
        const int py = row % ph;
        for (int col = 0; col < fw; ++col) {
            tiled[static_cast<size_t>(row) * fw + col] = source[static_cast<size_t>(px) + static_cast<size_t>(py) * pw];
            // With a pattern 4 wide and a picture 6 wide, row 0 takes columns 0 1 2 3 0 1 and row
            // 1 starts at column 2, so the copies shift sideways unless the picture's width is a
            // multiple of the pattern's.
            px = px == pw - 1 ? 0 : px + 1;
        }
    }
    co_await eng::NextFrame();
    // The renderer or its sprite may have gone during the wait, so the pointer taken before it
    // must not be used again.
    eng::SpriteRenderer* still = finalPattern.Get();
    if (!still || !still->sprite || !still->sprite->texture()) co_return;
    eng::Picture& picture = *still->sprite->texture();
    const eng::Rect r = still->sprite->rect();
    for (int row = 0; row < fh; ++row)
        for (int col = 0; col < fw; ++col)
            picture.SetPixel32(static_cast<int>(r.x) + col, static_cast<int>(r.y) + row, tiled[static_cast<size_t>(row) * fw + col]);
    picture.Apply();
}

}  // namespace game
