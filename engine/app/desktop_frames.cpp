// The desktop's side of a run: a window needs X11 or Wayland, and the frames run in a loop until
// the run ends. The web build has its own file in place of this one.
#include <cstdlib>
#include <memory>

#include "engine/app/app_run.h"

namespace eng {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int DriveFrames(std::unique_ptr<AppRun> run) {
    for (;;)
        if (std::optional<int> status = run->Frame()) return run->Finish(*status);
}

}  // namespace eng
