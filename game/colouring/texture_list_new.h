#pragma once
// Opens the colouring area's puzzle when its scene loads: the colour picture "PixelArt/<n>" (the
// answer key), and the fill picture the player paints, read back from the progress file
// "<n>grey.png" in private storage or, the first time, plain white. Then it starts the painting
// input and the puzzle's build.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"
#include "engine/render/picture.h"

namespace eng {
class SpriteRenderer;
}

namespace game {

class TextureListNew : public eng::Component {
public:
    static constexpr const char* kPuzzleFolder = "PixelArt/";

    // The puzzle the colouring area opens; 0 after start-up.
    static inline eng::RunLong<int32_t> selectedimage{0};
    // The scene the colouring area returns to when the player leaves it; empty after start-up.
    static inline eng::RunLong<std::string> LastSelectedSceneName{std::string()};

    eng::Handle<eng::GameObject> ImageBoard;
    eng::Handle<eng::SpriteRenderer> ColorImage;
    eng::Handle<eng::SpriteRenderer> GreyImage;

    void OnStart() override;

    // The content path of puzzle n's colour picture.
    static std::string PuzzlePath(int32_t n);
    // The fill picture for a colour picture of this size: the stored progress of puzzle n when it
    // decodes and has that size, else plain opaque white. A stored picture that cannot be used is
    // kept aside (never overwritten) with a log line; cells it leaves see-through read as unpainted.
    static std::shared_ptr<eng::Picture> LoadFillPicture(int32_t n, int width, int height);
};

}  // namespace game
