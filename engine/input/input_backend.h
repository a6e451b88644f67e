#pragma once
// Where input events come from: the window system on a desktop or phone, or a script.

namespace eng {

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Called at the start of each frame, before Input::BeginFrame(). Hands every event that arrived
    // since the previous call to the input queue (Input::Queue...).
    virtual void Poll() = 0;
};

}  // namespace eng
