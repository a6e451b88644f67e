#pragma once
// The drain pipe, the first task of every 3D washroom: dragged only up and down until it touches
// the drain, it tilts in, shows the stream, drains the flood and lets the floating objects be
// tidied.
//
// Children used: 0 the flow effect (its child 0 the stream, children 1 to 3 the stream's path, the
// Euler z of child 3 its end rotation), 1 the hint.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class DranagePipe : public eng::Component {
public:
    eng::Vec3 initialPos{};
    bool initialPosSaved = false;
    bool isPipeCollided = false;
    bool isPipeTouched = false;

    void OnMouseDown();
    void OnMouseDrag();
    void OnMouseUp();
    void OnTriggerEnter(eng::GameObject* other);
    void SuckingWater();
    eng::Routine WaterRemoving();

    // Where the camera goes when the water is gone: false for a washroom whose camera stays.
    static bool WorkingView(int washroom, eng::Vec3& out);
};

}  // namespace game
