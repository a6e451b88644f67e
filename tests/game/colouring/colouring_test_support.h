#pragma once
// What the colouring tests share: a fresh run over the shipped "Pixelart" scene whose puzzle is a
// small picture the test draws (a scratch content folder that comes first), data folders of its
// own, a scripted pointer, captured log lines and trace records, and no drawing.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/picture.h"
#include "engine/render/renderer.h"
#include "tests/support/game_run_test.h"
#include "tests/support/temp_dir.h"

namespace eng {
class Camera;
class GameObject;
class Text;
}  // namespace eng

namespace game {
class PaintingScript;
class TestPan;
class textwritten;
}  // namespace game

namespace colourtest {

constexpr float kStep = 1.0f / 60;

// A picture as rows of keys, top row first, and the colour of each key ('.' is see-through).
struct Drawing {
    std::vector<std::string> rows;
    std::map<char, eng::Color32> colours;
};
std::shared_ptr<eng::Picture> Draw(const Drawing& drawing);

// Colours on tenths, and one that rounds to the same tenths as kSun.
constexpr eng::Color32 kInk{51, 51, 77, 255};
constexpr eng::Color32 kSun{255, 204, 51, 255};
constexpr eng::Color32 kSunNear{250, 208, 45, 255};
constexpr eng::Color32 kSky{153, 204, 255, 255};
constexpr eng::Color32 kWhite{255, 255, 255, 255};

class ColouringTest : public testsupport::GameRunTest {
public:
    std::vector<std::string> ContentRoots() const override { return {content.path().string()}; }
    eng::RenderBackend& Backend() override { return backend; }
    void BeforeRun() override;
    void AfterStart() override;

    // The puzzle of the coming run(s): puzzle `n`'s colour picture in the scratch content.
    void WritePuzzle(const Drawing& drawing, int n = 0);
    // The app opens on its first scene, which goes straight to "Pixelart"; then the puzzle is built
    // and the loading panel gone. The settings panel's first-visit greeting is skipped unless
    // `firstVisit`.
    void OpenPuzzle(bool firstVisit = false);
    // A fresh run in the same process and data folders, as when the app starts again.
    void Restart();

    static void Step(int frames = 1);
    static eng::GameObject* Find(const std::string& path);
    static game::PaintingScript* Painting();
    static game::TestPan* Pan();
    static game::textwritten* Puzzle();
    static eng::Camera* MainCamera();
    // Where cell (c, r) of the puzzle shows on the screen, plus an offset in pixels.
    static eng::Vec2 CellOnScreen(int c, int r, eng::Vec2 offset = {});
    static eng::Vec2 ScreenCentre(const std::string& path);
    static eng::Color32 FillPixel(int c, int r);
    // The label of cell (c, r) and whether it is still shown.
    static eng::Text* LabelOf(int c, int r);
    static bool LabelShown(int c, int r);

    void Tap(eng::Vec2 point);
    void Tap(const std::string& path);
    // Presses at `from`, moves to `to` in one frame, releases there.
    void Drag(eng::Vec2 from, eng::Vec2 to);
    void SelectNumber(int k);
    void PressBack();

    int Records(const std::string& type, const std::string& key = {}, const std::string& value = {}) const;
    bool Logged(const std::string& part) const;
    std::filesystem::path ProgressFile(int n = 0) const;

    testsupport::TempDir content;
    eng::NullRenderBackend backend;
};

}  // namespace colourtest
