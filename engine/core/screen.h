#pragma once
// The screen (the drawable area) in pixels. Screen coordinates have their origin at the lower left.
namespace eng {

// Pixels along each edge of the screen.
struct ScreenInsets {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class Screen {
public:
    static int width() { return s_width; }
    static int height() { return s_height; }
    static void SetSize(int w, int h) {
        if (w > 0) s_width = w;
        if (h > 0) s_height = h;
        ++s_version;
    }
    // Changes whenever the size or the safe insets are set, so layouts know when to follow.
    static int version() { return s_version; }

    // Pixels along each edge that a notch, a rounded corner or a system bar may cover; what lies
    // inside them is the safe area, where nothing the player must touch should go. Zero on a desktop.
    static ScreenInsets safeInsets() { return s_insets; }
    static void SetSafeInsets(ScreenInsets insets) {
        s_insets = insets;
        ++s_version;
    }

private:
    static inline int s_width = 1920;
    static inline int s_height = 1080;
    static inline int s_version = 0;
    static inline ScreenInsets s_insets{};
};

}  // namespace eng
