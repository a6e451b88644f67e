/*
 * The suite opens one window, and each test then starts a run, builds a renderer on that window
 * and installs it as the renderer the frame loop draws with. A test builds its scene through
 * MakeCamera, MakeCanvas and MakeElement, advances it with Step and looks at the result with Pixel
 * or the renderer's own counters. Errors logged during the test gather in a list that the test
 * itself has to check. Teardown goes from the run to the renderer, and the window goes last, after
 * the suite's final test.
 */
#pragma once
// A headless GL window shared by a test suite, a fresh renderer and run per test, and small scene
// builders: pictures of one colour, cameras, canvases and images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/picture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace rendertest {

// With a camera showing 10 units of height, 180 pixels make 18 pixels per world unit. A point at x
// = -3 is therefore drawn at 160 - 3 * 18 = 106, so expected pixels in the tests depend on these
// two sizes.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

inline std::shared_ptr<eng::Picture> SolidPicture(int w, int h, eng::Color32 c) {
    auto p = std::make_shared<eng::Picture>(w, h);
    // The width is widened before multiplying, so the product is not computed in int.
    std::vector<eng::Color32> pixels(static_cast<size_t>(w) * h, c);
    p->SetPixels32(pixels);
    p->Apply();
    return p;
}

// The pivot is the middle, and ppu is pixels per world unit: 100 x 100 pixels at the default cover
// 1 x 1 unit.
inline std::shared_ptr<eng::Sprite> SolidSprite(int w, int h, eng::Color32 c, float ppu = 100) {
    return eng::Sprite::Create(SolidPicture(w, h, c), {0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.5f, 0.5f},
                               ppu);
}

class GlTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // Both variables must be set before the window is created, since SDL reads them when it
        // starts its video and audio. The final 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        s_window = eng::GlWindow::Create({kWidth, kHeight, true}, error);
        ASSERT_TRUE(s_window) << error;
    }
    static void TearDownTestSuite() { s_window.reset(); }

    void SetUp() override {
        // A failed assertion in the suite's setup returns only from that function, so the window
        // is checked again before it is dereferenced below.
        ASSERT_TRUE(s_window);
        eng::FrameLoop::StartRun(1);
        eng::Screen::SetSize(kWidth, kHeight);
        std::string error;
        renderer = eng::GlRenderer::Create(*s_window, error);
        ASSERT_TRUE(renderer) << error;
        eng::Renderer::Install(renderer.get());
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the object
        // dies. Messages below error level are dropped.
        eng::SetLogSink([this](eng::LogLevel level, std::string_view text) {
            if (level == eng::LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        eng::SetLogSink({});
        // The run ends while the renderer is still installed; then the global pointer is cleared,
        // and only then is the renderer freed, so the pointer never outlives it.
        eng::FrameLoop::EndRun();
        eng::Renderer::Install(nullptr);
        renderer.reset();
    }

    // Every frame lasts a fixed 1/60 s, whatever the machine's speed.
    void Step(int frames = 1) { eng::FrameLoop::Steps(frames, 1.0f / 60); }

    // The y coordinate counts up from the bottom, as element positions do, so an element centred
    // at {160, 160} is read at (160, 160).
    eng::Color32 Pixel(int x, int y) {
        eng::Picture one(1, 1);
        EXPECT_TRUE(renderer->ReadPixels({x, y, 1, 1}, one)) << "pixel " << x << ", " << y;
        return one.GetPixel32(0, 0);
    }

    // An orthographic main camera at z = -10 looking along +z, showing 10 units of height.
    eng::Camera* MakeCamera(eng::Color background = {0, 0, 0, 1}, const std::string& name = "Main") {
        eng::GameObject* go = eng::World::Create(name);
        go->tag = "MainCamera";
        go->transform().SetPosition({0, 0, -10});
        auto* cam = go->AddComponent<eng::Camera>();
        cam->backgroundColor = background;
        return cam;
    }
    // A root canvas whose units are screen pixels (its reference resolution is the screen's).
    eng::Canvas* MakeCanvas(eng::RenderMode mode = eng::RenderMode::ScreenSpaceOverlay, eng::Camera* camera = nullptr) {
        eng::GameObject* go = eng::World::Create("Canvas", nullptr, true);
        auto* c = go->AddComponent<eng::Canvas>();
        c->renderMode = mode;
        c->renderCamera = camera;
        c->referenceResolution = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
        c->UpdateLayout();
        return c;
    }
    // An element placed by its centre in pixels from the canvas's lower-left corner.
    template <class T = eng::Image>
    T* MakeElement(eng::Canvas* canvas, eng::Vec2 centre, eng::Vec2 size, eng::Color color) {
        eng::GameObject* go = eng::World::Create("Element", &canvas->gameObject(), true);
        eng::RectTransform* rt = go->rectTransform();
        // With both anchors on the lower-left corner the size delta is the whole size, and the
        // position is measured from that corner.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(centre);
        T* g = go->AddComponent<T>();
        g->color = color;
        return g;
    }

    std::unique_ptr<eng::GlRenderer> renderer;
    std::vector<std::string> errors;
    // Static, so it outlives the fixture object made for each test; inline lets several test
    // sources include this header without defining it twice.
    static inline std::unique_ptr<eng::GlWindow> s_window;
};

}  // namespace rendertest

// Colours read back from the frame, compared with a tolerance of a few units per channel.
#define EXPECT_COLOR_NEAR(actual, expected, tolerance)                                                  \
    do {                                                                                                \
        const eng::Color32 a_ = (actual), e_ = (expected);                                              \
        EXPECT_TRUE(std::abs(a_.r - e_.r) <= (tolerance) && std::abs(a_.g - e_.g) <= (tolerance) &&     \
                    std::abs(a_.b - e_.b) <= (tolerance) && std::abs(a_.a - e_.a) <= (tolerance))       \
            << "got (" << int(a_.r) << ", " << int(a_.g) << ", " << int(a_.b) << ", " << int(a_.a)      \
            << ") expected (" << int(e_.r) << ", " << int(e_.g) << ", " << int(e_.b) << ", " << int(e_.a) \
            << ")";                                                                                     \
    } while (0)
