// Painting the fill picture by tap and brush, panning and zooming the camera, the menu, and saving
// the work on the way out.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform/preferences.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/colouring/painting_script.h"
#include "game/colouring/test_pan.h"
#include "game/colouring/texture_list_new.h"
#include "game/colouring/textwritten.h"
#include "game/decoration/decoration_controller.h"
#include "tests/game/colouring/colouring_test_support.h"

namespace {

using colourtest::ColouringTest;
using colourtest::kSky;
using colourtest::kSun;
using colourtest::kWhite;
using game::textwritten;

// Reads the puzzle's static counters and the scene's objects, so its helpers are of use only after
// OpenPuzzle.
class PaintInput : public ColouringTest {
protected:
    // The default puzzle, bottom row first: BBBB / BAAB / A..A / ABBA, with B (sky) number 0 and
    // A (sun) number 1.
    struct Counts {
        // Opaque cells that already show their colour.
        int painted;
        // Cells of number 0 still to be painted.
        int left0;
        bool operator==(const Counts&) const = default;
    };
    // Needs an entry for number 0: at() throws if there is none, as in a reopened puzzle whose
    // number 0 was finished.
    static Counts Now() { return {textwritten::correctColors, textwritten::textTable->at("0")}; }
    // Looks at the canvas component and not at the label objects, because the labels stay active
    // while their canvas is switched off.
    static bool DetailShown() {
        return Find("Grid")->activeSelf() && Find("LabelCanvas")->GetComponent<eng::Canvas>()->enabled();
    }
};

TEST_F(PaintInput, ATapPaintsOnlyWhenTheFingerMovedLessThanTwentyPixels) {
    struct Case {
        float moved;
        bool paints;
    };
    for (const Case& c : {Case{0, true}, Case{19, true}, Case{20, false}, Case{35, false}}) {
        SCOPED_TRACE(c.moved);
        // Each case starts a new run, so the cell is unpainted again and the count starts from 0.
        Restart();
        OpenPuzzle();
        // Cell (1, 0) is sky, number 0, which is selected from the start, so the distance alone
        // decides the outcome. The limit is strict: 19 pixels still paint, 20 do not.
        Drag(CellOnScreen(1, 0), CellOnScreen(1, 0, {0, c.moved}));
        EXPECT_EQ(FillPixel(1, 0) == kSky, c.paints);
        EXPECT_EQ(textwritten::correctColors, c.paints ? 1 : 0);
    }
}

TEST_F(PaintInput, AWrongNumberASeeThroughCellOrAPaintedCellChangesNothing) {
    OpenPuzzle();
    // Painting one cell first provides the "painted" case and makes the counts differ from those
    // of an untouched puzzle.
    Tap(CellOnScreen(0, 0));
    ASSERT_EQ(FillPixel(0, 0), kSky);
    const Counts before = Now();
    const int events = Records("event", "name", "EventManager.CorrectColor");
    struct Case {
        const char* name;
        int c, r;
    };
    // Number 0 is selected throughout. Cell (1, 1) is sun, number 1; (1, 2) is one of the two gaps
    // in the third row from the bottom; (-2, 0) lies left of the picture.
    for (const Case& c : {Case{"another number", 1, 1}, Case{"see-through", 1, 2}, Case{"painted", 0, 0},
                          Case{"beside the picture", -2, 0}}) {
        SCOPED_TRACE(c.name);
        // There is no pixel at a negative column, so for that case only the counts are compared.
        const eng::Color32 pixel = c.c >= 0 ? FillPixel(c.c, c.r) : kWhite;
        Tap(CellOnScreen(c.c, c.r));
        if (c.c >= 0) EXPECT_EQ(FillPixel(c.c, c.r), pixel);
        EXPECT_EQ(Now(), before);
    }
    EXPECT_EQ(Records("event", "name", "EventManager.CorrectColor"), events);
}

TEST_F(PaintInput, APaintStepChangesOnlyThePaintedPixel) {
    OpenPuzzle();
    // Building the puzzle has touched the picture too; taking the region here empties it, so what
    // is read below comes from the tap alone.
    Painting()->fillPicture()->TakeDirtyRegion();
    Tap(CellOnScreen(2, 0));
    // One pixel wide and high at (2, 0). A larger rectangle would mean the step had touched more
    // than the painted cell.
    EXPECT_EQ(Painting()->fillPicture()->DirtyRegion(), (eng::PixelRect{2, 0, 1, 1}));
}

TEST_F(PaintInput, HoldingStillForFifteenFramesTurnsTheBrushOnUntilTheFingerLifts) {
    OpenPuzzle();
    game::PaintingScript* p = Painting();
    input.Press(CellOnScreen(0, 0));
    Step(14);  // the press frame and 13 more, all still
    EXPECT_EQ(p->longPressFrames(), 14);
    EXPECT_FALSE(p->BrushEnable);
    // The fifteenth still frame switches the brush on.
    Step();
    EXPECT_TRUE(p->BrushEnable);
    EXPECT_TRUE(Find("Canvas/BrushMode")->activeSelf());
    EXPECT_FALSE(Pan()->enabled()) << "no panning while the brush is on";
    // The stroke paints the sky cells it passes over, each once, and skips the sun cells.
    const eng::Vec3 camera = MainCamera()->transform().position();
    // Row 1 is B A A B, so with number 0 selected only columns 0 and 3 take paint. The camera
    // position saved above shows that the same movement does not pan.
    for (int c = 0; c < 4; ++c) {
        input.MoveTo(CellOnScreen(c, 1));
        Step();
    }
    EXPECT_EQ(MainCamera()->transform().position(), camera);
    EXPECT_EQ(FillPixel(0, 1), kSky);
    EXPECT_EQ(FillPixel(3, 1), kSky);
    EXPECT_EQ(FillPixel(1, 1), kWhite);
    // Cell (0, 0) under the resting finger, then (0, 1) and (3, 1).
    EXPECT_EQ(textwritten::correctColors, 3);
    input.Release();
    Step();
    EXPECT_FALSE(p->BrushEnable);
    EXPECT_FALSE(Find("Canvas/BrushMode")->activeSelf());
    EXPECT_TRUE(Pan()->enabled());
    EXPECT_EQ(p->longPressFrames(), 0);
}

TEST_F(PaintInput, InToggleModeTheBrushButtonTurnsTheBrushOnAndOff) {
    // The preference has to be stored before the scene opens, since the scene picks its brush
    // control from it while starting.
    eng::Preferences::SetInt("BrushControl", 0);
    OpenPuzzle();
    game::PaintingScript* p = Painting();
    EXPECT_FALSE(p->LongPress_BrushButton);
    ASSERT_TRUE(Find("Canvas/Brush")->activeSelf());
    Tap("Canvas/Brush");
    EXPECT_TRUE(p->BrushEnable);
    input.Press(CellOnScreen(0, 0));
    Step();
    // The pointer jumps three cells in one frame, so only the two ends of the stroke are checked.
    input.MoveTo(CellOnScreen(3, 0));
    Step();
    input.Release();
    Step();
    EXPECT_EQ(FillPixel(0, 0), kSky);
    EXPECT_EQ(FillPixel(3, 0), kSky);
    EXPECT_TRUE(p->BrushEnable) << "the brush stays on between strokes";
    Tap("Canvas/Brush");
    EXPECT_FALSE(p->BrushEnable);
    EXPECT_TRUE(Pan()->enabled());
}

TEST_F(PaintInput, TheSettingsPanelGreetsTheFirstVisitAndItsTogglesChooseTheBrushControl) {
    OpenPuzzle(true);
    // With the 100 frames of OpenPuzzle this makes 130, about 2.17 s, which is past the end of the
    // growth.
    Step(30);  // the panel grows over 2 s
    EXPECT_TRUE(Find("Canvas/SettingPanel")->activeSelf());
    EXPECT_FLOAT_EQ(Find("Canvas/SettingPanel")->transform().localScale().x, 1.0f);
    // The visit is already recorded while the panel is still open, before any choice is made.
    EXPECT_EQ(eng::Preferences::GetInt("InitialControlDemo"), 1);
    Tap("Canvas/SettingPanel/BrushButton");
    EXPECT_FALSE(Find("Canvas/SettingPanel")->activeSelf());
    EXPECT_EQ(eng::Preferences::GetInt("BrushControl", 1), 0);
    EXPECT_FALSE(Painting()->LongPress_BrushButton);
    EXPECT_TRUE(Find("Canvas/Brush")->activeSelf());

    // The second run shows that the choice was stored: the brush button and the toggle must come
    // back from the preferences alone.
    Restart();
    OpenPuzzle(false);
    EXPECT_FALSE(Find("Canvas/SettingPanel")->activeSelf()) << "only the first visit";
    EXPECT_TRUE(Find("Canvas/Brush")->activeSelf());
    EXPECT_TRUE(Find("Canvas/SettingPanel/BrushButton")->GetComponent<eng::Toggle>()->isOn);
}

TEST_F(PaintInput, ADragPansPastTenPixelsAndTheCameraStaysOverThePicture) {
    OpenPuzzle();
    eng::Transform& camera = MainCamera()->transform();
    const eng::Vec2 middle{960, 540};
    // Exactly 10 pixels is still no pan; the movement has to be greater.
    Drag(middle, middle + eng::Vec2{10, 0});
    EXPECT_FLOAT_EQ(camera.position().x, 0);
    // The picture follows the finger, so dragging left moves the camera right. On a screen 1920
    // wide, 96 pixels are a twentieth.
    Drag(middle, middle + eng::Vec2{-96, 0});
    EXPECT_NEAR(camera.position().x, 1.0f, 1e-4f) << "a twentieth of the screen is one unit";
    // Each of these drags would move the camera by more than nine units sideways. It stops at 2,
    // the edge of a picture four cells wide around the origin, and its depth does not change.
    for (int i = 0; i < 6; ++i) Drag(middle, middle + eng::Vec2{-900, -500});
    EXPECT_FLOAT_EQ(camera.position().x, 2);
    EXPECT_FLOAT_EQ(camera.position().y, 2);
    EXPECT_FLOAT_EQ(camera.position().z, -100);
}

TEST_F(PaintInput, WheelAndPinchZoomWithinTheirBoundsAndShowTheDetailBelowTwenty) {
    OpenPuzzle();
    eng::Camera* cam = MainCamera();
    input.Wheel({0, 4});
    Step();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 10) << "the wheel forward zooms in";
    // Far more than the range allows, here and in the opposite direction below, so the size ends
    // exactly on its bounds of 2 and 85.
    input.Wheel({0, 100});
    Step();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 2);
    input.Wheel({0, -1000});
    Step();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 85);
    EXPECT_FALSE(DetailShown());
    // Two fingers 100 pixels closer zoom out by 10, and spreading them zooms in again.
    cam->orthographicSize = 30;
    eng::Input::SetMouseCountsAsTouch(false);
    input.TouchDown(1, {800, 540});
    input.TouchDown(2, {1100, 540});
    // This frame sets the starting distance of 300 pixels. The next one is 200, which takes the
    // size from 30 to 40.
    Step();
    input.TouchMove(1, {850, 540});
    input.TouchMove(2, {1050, 540});
    Step();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 40);
    // The fingers go from 200 to 1500 pixels apart. That would take 130 off the size of 40, so it
    // stops at the lower bound.
    input.TouchMove(1, {200, 540});
    input.TouchMove(2, {1700, 540});
    Step();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 2);
    // Both fingers are lifted before the sizes below are set by hand, so no pinch can change them.
    input.TouchUp(1);
    input.TouchUp(2);
    Step();
    struct Case {
        float size;
        bool shown;
    };
    // The limit is strict: 19.9 shows the grid and numbers, 20 hides them.
    for (const Case& c : {Case{19.9f, true}, Case{20, false}, Case{2, true}, Case{60, false}}) {
        cam->orthographicSize = c.size;
        Step();
        EXPECT_EQ(DetailShown(), c.shown) << c.size;
        EXPECT_TRUE(LabelShown(0, 0)) << "hidden numbers can still be painted";
    }
}

TEST_F(PaintInput, ARealTouchPaintsThroughTheTouchPath) {
    OpenPuzzle();
    // The mouse no longer counts as a touch, so the paint can only come from the finger below.
    eng::Input::SetMouseCountsAsTouch(false);
    input.TouchDown(3, CellOnScreen(2, 0));
    Step();
    input.TouchUp(3);
    Step();
    EXPECT_EQ(FillPixel(2, 0), kSky);
}

TEST_F(PaintInput, TwoQuickBackPressesWriteTheProgressOnceAndReturnOnce) {
    // Set before the puzzle opens, because this is where leaving it must lead.
    game::TextureListNew::LastSelectedSceneName = std::string("WashroomSelection");
    OpenPuzzle();
    Tap(CellOnScreen(0, 0));
    input.KeyDown(eng::Key::Escape);
    Step();
    // The release and the second press go into the same frame, the closest two presses can be.
    input.KeyUp(eng::Key::Escape);
    input.KeyDown(eng::Key::Escape);
    Step();
    input.KeyUp(eng::Key::Escape);
    // A third request to leave, this time through the button, which must not add another write or
    // scene load either.
    Tap("Canvas/Back");
    Step(200);
    EXPECT_EQ(Records("file", "action", "write"), 1);
    EXPECT_EQ(Records("scene", "event", "load_start") - 2, 1) << "the start, Pixelart, then the way back";
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
    EXPECT_TRUE(game::DecorationController::BackFromPixelArt);
    EXPECT_TRUE(std::filesystem::exists(ProgressFile()));
}

TEST_F(PaintInput, WithoutAColourPictureLeavingWritesNothingAndStillLeaves) {
    // Only puzzle 0 was written to the scratch content, so number 99 finds no picture.
    game::TextureListNew::selectedimage = 99;
    OpenPuzzle();
    EXPECT_TRUE(textwritten::TextsObj->empty());
    EXPECT_TRUE(Logged("no picture PixelArt/99"));
    // Taps the middle of the screen, where the picture would be, to show that input without a
    // puzzle does no harm.
    Tap(eng::Vec2{960, 540});
    PressBack();
    Step(200);
    EXPECT_EQ(Records("file", "action", "write"), 0);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection") << "a run started here goes home";
}

TEST_F(PaintInput, TheMenuOpensAndClosesInTenStepsToExactlyOneAndZero) {
    OpenPuzzle();
    eng::Transform& menu = Find("Canvas/Menu/Panel")->transform();
    Tap("Canvas/Menu");
    int steps = 0;
    // The limit of 50 ends the loop if the menu never reaches its full height.
    while (menu.localScale().y < 1 && steps < 50) {
        Step();
        ++steps;
    }
    // Compared exactly, not roughly: the last step has to land on 1, and on 0 when closing.
    EXPECT_EQ(menu.localScale().y, 1.0f);
    // Tap has already run two frames, so ten steps may be seen here as only eight.
    EXPECT_GE(steps, 8);
    EXPECT_LE(steps, 11);
    EXPECT_EQ(Painting()->ArrowIcon->sprite->assetPath, "art/pixelart/arrow_up");
    Tap("Canvas/Menu");
    Step(15);
    EXPECT_EQ(menu.localScale().y, 0.0f);
    EXPECT_EQ(menu.localScale().x, 1.0f);
    EXPECT_EQ(Painting()->ArrowIcon->sprite->assetPath, "art/pixelart/arrow_down");
}

TEST_F(PaintInput, DayAndNightTintTheBackground) {
    OpenPuzzle();
    Tap("Canvas/Menu");
    // The menu must be open before its button is tapped, since Tap aims at where the button shows
    // on the screen.
    Step(12);
    auto* background = Find("Background")->GetComponent<eng::SpriteRenderer>();
    Tap("Canvas/Menu/Panel/DayNight");
    EXPECT_FALSE(Painting()->dayTime());
    EXPECT_EQ(background->color, game::PaintingScript::kNightTint);
    Tap("Canvas/Menu/Panel/DayNight");
    EXPECT_TRUE(Painting()->dayTime());
    EXPECT_EQ(background->color, eng::Color::White());
}

}  // namespace
