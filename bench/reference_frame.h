#pragma once
// The reference frame that drawing benchmarks are measured against: 100 plain sprites of 64 to 192
// pixels a side, from ten pictures drawn like the game's art, seen by an orthographic camera at
// 100 pixels a unit on a 1920 x 1080 screen. Timings are given as multiples of it, so they compare
// across machines and across busy and quiet moments of the same machine.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/picture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace benchsupport {

inline uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A flat colour with a dark outline and rounded, see-through corners, like the game's art.
inline std::shared_ptr<eng::Picture> ArtPicture(int w, int h, uint32_t seed) {
    auto p = std::make_shared<eng::Picture>(w, h);
    const eng::Color32 fill{uint8_t(seed * 53), uint8_t(seed * 97), uint8_t(seed * 29 + 80), 255};
    const int r = std::min(w, h) / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance beyond the rounded rectangle's straight part.
            const int dx = std::max({r - x, x - (w - 1 - r), 0}), dy = std::max({r - y, y - (h - 1 - r), 0});
            const int d2 = dx * dx + dy * dy;
            if (d2 > r * r) continue;
            const bool edge = d2 > (r - 4) * (r - 4) || x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            p->SetPixel32(x, y, edge ? eng::Color32{40, 30, 50, 255} : fill);
        }
    p->Apply();
    return p;
}

// The main camera at z = -10 showing 10.8 units of height (100 pixels a unit at 1080 pixels).
inline eng::GameObject* AddReferenceCamera() {
    eng::GameObject* camera = eng::World::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->transform().SetPosition({0, 0, -10});
    camera->AddComponent<eng::Camera>()->orthographicSize = 1080 / 200.0f;
    return camera;
}

// The 100 sprites, placed over the whole screen.
inline void AddReferenceSprites() {
    uint32_t rnd = 7;
    std::vector<std::shared_ptr<eng::Sprite>> sprites;
    for (int i = 0; i < 10; ++i) {
        const int side = 64 + static_cast<int>(NextRandom(rnd) % 129);
        sprites.push_back(eng::Sprite::Create(ArtPicture(side, side, static_cast<uint32_t>(i + 1))));
    }
    for (int i = 0; i < 100; ++i) {
        auto* go = eng::World::Create("Sprite");
        go->transform().SetPosition({static_cast<float>(NextRandom(rnd) % 1800) / 100 - 9,
                                     static_cast<float>(NextRandom(rnd) % 1000) / 100 - 5, 0});
        go->AddComponent<eng::SpriteRenderer>()->sprite = sprites[static_cast<size_t>(i % 10)];
    }
}

}  // namespace benchsupport
