#pragma once
// What one run of the program uses of the machine, through SDL: a window (a real one, or SDL's
// offscreen window when headless) with the GL renderer installed into the frame loop, the mixer
// as the sound output, input from SDL in a window, and the frame time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/sdl_audio.h"
#include "engine/app/sdl_input.h"
#include "engine/render/gl/gl_window.h"

namespace eng {

class RenderBackend;

struct PlatformOptions {
    bool headless = false;
    // Headless without a window or GL context: the null drawing back end takes the frames.
    bool noDraw = false;
    // In a window, the wanted size before it is fitted to the desktop.
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string title = "washroom";
};

class SdlPlatform {
public:
    // Opens the window, the renderer and the sound (with `noDraw`, only the sound). Without a window at all (a windowed run with no
    // display) it returns nullptr with the reason. A headless run whose offscreen window cannot draw
    // goes on without drawing, with one log line: its logic still runs, but screenshots fail.
    static std::unique_ptr<SdlPlatform> Open(const PlatformOptions& options, std::string& error);
    // Takes the renderer out of the frame loop, restores the silent output and closes the window.
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool drawing() const { return m_backend != nullptr; }
    // The size the game's formulas read as the screen size.
    PixelSize drawableSize() const;
    // SDL's input in a window; nullptr when headless, where input comes from a script.
    SdlInput* input() { return m_input.get(); }
    bool soundOpen() const { return m_audio && m_audio->open(); }

    // Before each frame: the mixer's upkeep and, when headless, SDL's event queue, where only a
    // quit counts (an interrupt of the program arrives as one).
    void BeforeFrame();
    // A quit, a close of the window or an interrupt asked the run to end.
    bool quitRequested() const;
    // After each frame: keeps frames from coming faster than kMinFrameSeconds when the display
    // does not pace them.
    void AfterFrame();

    // Frames no shorter than this, so a machine without vertical sync does not draw thousands of
    // frames a second; displays of up to 120 Hz are followed as they are.
    static constexpr double kMinFrameSeconds = 1.0 / 120;

private:
    SdlPlatform() = default;

    std::unique_ptr<GlWindow> m_window;
    std::unique_ptr<RenderBackend> m_backend;
    std::unique_ptr<SdlInput> m_input;
    SdlMixerOutput* m_audio = nullptr;  // owned by Audio
    bool m_headless = false;
    bool m_noDraw = false;
    PixelSize m_size;
    bool m_quit = false;
    uint64_t m_frameStart = 0;
};

// The size of a new window: the wanted size, made smaller (keeping its shape) until it fits in
// `usable`, the part of the desktop that windows may take. An unknown usable area keeps the size.
PixelSize FitWindow(PixelSize wanted, PixelSize usable);

// Real frame times, measured from one call to the next and held within [kMin, kMax]: a stall
// (a window being dragged, a debugger) advances the game by kMax at most. The first frame takes
// kFirst.
class FrameTimer {
public:
    static constexpr float kFirst = 1.0f / 60;
    static constexpr float kMin = 0.001f;
    static constexpr float kMax = 0.1f;

    // `now` gives seconds on a steady clock; by default SDL's performance counter.
    explicit FrameTimer(std::function<double()> now = {});
    float Next();

private:
    std::function<double()> m_now;
    double m_last = 0;
    bool m_started = false;
};

}  // namespace eng
