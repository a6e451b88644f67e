#pragma once
// The screen (the drawable area) in pixels. Screen coordinates have their origin at the lower left.
namespace eng {

class Screen {
public:
    static int width() { return s_width; }
    static int height() { return s_height; }
    static void SetSize(int w, int h) {
        if (w > 0) s_width = w;
        if (h > 0) s_height = h;
        ++s_version;
    }
    // Changes whenever the size is set, so layouts know when to follow.
    static int version() { return s_version; }

private:
    static inline int s_width = 1920;
    static inline int s_height = 1080;
    static inline int s_version = 0;
};

}  // namespace eng
