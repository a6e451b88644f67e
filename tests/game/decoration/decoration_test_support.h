#pragma once
// What the decoration tests share: a fresh run set up like the program over the fixture scenes of
// tests/fixtures/game/decoration (the loading screen and sound controller in "Splash", two
// decoration scenes, washroom selection), the scenes' pictures written into a scratch content
// folder in known colours, data folders in a scratch folder, recording platform services, a fixed
// clock for file names, a scripted pointer and keyboard, captured log lines and trace records, and a
// drawing back end that paints what the canvases show as flat rectangles.
#include "tests/support/game_run_test.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/data_dirs.h"
#include "engine/platform/platform.h"
#include "engine/platform/recording_services.h"
#include "engine/render/png_codec.h"
#include "engine/render/renderer.h"
#include "engine/time/clock.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "game/decoration/decoration_controller.h"
#include "game/decoration/picture_files.h"
#include "game/shell/scene_change_controller.h"
#include "game/shell/scene_controller.h"

namespace decotest {

constexpr float kStep = 1.0f / 60;
inline const std::string kFixtures = std::string(WR_SOURCE_DIR) + "/tests/fixtures/game/decoration";
// A folder of content with a stand-in for the colouring area, for the way there and back.
inline const std::string kColouringStandIn = kFixtures + "/colouring";
// The clock every test saves under: 5 March 2024, 14:07:09.
constexpr game::LocalTime kSaveTime{2024, 3, 5, 14, 7, 9};

using testsupport::TempDir;

// Draws every graphic the canvases show as a flat rectangle (the bounding box of its screen
// corners) in one colour: the picture's middle pixel for an image with a sprite, else the graphic's
// colour. Graphics below half opacity and empty fills are not drawn. Where nothing is drawn the
// frame is kClear.
class PaintingBackend : public eng::RenderBackend {
public:
    static constexpr eng::Color32 kClear{5, 5, 5, 255};

    void BeginFrame(int width, int height) override {
        m_frame = {0, 0, width, height};
        m_boxes.clear();
    }
    void DrawFrame() override;
    void EndFrame() override {}
    bool ReadPixels(eng::PixelRect rect, eng::Picture& out) override;
    eng::PixelRect FrameRect() const override { return m_frame; }

    int framesDrawn() const { return m_framesDrawn; }
    // The objects of the graphics drawn in the last frame.
    const std::vector<std::string>& drawnObjects() const { return m_drawn; }

private:
    struct Box {
        float x0, y0, x1, y1;
        eng::Color32 colour;
    };
    std::vector<Box> m_boxes;
    std::vector<std::string> m_drawn;
    eng::PixelRect m_frame;
    int m_framesDrawn = 0;
};

// The colour that the scratch content gives each picture.
eng::Color32 PictureColour(const std::string& contentPath);

// Its helpers are public, so the cases written as tables of functions can use them.
class DecorationTest : public testsupport::GameRunTest {
public:
    // The content folders of the run: the fixtures, then the scratch pictures.
    std::vector<std::string> ContentRoots() const override;
    eng::RenderBackend& Backend() override { return backend; }
    void BeforeRun() override { WritePictures(); }
    void AfterStart() override;
    // The scratch content: the scenes' own pictures, and the items of each category folder.
    void WritePictures() const;

    // The app opens on the fixture's first scene, then enters `scene` directly.
    void OpenScene(const std::string& scene);
    // Steps until `name` is the active scene and no change is under way; false after `seconds`.
    static bool WaitForScene(const std::string& name, double seconds = 10);
    // A fresh run in the same process with the same data folders, as when the app starts again.
    void Restart();

    static void Step(int frames = 1) { eng::FrameLoop::Steps(frames, kStep); }
    // An object of the running scenes by path from its scene root ("Canvas/Mask").
    static eng::GameObject* Find(const std::string& path);
    static game::DecorationController* Controller();
    // The pointer presses and releases the middle of a UI element as it shows on the screen; the
    // click happens in the second frame.
    void Tap(const std::string& path);
    void Tap(eng::Vec2 point);
    void PressKey(eng::Key key);
    static eng::Vec2 ScreenCentre(const std::string& path);
    // The sprite an image shows, and that sprite's content path ("" for none).
    static std::shared_ptr<eng::Sprite> SpriteOf(const std::string& path);
    static std::string SpritePath(const std::string& path);
    static float AlphaOf(const std::string& path);
    static bool Active(const std::string& path);

    int SoundPlays(const std::string& source) const;
    std::vector<eng::Json> Records(const std::string& type) const;
    std::vector<eng::Json> SceneLoads() const;
    bool Logged(const std::string& part) const;

    eng::RecordingGallery& gallery() { return static_cast<eng::RecordingGallery&>(eng::Platform::gallery()); }
    eng::RecordingShareSheet& shares() { return static_cast<eng::RecordingShareSheet&>(eng::Platform::shareSheet()); }

    TempDir pictures;
    PaintingBackend backend;
};

}  // namespace decotest
