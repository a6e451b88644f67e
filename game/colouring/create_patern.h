#pragma once
// Tiles the picture "Pattern" into the picture of finalPattern's sprite, once when it starts.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/time/routine.h"

namespace eng {
class SpriteRenderer;
}

namespace game {

class CreatePatern : public eng::Component {
public:
    static constexpr const char* kPatternSprite = "Pattern";

    eng::Handle<eng::SpriteRenderer> finalPattern;

    void OnStart() override;
    eng::Routine Tile();
};

}  // namespace game
