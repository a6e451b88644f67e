/*
 * Advances the clock; a negative step counts as zero, so a frame never turns time back.
 */
#include "engine/time/clock.h"

namespace eng {

void Time::BeginFrame(float delta) {
    if (delta < 0) delta = 0;
    s_delta = delta;
    s_fixedTime += static_cast<double>(delta);
    s_time = s_fixedTime;
    ++s_frame;
}

void Time::Reset() {
    s_delta = 0;
    s_time = 0;
    s_frame = 0;
    s_fixedTime = 0;
}

}  // namespace eng
