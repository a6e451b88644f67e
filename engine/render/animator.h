#pragma once
// An animator. The content's animations (a scrubbing instrument, an idle wobble) are switched on
// and off through the component's enabled flag; there is no clip playback yet, so the controller
// is only named.
#include <string>

#include "engine/core/component.h"

namespace eng {

class Animator : public Component {
public:
    std::string controller;  // the animation's name in the content
    float speed = 1;
};

}  // namespace eng
