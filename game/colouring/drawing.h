#pragma once
// The single-pixel paint rule of the colouring area, which also keeps the puzzle's counts.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/run_reset.h"
#include "engine/render/picture.h"

namespace game {

class Drawing {
public:
    enum class Samples { None = 0, Samples2 = 1, Samples4 = 2, Samples8 = 3, Samples16 = 4, Samples32 = 5, RotatedDisc = 6 };

    // Kept for the stroke settings; no painting result depends on it.
    static inline eng::RunLong<Samples> NumSamples{Samples::Samples4};
    // The last call painted a cell that had not been counted yet.
    static inline eng::RunLong<bool> correctColorFound{false};

    // Paints at most the one pixel at `from` of the fill picture: when it is opaque and its label
    // shows the selected number, it takes the selected colour, its label is hidden, the counts go
    // on and the puzzle's events are raised. `pattern`, `to`, `radius` and `hardness` have no
    // effect. The fill picture is returned unchanged otherwise; it is not applied here.
    static std::shared_ptr<eng::Picture> PaintOutBoundryPatterns(std::shared_ptr<eng::Picture> fill,
                                                                 const std::shared_ptr<eng::Picture>& pattern,
                                                                 eng::Vec2 from, eng::Vec2 to, float radius,
                                                                 float hardness);
};

}  // namespace game
