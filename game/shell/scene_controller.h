#pragma once
// Remembers the scene in which it last started, so a scene can tell that the player came back
// from the colouring area.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"

namespace eng {
class ParticleSystem;
}

namespace game {

inline constexpr const char* kPixelartScene = "Pixelart";

class SceneController : public eng::Component {
public:
    // The scene in which a SceneController last started; empty at the start of a run.
    static inline eng::RunLong<std::string> LastSceneName{std::string()};

    // An effect of this scene that must not show when the player comes back from "Pixelart".
    eng::Handle<eng::ParticleSystem> PS;

    void OnStart() override;
};

}  // namespace game
