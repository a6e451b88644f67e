#include "engine/app/sdl_input.h"

#include <cmath>

#include "engine/core/screen.h"
#include "engine/input/input.h"

namespace eng {

SdlInput::SdlInput(SDL_Window* window) : m_window(window) { SyncScreenSize(); }

Vec2 SdlInput::ToDrawable(Vec2 windowPoint, PixelSize window, PixelSize drawable) {
    const float sx = window.width > 0 ? static_cast<float>(drawable.width) / window.width : 1.0f;
    const float sy = window.height > 0 ? static_cast<float>(drawable.height) / window.height : 1.0f;
    return {windowPoint.x * sx, windowPoint.y * sy};
}

std::optional<Key> SdlInput::KeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_AC_BACK: return Key::Back;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        default: return std::nullopt;
    }
}

bool SdlInput::Ours(uint32_t windowId) const {
    // Events of no particular window (id 0) concern ours too.
    return !m_window || windowId == 0 || windowId == SDL_GetWindowID(m_window);
}

PixelSize SdlInput::WindowSize() const {
    if (!m_window) return {Screen::width(), Screen::height()};
    PixelSize s;
    SDL_GetWindowSize(m_window, &s.width, &s.height);
    return s;
}

PixelSize SdlInput::DrawableSize() const {
    if (!m_window) return {Screen::width(), Screen::height()};
    PixelSize s;
    SDL_GetWindowSizeInPixels(m_window, &s.width, &s.height);
    return s;
}

Vec2 SdlInput::FromWindow(float x, float y) const {
    // The flip is against the screen height, which follows the drawable (SyncScreenSize).
    return Input::FromTopLeft(ToDrawable({x, y}, WindowSize(), DrawableSize()));
}

void SdlInput::SyncScreenSize() {
    const PixelSize d = DrawableSize();
    if (d.width > 0 && d.height > 0 && (d.width != Screen::width() || d.height != Screen::height()))
        Input::SetScreenSize(d.width, d.height);
}

void SdlInput::Poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    // Some window systems report a new drawable late or not at all (a window moved to a display of
    // another density), so the size is also compared once a frame.
    SyncScreenSize();
}

void SdlInput::Finger(const SDL_TouchFingerEvent& e) {
    // The mouse's own touches would count the mouse twice; the input model already counts it.
    if (e.touchId == SDL_MOUSE_TOUCHID) return;
    // A touchpad's fingers are not on the screen: their coordinates are relative to the pad.
    const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(e.touchId);
    if (type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) return;
    if (!Ours(e.windowID)) return;
    if (!std::isfinite(e.x) || !std::isfinite(e.y)) return;

    const PixelSize d = DrawableSize();
    const Vec2 pos = Input::FromTopLeft({e.x * d.width, e.y * d.height});
    auto it = m_fingers.find(e.fingerId);
    if (e.type == SDL_FINGERDOWN) {
        if (it != m_fingers.end()) return;  // a second down of a finger that is down already
        Input::SetMouseCountsAsTouch(false);
        // The smallest id not in use, so ids stay small and a lifted finger's id comes back.
        int id = 0;
        while (m_fingerPositions.count(id)) ++id;
        m_fingers[e.fingerId] = id;
        m_fingerPositions[id] = pos;
        Input::QueueTouch(id, TouchAction::Down, pos);
        return;
    }
    // Moves and lifts of a finger that went down before we listened are not ours to report.
    if (it == m_fingers.end()) return;
    const int id = it->second;
    if (e.type == SDL_FINGERMOTION) {
        m_fingerPositions[id] = pos;
        Input::QueueTouch(id, TouchAction::Move, pos);
    } else {
        Input::QueueTouch(id, TouchAction::Up, pos);
        m_fingerPositions.erase(id);
        m_fingers.erase(it);
    }
}

void SdlInput::ReleaseAll() {
    for (int b : m_buttonsHeld) Input::QueueMouseButton(b, false, m_mouse);
    m_buttonsHeld.clear();
    for (Key k : m_keysHeld) Input::QueueKey(k, false);
    m_keysHeld.clear();
    for (auto& [id, pos] : m_fingerPositions) Input::QueueTouch(id, TouchAction::Cancel, pos);
    m_fingerPositions.clear();
    m_fingers.clear();
}

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            m_quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            ReleaseAll();
            break;
        case SDL_WINDOWEVENT:
            if (!Ours(e.window.windowID)) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: m_quit = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: SyncScreenSize(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: ReleaseAll(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Mouse events made from touches: the touches themselves are reported.
            if (e.button.which == SDL_TOUCH_MOUSEID || !Ours(e.button.windowID)) break;
            int button = -1;
            if (e.button.button == SDL_BUTTON_LEFT) button = 0;
            else if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
            else if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
            if (button < 0) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            m_mouse = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (down) m_buttonsHeld.insert(button);
            else if (!m_buttonsHeld.erase(button)) break;  // its press was released already (focus loss)
            Input::QueueMouseButton(button, down, m_mouse);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !Ours(e.motion.windowID)) break;
            m_mouse = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            Input::QueueMouseMove(m_mouse);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || !Ours(e.wheel.windowID)) break;
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::QueueWheel({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(e.tfinger);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat || !Ours(e.key.windowID)) break;
            const auto key = KeyOf(e.key.keysym.sym);
            if (!key) break;
            const bool down = e.type == SDL_KEYDOWN;
            if (down) m_keysHeld.insert(*key);
            else if (!m_keysHeld.erase(*key)) break;
            Input::QueueKey(*key, down);
            if (down && *key == Key::F11 && m_toggleFullscreen) m_toggleFullscreen();
            break;
        }
        default:
            break;
    }
}

}  // namespace eng
