/*
 * Turns small text drawings into puzzle files, opens them in the real scene and drives that scene
 * with scripted taps, drags and keys. The order matters: the puzzle is written to the scratch
 * content first, OpenPuzzle then loads the scene and steps until it is built, and only after that
 * do the cell, label and pixel helpers have something to read. Input goes through the scripted
 * pointer and takes effect as frames are stepped. Cells are counted from the bottom left, while
 * drawings list their top row first. Several helpers read static puzzle state, so they describe
 * whichever puzzle was opened last.
 */
#include "tests/game/colouring/colouring_test_support.h"

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/data_dirs.h"
#include "engine/platform/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/png_codec.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/colouring/painting_script.h"
#include "game/colouring/test_pan.h"
#include "game/colouring/texture_list_new.h"
#include "game/colouring/textwritten.h"
#include "game/shell/scene_controller.h"
#include "game/shell/settings.h"

namespace colourtest {

// The width comes from the first row, so no later row may be shorter. Rows are flipped because the
// picture's y grows upwards: with two rows, row 0 of the drawing lands on y = 1. No rows give a 0
// x 0 picture.
std::shared_ptr<eng::Picture> Draw(const Drawing& drawing) {
    const int h = static_cast<int>(drawing.rows.size());
    const int w = h ? static_cast<int>(drawing.rows.front().size()) : 0;
    auto picture = std::make_shared<eng::Picture>(w, h);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const char key = drawing.rows[static_cast<size_t>(row)][static_cast<size_t>(x)];
            auto it = drawing.colours.find(key);
            // A key without a colour becomes fully transparent, which is why '.' needs no entry in
            // the map.
            picture->SetPixel32(x, h - 1 - row, it == drawing.colours.end() ? eng::Color32{0, 0, 0, 0} : it->second);
        }
    return picture;
}

void ColouringTest::BeforeRun() {
    // A puzzle for tests that do not draw their own: a 4 x 4 picture of two colours.
    WritePuzzle({{"ABBA", "A..A", "BAAB", "BBBB"}, {{'A', kSun}, {'B', kSky}}});
}

void ColouringTest::AfterStart() { game::Settings::Reload(); }

// Writing the same number again replaces the picture, so a test can override the default puzzle
// before it opens the scene. The ASSERTs leave only this helper; the calling test carries on.
void ColouringTest::WritePuzzle(const Drawing& drawing, int n) {
    const auto folder = content.path() / "PixelArt";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(eng::SavePng(*Draw(drawing), folder / (std::to_string(n) + ".png")));
    std::FILE* f = std::fopen((folder / (std::to_string(n) + ".sprite.json")).c_str(), "w");
    ASSERT_TRUE(f);
    // One pixel per unit makes each cell one world unit wide, which CellOnScreen relies on.
    std::fputs("{\"pixelsPerUnit\": 1}\n", f);
    std::fclose(f);
}

void ColouringTest::OpenPuzzle(bool firstVisit) {
    // Has to be set before the scene loads, because the greeting is decided while it starts.
    if (!firstVisit) eng::Preferences::SetInt("InitialControlDemo", 1);
    eng::StartScene::Set(std::string(game::kPixelartScene));
    ASSERT_TRUE(eng::SceneManager::LoadScene("Splash", "direct"));
    eng::SceneManager::RunSwitchPhase();
    Step();
    ASSERT_EQ(eng::SceneManager::activeSceneName(), "Pixelart");
    // The scene starts, waits a frame, builds, and the loading panel shrinks away over 1.5 s.
    Step(100);
}

// Settings are reloaded by hand here, just as AfterStart does for the first run. Objects of the
// old run are gone afterwards, so pointers from Find must be fetched again.
void ColouringTest::Restart() {
    eng::FrameLoop::EndRun();
    eng::FrameLoop::StartRun(1);
    game::Settings::Reload();
}

void ColouringTest::Step(int frames) { eng::FrameLoop::Steps(frames, kStep); }

// The first running scene that has the path wins. A miss records a failure but returns null and
// lets the test go on, so a caller that dereferences the result at once needs the object to exist.
eng::GameObject* ColouringTest::Find(const std::string& path) {
    for (eng::Scene* scene : eng::World::RunningScenes())
        if (eng::GameObject* go = scene->Find(path)) return go;
    ADD_FAILURE() << "no object " << path;
    return nullptr;
}

game::PaintingScript* ColouringTest::Painting() { return eng::World::FindFirst<game::PaintingScript>(true); }
game::TestPan* ColouringTest::Pan() { return eng::World::FindFirst<game::TestPan>(true); }
game::textwritten* ColouringTest::Puzzle() { return eng::World::FindFirst<game::textwritten>(true); }
eng::Camera* ColouringTest::MainCamera() { return eng::Camera::main(); }

// Gives the centre of the cell, hence the 0.5. In a 4 x 4 puzzle centred on the origin, cell (0,
// 0) lies at (-1.5, -1.5) in the world. Cells outside the picture work too: c = -2 is a point to
// its left. The result depends on the camera, so take it again after a pan or zoom.
eng::Vec2 ColouringTest::CellOnScreen(int c, int r, eng::Vec2 offset) {
    eng::GameObject* fill = Find("ImageBoard/GreyImage");
    const eng::Vec3 centre = fill->transform().position();
    const float w = game::textwritten::tempwidth, h = game::textwritten::tempheight;
    const eng::Vec3 world{centre.x - w / 2 + c + 0.5f, centre.y - h / 2 + r + 0.5f, centre.z};
    const eng::Vec3 screen = MainCamera()->WorldToScreenPoint(world);
    return {screen.x + offset.x, screen.y + offset.y};
}

eng::Vec2 ColouringTest::ScreenCentre(const std::string& path) {
    eng::GameObject* go = Find(path);
    auto* graphic = go ? go->GetComponent<eng::Graphic>() : nullptr;
    eng::Vec2 corners[4];
    if (!graphic || !graphic->GetScreenCorners(corners)) {
        ADD_FAILURE() << path << " is not on the screen";
        return {};
    }
    // Corners 0 and 2 are opposite each other, so their midpoint is the centre.
    return (corners[0] + corners[2]) * 0.5f;
}

eng::Color32 ColouringTest::FillPixel(int c, int r) { return Painting()->fillPicture()->GetPixel32(c, r); }

// Labels are stored row by row from the bottom: in a puzzle four wide, cell (1, 2) is label 1 + 2
// * 4 = 9.
eng::Text* ColouringTest::LabelOf(int c, int r) {
    return game::textwritten::Label(c + static_cast<int64_t>(r) * static_cast<int64_t>(game::textwritten::tempwidth));
}

bool ColouringTest::LabelShown(int c, int r) {
    eng::Text* label = LabelOf(c, r);
    return label && label->isActiveAndEnabled();
}

void ColouringTest::Tap(eng::Vec2 point) {
    input.Tap(point);
    Step(2);
}

void ColouringTest::Tap(const std::string& path) { Tap(ScreenCentre(path)); }

// Press, move and release each get a frame of their own, so the game sees the whole distance as
// the movement of a single frame.
void ColouringTest::Drag(eng::Vec2 from, eng::Vec2 to) {
    input.Press(from);
    Step();
    input.MoveTo(to);
    Step();
    input.Release();
    Step();
}

void ColouringTest::SelectNumber(int k) { Tap("Canvas/Palette/" + std::to_string(k)); }

void ColouringTest::PressBack() {
    input.KeyDown(eng::Key::Escape);
    Step();
    // The release gets its own frame, so that a later press counts as a new one.
    input.KeyUp(eng::Key::Escape);
    Step();
}

// An empty key counts every record of the type. A record lacking the key reads as an empty string,
// so asking for an empty value matches it as well.
int ColouringTest::Records(const std::string& type, const std::string& key, const std::string& value) const {
    int n = 0;
    for (const auto& r : trace)
        if (r.value("type", "") == type && (key.empty() || r.value(key, "") == value)) ++n;
    return n;
}

bool ColouringTest::Logged(const std::string& part) const {
    for (const auto& line : logged)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Only builds the path; the file exists once progress has been written.
std::filesystem::path ColouringTest::ProgressFile(int n) const {
    return eng::DataDirs::storage() / game::PaintingScript::ProgressFileName(n);
}

}  // namespace colourtest
