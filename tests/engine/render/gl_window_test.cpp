// Making the window: headless sizes, refusing a window where there is no display.
#include "engine/render/gl/gl_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or removes an environment variable for the life of the object.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvOverride() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(GlWindow, HeadlessWindowDrawsAtItsRequestedSizeAndStaysOutOfFullscreen) {
    EnvOverride driver("SDL_VIDEODRIVER", "offscreen");
    EnvOverride audio("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto w = eng::GlWindow::Create({200, 100, true}, error);
    ASSERT_TRUE(w) << error;
    EXPECT_EQ(w->drawableSize(), (eng::PixelSize{200, 100}));
    EXPECT_TRUE(w->headless());
    EXPECT_NE(w->description().find("|"), std::string::npos);
    w->ToggleFullscreen();
    EXPECT_FALSE(w->fullscreen());
    EXPECT_EQ(w->drawableSize(), (eng::PixelSize{200, 100}));
}

TEST(GlWindow, WindowWithoutADisplayFailsWithAReasonNamingHeadless) {
    EnvOverride driver("SDL_VIDEODRIVER", nullptr);
    EnvOverride x11("DISPLAY", nullptr);
    EnvOverride wayland("WAYLAND_DISPLAY", nullptr);
    std::string error;
    auto w = eng::GlWindow::Create({320, 180, false}, error);
    EXPECT_FALSE(w);
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;

    // A failed attempt leaves nothing behind that stops a headless window afterwards.
    EnvOverride offscreen("SDL_VIDEODRIVER", "offscreen");
    auto headless = eng::GlWindow::Create({64, 64, true}, error);
    EXPECT_TRUE(headless) << error;
}

TEST(GlWindow, SizeOfNothingIsRefused) {
    std::string error;
    EXPECT_FALSE(eng::GlWindow::Create({0, 100, true}, error));
    EXPECT_NE(error.find("positive"), std::string::npos);
}

}  // namespace
