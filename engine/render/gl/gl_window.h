#pragma once
// The program's window and its OpenGL 3.3 core context. Headless runs use SDL's offscreen video
// driver, so they get a context (and a default framebuffer) without any display, and draw through
// exactly the same code as a window does.
#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool headless = false;
    bool fullscreen = false;
    bool resizable = true;
    bool highDpi = true;  // a drawable of the display's real pixels, which may exceed width x height
    int depthBits = 24;   // of the window's own depth buffer; 0 for none
    std::string title = "washroom";
};

struct PixelSize {
    int width = 0;
    int height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

class GlWindow {
public:
    // The window with a current context and the GL functions loaded; nullptr with the reason in
    // `error` when it cannot be made. A windowed run without a display fails (the reason names
    // --headless) rather than silently drawing offscreen.
    static std::unique_ptr<GlWindow> Create(const WindowOptions& options, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdlWindow() const { return m_window; }
    bool headless() const { return m_headless; }
    // The size in pixels of what is drawn: the screen size the game's formulas read.
    PixelSize drawableSize() const;
    bool fullscreen() const { return m_fullscreen; }
    // Fills the display (at the desktop's resolution) or goes back to a window. Headless runs keep
    // their size.
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!m_fullscreen); }
    void Swap();
    // What drives the context, e.g. "llvmpipe (LLVM 15.0.6, 256 bits) | 4.5 (Core Profile) Mesa 22.3.6".
    const std::string& description() const { return m_description; }

private:
    GlWindow() = default;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_headless = false;
    bool m_fullscreen = false;
    std::string m_description;
};

}  // namespace eng
