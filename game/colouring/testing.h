#pragma once
// A diagnostic: on each press of the primary pointer, logs where it is as a viewport point and a
// world point of the main camera, and where the `point` rectangle is.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class RectTransform;
}

namespace game {

class testing : public eng::Component {
public:
    eng::Handle<eng::RectTransform> point;

    void OnUpdate() override;
};

}  // namespace game
