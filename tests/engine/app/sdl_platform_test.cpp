#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "engine/app/app.h"
#include "engine/app/sdl_platform.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/png_codec.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

TEST(FitWindow, ShrinksToTheUsableDesktopKeepingTheShape) {
    struct Case {
        PixelSize wanted, usable, fitted;
    };
    const Case cases[] = {
        {{1280, 720}, {1920, 1050}, {1280, 720}},  // fits as it is
        {{1920, 1080}, {1920, 1050}, {1866, 1050}},
        {{1920, 1080}, {1366, 728}, {1294, 728}},
        {{1920, 1080}, {1024, 768}, {1024, 576}},  // the width limits
        {{1280, 720}, {0, 0}, {1280, 720}},        // the desktop is not known
    };
    for (auto& c : cases) {
        const PixelSize got = FitWindow(c.wanted, c.usable);
        EXPECT_EQ(got, c.fitted) << c.wanted.width << "x" << c.wanted.height << " in " << c.usable.width << "x"
                                 << c.usable.height << " gave " << got.width << "x" << got.height;
    }
}

TEST(FrameTimer, GivesTheRealFrameTimeHeldWithinItsBounds) {
    double now = 10.0;
    FrameTimer timer([&] { return now; });
    EXPECT_FLOAT_EQ(timer.Next(), FrameTimer::kFirst);
    const std::pair<double, float> steps[] = {
        {0.016, 0.016f},
        {0.033, 0.033f},
        {2.5, FrameTimer::kMax},  // a stall advances the game by the most a frame may take
        {0.0, FrameTimer::kMin},  // two frames at the same instant still move time on
        {0.05, 0.05f},
    };
    for (auto& [advance, dt] : steps) {
        now += advance;
        EXPECT_NEAR(timer.Next(), dt, 1e-6) << "after " << advance << " s";
    }
}

// Sets environment variables for the life of the object (nullptr unsets one), then puts them back.
class ScopedEnv {
public:
    explicit ScopedEnv(const std::vector<std::pair<const char*, const char*>>& vars) {
        for (auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (auto& [name, value] : m_saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(WindowedRun, WithoutADisplayItSaysSoNamingHeadlessAndExitsWithOne) {
    GameDescription game;
    game.firstScene = "Start";
    const std::vector<std::pair<const char*, const char*>> displays[] = {
        {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}},
        // A display that is named but not there: opening the window fails.
        {{"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}},
    };
    for (auto& env : displays) {
        ScopedEnv scoped(env);
        const char* shown = std::getenv("DISPLAY");
        testing::internal::CaptureStderr();
        const int status = RunApp({"--content-dir", std::string(WR_SOURCE_DIR) + "/tests/fixtures/app"}, game);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << (shown ? shown : "no DISPLAY");
        EXPECT_NE(said.find("--headless"), std::string::npos) << said;
    }
}

// The program run headless in this process: the same renderer as a window, into SDL's offscreen
// window, with the script's screenshot written by it.
TEST(HeadlessRun, AScreenshotStepWritesTheDrawnFrameAsAPng) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("wr_headless_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "shots");
    std::ofstream(dir / "script.json") << R"([{"frames": 2}, {"screenshot": "first.png"}])";
    const std::vector<std::string> args = {"--headless",       "--size",         "320x180",
                                           "--content-dir",    std::string(WR_SOURCE_DIR) + "/tests/fixtures/app",
                                           "--data-dir",       (dir / "data").string(),
                                           "--script",         (dir / "script.json").string(),
                                           "--screenshot-dir", (dir / "shots").string()};
    GameDescription game;
    game.firstScene = "Start";
    SetLogEcho(false);
    const int status = RunApp(args, game);
    SetLogEcho(true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Screen::width(), 320) << "the screen is the drawable";
    EXPECT_EQ(Screen::height(), 180);

    std::string error;
    auto picture = LoadPng(dir / "shots" / "first.png", &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width(), 320);
    EXPECT_EQ(picture->height(), 180);
    // The fixture's red button: 400 of the 1920 canvas units left of the centre, at mid height.
    const Color c = picture->GetPixel(160 - 400 * 320 / 1920, 90);
    EXPECT_GT(c.r, 0.8f);
    EXPECT_LT(c.g, 0.2f);
    EXPECT_LT(c.b, 0.2f);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace eng
