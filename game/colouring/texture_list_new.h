#pragma once
// The colouring area's puzzle list. For now it holds only the run-long choices that the decoration
// scene makes when the player opens the colouring area; the colouring area's behaviour joins it here.
#include <cstdint>
#include <string>

#include "engine/core/run_reset.h"

namespace game {

class TextureListNew {
public:
    // The puzzle the colouring area opens; 0 after start-up.
    static inline eng::RunLong<int32_t> selectedimage{0};
    // The scene the colouring area returns to when the player leaves it; empty after start-up.
    static inline eng::RunLong<std::string> LastSelectedSceneName{std::string()};
};

}  // namespace game
