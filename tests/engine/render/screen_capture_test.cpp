// Screen captures and saved frames: what they hold, when they are served, and how the frame loop
// hooks of a back end run.
#include "engine/render/screen_capture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/registry.h"
#include "engine/render/png_codec.h"
#include "gl_fixture.h"

namespace {

using eng::Color32;
using eng::PixelRect;
using eng::Picture;
using eng::ScreenCapture;
using rendertest::GlTest;

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
// Alpha is 0 as well, which tells a pixel off the frame from a black one on it.
constexpr Color32 kClear{0, 0, 0, 0};
// The camera's background of 0.2 in bytes: 0.2 * 255 = 51.
constexpr Color32 kGrey{51, 51, 51, 255};

class CaptureAtEndOfFrame : public eng::Component {
public:
    // Static, so results can be read without the component, but they also carry over between
    // tests; clear the list before use.
    static inline std::vector<std::shared_ptr<Picture>> captured;
    eng::Routine CaptureLater() {
        co_await eng::EndOfFrame();
        ScreenCapture::Request({0, 0, 4, 4}, [](std::shared_ptr<Picture> p) { captured.push_back(std::move(p)); });
    }
};

// The initialiser runs at static initialisation, so the type is registered before the test bodies
// run. The bool exists just to give it somewhere to run.
const bool registered = [] {
    eng::Registry::Declare<CaptureAtEndOfFrame>("CaptureAtEndOfFrame");
    return true;
}();

class CaptureTest : public GlTest {
public:
    // A grey background with a red square at x 0 to 20, y 0 to 10 and a green one at x 300 to 320,
    // y 170 to 180.
    void SetUp() override {
        GlTest::SetUp();
        MakeCamera({0.2f, 0.2f, 0.2f, 1});
        eng::Canvas* overlay = MakeCanvas();
        // The pairs are centre and size: (10, 5) with 20 by 10 covers x 0 to 20 and y 0 to 10.
        MakeElement(overlay, {10, 5}, {20, 10}, {1, 0, 0, 1});
        MakeElement(overlay, {310, 175}, {20, 10}, {0, 1, 0, 1});
    }
    // Request queues the callback, which must have run exactly once by the time Step returns. That
    // is why it may hold references to these locals. The result is null if the callback was handed
    // no picture.
    std::shared_ptr<Picture> CaptureNextFrame(PixelRect rect) {
        std::shared_ptr<Picture> got;
        int calls = 0;
        ScreenCapture::Request(rect, [&](std::shared_ptr<Picture> p) {
            got = std::move(p);
            ++calls;
        });
        Step();
        EXPECT_EQ(calls, 1);
        return got;
    }
};

TEST_F(CaptureTest, CaptureHoldsThatRectangleOfTheFrameFromItsLowerLeftCorner) {
    auto p = CaptureNextFrame({10, 5, 30, 20});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width(), 30);
    EXPECT_EQ(p->height(), 20);
    EXPECT_EQ(p->format(), eng::PixelFormat::RGBA8);
    // Picture pixel (x, y) is screen pixel (10 + x, 5 + y). The red square ends at x 20 and y 10,
    // so the samples fall just inside and just outside its edges.
    EXPECT_COLOR_NEAR(p->GetPixel32(0, 0), kRed, 2);     // screen (10, 5)
    EXPECT_COLOR_NEAR(p->GetPixel32(9, 4), kRed, 2);     // screen (19, 9)
    EXPECT_COLOR_NEAR(p->GetPixel32(11, 0), kGrey, 2);   // screen (21, 5)
    EXPECT_COLOR_NEAR(p->GetPixel32(0, 6), kGrey, 2);    // screen (10, 11)
    EXPECT_COLOR_NEAR(p->GetPixel32(29, 19), kGrey, 2);
}

TEST_F(CaptureTest, PartsOfTheRectangleOffTheFrameAreClear) {
    auto p = CaptureNextFrame({300, 170, 40, 40});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width(), 40);
    EXPECT_EQ(p->height(), 40);
    EXPECT_COLOR_NEAR(p->GetPixel32(5, 5), kGreen, 2);
    EXPECT_COLOR_NEAR(p->GetPixel32(19, 9), kGreen, 2);
    // Screen (325, 175), past the right edge of the frame; the next one is (305, 185), above its
    // top. The picture keeps the requested size, and what the frame does not cover must be exactly
    // clear.
    EXPECT_COLOR_NEAR(p->GetPixel32(25, 5), kClear, 0);
    EXPECT_COLOR_NEAR(p->GetPixel32(5, 15), kClear, 0);

    // A rectangle wholly off the frame is still a valid request: it yields a clear picture, not
    // null.
    auto outside = CaptureNextFrame({-50, -50, 10, 10});
    ASSERT_TRUE(outside);
    EXPECT_COLOR_NEAR(outside->GetPixel32(5, 5), kClear, 0);
}

TEST_F(CaptureTest, EmptyRectangleGetsNothingWithAnErrorLine) {
    // One has no width, the other a negative height. The callback still runs once, with null, so a
    // caller waiting for it is not left hanging.
    for (PixelRect r : {PixelRect{0, 0, 0, 10}, PixelRect{5, 5, 10, -3}}) {
        // The fixture collects error lines across frames, so it is emptied to count one line per
        // rectangle.
        errors.clear();
        EXPECT_FALSE(CaptureNextFrame(r));
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(CaptureTest, RequestMadeAtTheEndOfTheFrameIsServedInThatFrameAndOneFromACallbackInTheNext) {
    CaptureAtEndOfFrame::captured.clear();
    auto* c = eng::World::Create("Capturer")->AddComponent<CaptureAtEndOfFrame>();
    // Within the next step the routine resumes at the end of the frame and files its request,
    // which must still be served before that step returns.
    c->StartRoutine(c->CaptureLater());
    Step();
    ASSERT_EQ(CaptureAtEndOfFrame::captured.size(), 1u);
    EXPECT_COLOR_NEAR(CaptureAtEndOfFrame::captured[0]->GetPixel32(1, 1), kRed, 2);

    int outer = 0, inner = 0;
    ScreenCapture::Request({0, 0, 2, 2}, [&](std::shared_ptr<Picture>) {
        ++outer;
        // Asked for while captures are being served, so it stays pending for the next frame. If it
        // were served at once, a callback that always asks again would keep the frame from ending.
        ScreenCapture::Request({0, 0, 2, 2}, [&](std::shared_ptr<Picture>) { ++inner; });
    });
    Step();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(ScreenCapture::PendingCount(), 1);
    Step();
    EXPECT_EQ(inner, 1);
}

TEST_F(CaptureTest, SavedFrameIsAPngOfTheWholeFrame) {
    // A frame has to be drawn first, or there would be no last frame to save.
    Step();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "wr_gl_capture_test";
    // Accepts a directory left over from an earlier run.
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "frame.png").string();
    std::string error;
    ASSERT_TRUE(eng::SaveLastFrame(path, error)) << error;
    auto png = eng::LoadPng(path, &error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width(), rendertest::kWidth);
    EXPECT_EQ(png->height(), rendertest::kHeight);
    // Red is found at low y and green at high y, as on screen, so saving and loading together keep
    // the rows in order with the origin at the lower left.
    EXPECT_COLOR_NEAR(png->GetPixel32(5, 5), kRed, 2);
    EXPECT_COLOR_NEAR(png->GetPixel32(315, 175), kGreen, 2);
    EXPECT_COLOR_NEAR(png->GetPixel32(160, 90), kGrey, 2);

    // Saving does not create missing directories: it returns false and fills in the error.
    EXPECT_FALSE(eng::SaveLastFrame((dir / "missing" / "frame.png").string(), error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

// Records what the frame loop asks of a back end, and when.
class RecordingBackend : public eng::RenderBackend {
public:
    // Static and shared with EndOfFrameNote, so that back-end calls and routine code land in one
    // list and their relative order can be compared.
    static inline std::vector<std::string> calls;
    void BeginFrame(int w, int h) override { calls.push_back("begin " + std::to_string(w) + "x" + std::to_string(h)); }
    void DrawFrame() override { calls.push_back("draw"); }
    void EndFrame() override { calls.push_back("end"); }
    bool ReadPixels(PixelRect, Picture&) override {
        calls.push_back("read");
        return true;
    }
    // Deliberately unlike the 64 by 48 screen set in the test: "begin 64x48" shows that BeginFrame
    // gets the screen's size, not this one.
    PixelRect FrameRect() const override { return {0, 0, 64, 64}; }
};

class EndOfFrameNote : public eng::Component {
public:
    eng::Routine Note() {
        co_await eng::EndOfFrame();
        RecordingBackend::calls.push_back("end-of-frame routine");
    }
};

const bool registeredNote = [] {
    eng::Registry::Declare<EndOfFrameNote>("EndOfFrameNote");
    return true;
}();

TEST(RendererInstall, DrawsInTheDrawPhaseAndServesCapturesBeforeEndingTheFrame) {
    eng::FrameLoop::StartRun(1);
    eng::Screen::SetSize(64, 48);
    // A local installed by address, so it has to be uninstalled before the test returns.
    RecordingBackend backend;
    RecordingBackend::calls.clear();
    eng::Renderer::Install(&backend);
    auto* note = eng::World::Create("Note")->AddComponent<EndOfFrameNote>();
    note->StartRoutine(note->Note());
    ScreenCapture::Request({0, 0, 8, 8}, {});
    eng::FrameLoop::Step(1.0f / 60);
    // The read comes after the end-of-frame routine, so requests made there are served in the same
    // frame, and before "end", while the frame is still open.
    EXPECT_EQ(RecordingBackend::calls,
              (std::vector<std::string>{"begin 64x48", "draw", "end-of-frame routine", "read", "end"}));

    // Without a back end nothing is drawn and captures wait.
    eng::Renderer::Install(nullptr);
    RecordingBackend::calls.clear();
    ScreenCapture::Request({0, 0, 8, 8}, {});
    eng::FrameLoop::Step(1.0f / 60);
    EXPECT_TRUE(RecordingBackend::calls.empty());
    EXPECT_EQ(eng::Renderer::Backend(), nullptr);
    // Just the second request is waiting; the first was served by the step with a back end.
    EXPECT_EQ(ScreenCapture::PendingCount(), 1);
    eng::FrameLoop::EndRun();
}

// Without real drawing, a capture is still answered with a clear picture of the requested size, so
// game code that waits for one carries on. Saving has no frame to write and fails with a message.
TEST(RendererInstall, LogicOnlyRunCapturesClearPicturesAndSavesNoFrame) {
    eng::FrameLoop::StartRun(1);
    eng::NullRenderBackend backend;
    eng::Renderer::Install(&backend);
    std::shared_ptr<Picture> got;
    ScreenCapture::Request({0, 0, 6, 3}, [&](std::shared_ptr<Picture> p) { got = std::move(p); });
    eng::FrameLoop::Step(1.0f / 60);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width(), 6);
    EXPECT_EQ(got->height(), 3);
    EXPECT_COLOR_NEAR(got->GetPixel32(2, 1), kClear, 0);
    std::string error;
    EXPECT_FALSE(eng::SaveLastFrame("/tmp/never.png", error));
    EXPECT_NE(error.find("no frame"), std::string::npos);
    // Uninstalled while the local back end still exists, so no later frame can reach it.
    eng::Renderer::Install(nullptr);
    eng::FrameLoop::EndRun();
}

}  // namespace
