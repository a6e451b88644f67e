#pragma once
// Small animations of a UI element set up entirely in the content: a list of tween descriptions,
// those marked OnStartPlay played every time the element is enabled, any of them played by index
// (PlayTween) from code or from a button.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/time/routine.h"

namespace game {

enum class TweenType : int32_t { position = 0, rotation = 1, scale = 2 };

struct TweenProperties {
    TweenType tweenType = TweenType::position;
    // Start value: a world position (position, only with SuddenMove), local Euler angles in
    // degrees (rotation, only with SuddenMove) or the local scale (scale, always applied).
    eng::Vec3 initialVector{};
    // End value: the anchored position (position), Euler angles in degrees (rotation) or the
    // local scale (scale).
    eng::Vec3 finalVector{};
    float waitInStart = 0;  // seconds between the request and the start
    float time = 1;         // duration in seconds
    int32_t animationType = 28;  // curve code (28: ease-in-out-back)
    bool OnStartPlay = false;
    // Position and rotation tweens jump to initialVector first; scale tweens always do.
    bool SuddenMove = false;
};

class UIElementTweener : public eng::Component {
public:
    std::vector<TweenProperties> tweenProperties;
    // The element's own rect transform, taken when it is enabled.
    eng::Handle<eng::RectTransform> rectTransform;
    // Kept for the content; no operation reads it.
    std::vector<int32_t> IndexesToRun;

    void OnEnable() override;

    // Starts tween i as a routine of its own; several may run at once.
    void PlayTween(int i);
    eng::Routine TweenPosition(TweenProperties p);
    eng::Routine TweenRotation(TweenProperties p);
    eng::Routine TweenScale(TweenProperties p);
};

}  // namespace game
