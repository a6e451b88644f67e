#pragma once
// Links and folders opened with the desktop's own handler (SDL_OpenURL, which goes through no
// shell), for runs in a window. Headless runs and tests keep the recording opener.
#include "engine/platform/services.h"

namespace eng {

class DesktopLinkOpener : public LinkOpener {
protected:
    bool Launch(const std::string& url) override;
};

}  // namespace eng
