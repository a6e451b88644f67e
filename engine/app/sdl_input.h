#pragma once
// Input from SDL: mouse, touch fingers, keys and the wheel, handed to the input queue at each
// Poll(); window events that end the run or change the drawable size are handled here too.
//
// Positions arrive in window coordinates (points, origin top left) and are turned into screen
// pixels of the drawable (origin lower left), which differ from points on high-DPI screens.
#include <SDL2/SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "engine/core/math.h"
#include "engine/input/input_backend.h"
#include "engine/input/key.h"
#include "engine/render/gl/gl_window.h"

namespace eng {

class SdlInput : public InputBackend {
public:
    // `window` is the window whose events count; nullptr takes the events of any window and uses
    // the screen size for both sizes. The screen size is set from the drawable size at once.
    explicit SdlInput(SDL_Window* window);

    // Drains SDL's event queue.
    void Poll() override;
    // One event, as Poll() handles it (also for events a caller took from the queue itself).
    void Handle(const SDL_Event& event);

    // A quit event or a close of the window arrived; the run should end after this frame.
    bool quitRequested() const { return m_quit; }
    // Called when F11 is pressed (the key is queued as well).
    void SetFullscreenToggle(std::function<void()> toggle) { m_toggleFullscreen = std::move(toggle); }

    // Fingers down now, by their small ids.
    int fingersDown() const { return static_cast<int>(m_fingers.size()); }

    // A point in window coordinates (points), in drawable pixels, both from the top left.
    static Vec2 ToDrawable(Vec2 windowPoint, PixelSize window, PixelSize drawable);
    // The runtime's key for an SDL key; nothing for keys the runtime does not know.
    static std::optional<Key> KeyOf(SDL_Keycode key);

private:
    bool Ours(uint32_t windowId) const;
    PixelSize WindowSize() const;
    PixelSize DrawableSize() const;
    Vec2 FromWindow(float x, float y) const;
    void Finger(const SDL_TouchFingerEvent& e);
    void SyncScreenSize();
    // Lets go of everything held, because the releases will not come once focus is gone.
    void ReleaseAll();

    SDL_Window* m_window = nullptr;
    bool m_quit = false;
    std::function<void()> m_toggleFullscreen;
    std::map<SDL_FingerID, int> m_fingers;  // SDL's finger id to the small id handed out
    std::map<int, Vec2> m_fingerPositions;
    std::set<int> m_buttonsHeld;
    std::set<Key> m_keysHeld;
    Vec2 m_mouse;
};

}  // namespace eng
