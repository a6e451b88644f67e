#include "engine/app/sdl_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_output.h"
#include "engine/core/log.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/renderer.h"

namespace eng {

PixelSize FitWindow(PixelSize wanted, PixelSize usable) {
    if (usable.width <= 0 || usable.height <= 0 || wanted.width <= 0 || wanted.height <= 0) return wanted;
    if (wanted.width <= usable.width && wanted.height <= usable.height) return wanted;
    // Whole-number arithmetic, so the side that limits comes out exactly at the desktop's size.
    const int64_t ww = wanted.width, wh = wanted.height;
    if (ww * usable.height > wh * usable.width)
        return {usable.width, static_cast<int>(std::max<int64_t>(1, wh * usable.width / ww))};
    return {static_cast<int>(std::max<int64_t>(1, ww * usable.height / wh)), usable.height};
}

FrameTimer::FrameTimer(std::function<double()> now) : m_now(std::move(now)) {
    if (!m_now) m_now = [] { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); };
}

float FrameTimer::Next() {
    const double now = m_now();
    const double elapsed = m_started ? now - m_last : kFirst;
    m_last = now;
    m_started = true;
    if (!std::isfinite(elapsed)) return kFirst;
    return static_cast<float>(std::clamp(elapsed, static_cast<double>(kMin), static_cast<double>(kMax)));
}

namespace {

// The usable area of the display the window will open on; unknown when video cannot start.
PixelSize UsableDesktop() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
    SDL_Rect r{};
    PixelSize s;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0) s = {r.w, r.h};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return s;
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::Open(const PlatformOptions& options, std::string& error) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->m_headless = options.headless;
    p->m_noDraw = options.headless && options.noDraw;
    p->m_size = {options.width, options.height};

    WindowOptions w;
    w.headless = options.headless;
    w.fullscreen = options.fullscreen && !options.headless;
    w.title = options.title;
    // A window's frames are drawn into the renderer's own framebuffer, which has its own depth
    // buffer, and only copied to the window: the window's surface needs none (a whole screen of
    // memory saved). A headless run draws straight into its offscreen surface, which keeps one.
    w.depthBits = options.headless ? 24 : 0;
    PixelSize size{options.width, options.height};
    // A window keeps clear of the desktop's panels; an offscreen one is exactly the size asked.
    if (!options.headless) size = FitWindow(size, UsableDesktop());
    w.width = size.width;
    w.height = size.height;
    std::string why;
    if (options.headless && options.noDraw) {
        // Everything but the pixels: layout, captures (answered with clear pictures) and the frame
        // order stay as in a run that draws.
        p->m_backend = std::make_unique<NullRenderBackend>();
        Renderer::Install(p->m_backend.get());
    } else {
        p->m_window = GlWindow::Create(w, why);
    }
    if (!p->m_window && !p->m_backend) {
        if (!options.headless) {
            error = why;
            return nullptr;
        }
        LogError("Drawing is off in this run (" + why + "); its logic runs, but screenshots fail");
    }

    if (p->m_window) {
        p->m_backend = GlRenderer::Create(*p->m_window, why);
        if (!p->m_backend) {
            if (!options.headless) {
                error = "the window cannot draw: " + why;
                return nullptr;
            }
            LogError("Drawing is off in this run (" + why + "); its logic runs, but screenshots fail");
        }
        Renderer::Install(p->m_backend.get());
    }
    if (!options.headless) {
        p->m_input = std::make_unique<SdlInput>(p->m_window->sdlWindow());
        GlWindow* window = p->m_window.get();
        p->m_input->SetFullscreenToggle([window] { window->ToggleFullscreen(); });
    }

    // Headless runs play into SDL's dummy sound driver unless the caller chose a driver: the mixer
    // opens, decodes and reports clips exactly as with a device, nothing is heard, and a run gives
    // the same log lines on every machine.
    if (options.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto audio = std::make_unique<SdlMixerOutput>();
    p->m_audio = audio.get();
    Audio::SetOutput(std::move(audio));
    p->m_frameStart = SDL_GetPerformanceCounter();
    return p;
}

SdlPlatform::~SdlPlatform() {
    Renderer::Install(nullptr);
    m_backend.reset();
    Audio::SetOutput(nullptr);
    m_input.reset();
    m_window.reset();
}

PixelSize SdlPlatform::drawableSize() const {
    if (m_window) return m_window->drawableSize();
    return m_noDraw ? m_size : PixelSize{};
}

void SdlPlatform::BeforeFrame() {
    if (m_audio) m_audio->Update();
    if (!m_headless || !SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT) m_quit = true;
}

bool SdlPlatform::quitRequested() const { return m_quit || (m_input && m_input->quitRequested()); }

void SdlPlatform::AfterFrame() {
    if (m_headless) return;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double spent = (SDL_GetPerformanceCounter() - m_frameStart) / frequency;
    if (spent < kMinFrameSeconds) SDL_Delay(static_cast<uint32_t>((kMinFrameSeconds - spent) * 1000));
    m_frameStart = SDL_GetPerformanceCounter();
}

}  // namespace eng
