/*
 * Passes a link to SDL and turns its zero-for-success result into true; any other result logs
 * SDL's error text.
 */
#include "engine/platform/desktop_link_opener.h"

#if __has_include(<SDL.h>)
#include <SDL.h>
#else
#include <SDL2/SDL.h>
#endif

#include "engine/core/log.h"

namespace eng {

bool DesktopLinkOpener::Launch(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    LogError("LinkOpener: " + url + " could not be opened: " + SDL_GetError());
    return false;
}

}  // namespace eng
