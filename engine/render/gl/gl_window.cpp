#include "engine/render/gl/gl_window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/render/gl/gl_api.h"

namespace eng {

namespace {

// Set when a headless window chose the offscreen driver, so a later windowed one in the same
// process does not inherit that choice.
bool g_offscreenChosenHere = false;

// Keeps every library loaded now (the GL driver among them) loaded for the rest of the process.
// Mesa's driver and the LLVM inside it do not stand being unloaded and loaded again when a later
// window (a fresh run, the next test) starts video once more, and unloading them turns memory they
// still hold into what leak checkers report as leaks.
void PinLoadedLibraries() {
#if defined(__linux__) && !defined(__ANDROID__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

bool IsDisplaylessDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Create(const WindowOptions& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0) {
        error = "the window size must be positive, got " + std::to_string(options.width) + " x " +
                std::to_string(options.height);
        return nullptr;
    }
    const bool videoWasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!videoWasUp) {
        if (options.headless) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            g_offscreenChosenHere = true;
        } else if (g_offscreenChosenHere) {
            unsetenv("SDL_VIDEODRIVER");
            g_offscreenChosenHere = false;
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = options.headless ? std::string("the offscreen video driver could not start: ") + SDL_GetError()
                                 : std::string("there is no display to open a window on (") + SDL_GetError() +
                                       "); run with --headless to draw offscreen";
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (options.headless != IsDisplaylessDriver(driver)) {
        if (options.headless)
            error = std::string("a headless window needs the offscreen video driver, but video already runs on ") +
                    (driver ? driver : "none");
        else
            error = "there is no display to open a window on (SDL chose its '" + std::string(driver ? driver : "") +
                    "' video driver); run with --headless to draw offscreen";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthBits);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.headless) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    std::unique_ptr<GlWindow> w(new GlWindow());
    w->m_headless = options.headless;
    w->m_fullscreen = options.fullscreen && !options.headless;
    w->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
    if (!w->m_window) {
        error = std::string("the window could not be made: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) {
        // Where there is no desktop OpenGL (a browser's WebGL 2, an embedded board), OpenGL ES 3.0
        // draws the same; the renderer compiles its shaders for whichever context it got.
        const std::string why = SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        w->m_context = SDL_GL_CreateContext(w->m_window);
        if (!w->m_context) {
            error = "no OpenGL 3.3 core context (" + why + ") and no OpenGL ES 3.0 context: " + SDL_GetError();
            return nullptr;  // the destructor closes the window and the video subsystem
        }
    }
    SDL_GL_MakeCurrent(w->m_window, w->m_context);
    PinLoadedLibraries();
    if (!gl::Load(error)) return nullptr;
    // A window follows the display's refresh; a headless run draws as fast as it can.
    SDL_GL_SetSwapInterval(options.headless ? 0 : 1);
    auto str = [](GLenum name) {
        const GLubyte* s = gl::GetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    w->m_description = str(GL_RENDERER) + " | " + str(GL_VERSION);
    return w;
}

GlWindow::~GlWindow() {
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) {
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

PixelSize GlWindow::drawableSize() const {
    PixelSize s;
    SDL_GL_GetDrawableSize(m_window, &s.width, &s.height);
    return s;
}

void GlWindow::SetFullscreen(bool on) {
    if (m_headless || on == m_fullscreen) return;
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) m_fullscreen = on;
}

void GlWindow::Swap() { SDL_GL_SwapWindow(m_window); }

}  // namespace eng
