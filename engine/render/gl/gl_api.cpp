/*
 * Defines the function pointers listed in the header, fills them by name from the current context,
 * and logs the errors GL has recorded. Load must succeed before anything is called through the
 * pointers, CheckErrors included.
 */
#include "engine/render/gl/gl_api.h"

#include <SDL.h>

#include <set>

#include "engine/core/log.h"

namespace eng::gl {

#define ENG_GL_DEFINE(type, name) type name = nullptr;
ENG_GL_FUNCTIONS(ENG_GL_DEFINE)
#undef ENG_GL_DEFINE

bool Load(std::string& error) {
#define ENG_GL_LOAD(type, name)                                                   \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));             \
    if (!name) {                                                                  \
        error = "the OpenGL function gl" #name " is missing";                     \
        return false;                                                             \
    }
    ENG_GL_FUNCTIONS(ENG_GL_LOAD)
#undef ENG_GL_LOAD
    return true;
}

// GL hands out one recorded error per call, so this loops until none is left. The limit of 16 ends
// the loop if GetError keeps returning errors. Repeats are judged by code alone, so the same code
// met later at another place is not logged.
void CheckErrors(const char* where) {
    static std::set<GLenum> reported;
    for (int i = 0; i < 16; ++i) {
        GLenum e = GetError();
        if (e == GL_NO_ERROR) return;
        if (reported.insert(e).second) {
            char code[16];
            SDL_snprintf(code, sizeof code, "0x%04x", e);
            LogError(std::string("OpenGL error ") + code + " during " + where + " (reported once)");
        }
    }
}

}  // namespace eng::gl
