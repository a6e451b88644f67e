// The colour-by-number puzzle: labels and palette from the picture, counts, done marks, the
// completion panel, and progress kept across visits, including progress files that cannot be used.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/private_storage.h"
#include "engine/render/camera.h"
#include "engine/render/png_codec.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/colouring/painting_script.h"
#include "game/colouring/test_pan.h"
#include "game/colouring/texture_list_new.h"
#include "game/colouring/textwritten.h"
#include "tests/game/colouring/colouring_test_support.h"

namespace {

using colourtest::ColouringTest;
using colourtest::kInk;
using colourtest::kSky;
using colourtest::kSun;
using colourtest::kSunNear;
using colourtest::kWhite;
using game::textwritten;

// Plays whole puzzles through the palette and checks the marks, counts and panels that follow.
// Cells are (column, row) from the bottom left, and numbers are given in the order in which
// colours first appear from there.
class ColourPuzzle : public ColouringTest {
protected:
    // The mark must exist even while hidden, or Find records a failure. A mark whose parent is
    // hidden counts as not shown.
    static bool DoneMarkShown(int k) {
        eng::GameObject* done = Find("Canvas/Palette/" + std::to_string(k) + "/Done");
        return done && done->activeInHierarchy();
    }
    // Paints every cell of number k with k selected.
    void PaintAll(int k) {
        // Selecting comes first, since a tap with another number selected paints nothing. Cells
        // whose label is gone are already painted and are skipped, and see-through cells have an
        // empty label that matches no number.
        SelectNumber(k);
        for (int r = 0; r < static_cast<int>(textwritten::tempheight); ++r)
            for (int c = 0; c < static_cast<int>(textwritten::tempwidth); ++c)
                if (LabelShown(c, r) && LabelOf(c, r)->text == std::to_string(k)) Tap(CellOnScreen(c, r));
    }
    bool PanelShown() { return Find("Canvas/ImageCompletePanel")->activeSelf(); }
};

TEST_F(ColourPuzzle, TheThreeByTwoExampleGivesItsLabelsPaletteAndOpaqueCount) {
    // Bottom row A B A, top row see-through, C, B.
    WritePuzzle({{".CB", "ABA"}, {{'A', kSun}, {'B', kSky}, {'C', kInk}}});
    OpenPuzzle();
    ASSERT_EQ(textwritten::TextsObj->size(), 6u);
    // Read from the bottom left: A B A give 0 1 0, then the see-through cell has an empty label, C
    // is the new number 2 and B is 1 again. Six labels therefore exist for five opaque cells.
    const std::vector<std::string> expected{"0", "1", "0", "", "2", "1"};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(textwritten::Label(static_cast<int64_t>(i))->text, expected[i]) << i;
    EXPECT_EQ(textwritten::TotalColorsPixels, 5);
    EXPECT_EQ(textwritten::correctColors, 0);
    EXPECT_EQ(textwritten::tempwidth, 3);
    EXPECT_EQ(textwritten::tempheight, 2);
    // Each channel is divided by 255 and rounded to tenths: the 77 in kInk is 0.302 and becomes
    // 0.3.
    const std::vector<eng::Vec3> palette{{1.0f, 0.8f, 0.2f}, {0.6f, 0.8f, 1.0f}, {0.2f, 0.2f, 0.3f}};
    ASSERT_EQ(Puzzle()->rgb.size(), palette.size());
    for (size_t k = 0; k < palette.size(); ++k) {
        EXPECT_FLOAT_EQ(Puzzle()->rgb[k].x, palette[k].x) << k;
        EXPECT_FLOAT_EQ(Puzzle()->rgb[k].y, palette[k].y) << k;
        EXPECT_FLOAT_EQ(Puzzle()->rgb[k].z, palette[k].z) << k;
        eng::GameObject* button = Find("Canvas/Palette/" + std::to_string(k));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->tag, "ColorButton");
        EXPECT_FLOAT_EQ(button->GetComponent<eng::Image>()->color.r, palette[k].x);
        EXPECT_FALSE(DoneMarkShown(static_cast<int>(k)));
    }
    // Light palette colours get black numbers, dark ones white.
    EXPECT_EQ(Find("Canvas/Palette/0/Number")->GetComponent<eng::Text>()->color.r, 0);
    EXPECT_EQ(Find("Canvas/Palette/2/Number")->GetComponent<eng::Text>()->color.r, 1);
    // Number 0 is selected at the start.
    EXPECT_EQ(textwritten::FinalTxtIndex, 0);
    // An odd width moves the board by half a cell; an even height does not.
    const eng::Vec3 board = Find("ImageBoard")->transform().position();
    EXPECT_FLOAT_EQ(board.x, 0.5f);
    EXPECT_FLOAT_EQ(board.y, 0.0f);
    EXPECT_FALSE(Find("Canvas/LoadingPanel")->transform().localScale().x > 0.01f) << "the loading panel has gone";
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(ColourPuzzle, ColoursOnTheSameTenthsShareANumberAndPaintTheRoundedColour) {
    // 250, 208 and 45 divided by 255 are 0.98, 0.82 and 0.18, which round to the 1.0, 0.8 and 0.2
    // of kSun.
    WritePuzzle({{"AN"}, {{'A', kSun}, {'N', kSunNear}}});
    OpenPuzzle();
    EXPECT_EQ(Puzzle()->rgb.size(), 1u);
    EXPECT_EQ(LabelOf(1, 0)->text, "0");
    Tap(CellOnScreen(1, 0));
    EXPECT_EQ(FillPixel(1, 0), kSun) << "the palette's colour, not the drawn one";
}

TEST_F(ColourPuzzle, WhiteCellsOfAFreshPuzzleCountAsPaintedAndTheirNumberIsDone) {
    // An unpainted fill cell is white, so the two white cells already look right and must not wait
    // for a tap.
    WritePuzzle({{"WA", "AW"}, {{'W', kWhite}, {'A', kSun}}});
    OpenPuzzle();
    // Sun comes first in the bottom row, so white is number 1.
    EXPECT_EQ(textwritten::correctColors, 2);
    EXPECT_TRUE(DoneMarkShown(1));
    EXPECT_FALSE(DoneMarkShown(0));
    // Cell (0, 1) is white and needs no number any more, while (1, 1) is sun and still does.
    EXPECT_FALSE(LabelShown(0, 1));
    EXPECT_TRUE(LabelShown(1, 1));
}

TEST_F(ColourPuzzle, SelectingANumberTurnsExactlyItsLabelsRedAndShrinksItsButton) {
    OpenPuzzle();
    auto redCells = [] {
        int red = 0;
        // Adds one for each label that is exactly opaque red.
        for (auto& label : textwritten::TextsObj.get()) red += label->color == eng::Color{1, 0, 0, 1};
        return red;
    };
    // The default puzzle has eight cells of sky (number 0) and six of sun (number 1).
    SelectNumber(1);
    EXPECT_EQ(redCells(), 6);
    EXPECT_EQ(textwritten::FinalTxtIndex, 1);
    EXPECT_FLOAT_EQ(Find("Canvas/Palette/1")->transform().localScale().x, 0.75f);
    SelectNumber(0);
    // Eight and not fourteen: choosing number 0 must also take the red off the six labels of
    // number 1.
    EXPECT_EQ(redCells(), 8);
    // The count alone could be right with the wrong cells, so each label's red is compared with
    // its own number.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(LabelOf(c, r)->color.r == 1, LabelOf(c, r)->text == "0") << c << ", " << r;
    EXPECT_FLOAT_EQ(Find("Canvas/Palette/1")->transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(Find("Canvas/Palette/0")->transform().localScale().x, 0.75f);
}

TEST_F(ColourPuzzle, PaintingCountsEachCellOnceMarksFinishedNumbersAndOpensTheCompletionPanelOnce) {
    OpenPuzzle();
    int panels = 0;
    PaintAll(0);
    EXPECT_TRUE(DoneMarkShown(0));
    EXPECT_FALSE(DoneMarkShown(1));
    EXPECT_FALSE(PanelShown());
    // Within the same run a finished number keeps its entry with 0 left; after reopening the entry
    // is missing.
    EXPECT_EQ(textwritten::textTable->at("0"), 0);
    SelectNumber(1);
    // Taps all sixteen cells with number 1 selected, so painted sky cells and gaps are tapped as
    // well and must not count again.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            Tap(CellOnScreen(c, r));
            if (PanelShown()) {
                ++panels;
                // Closed at once, so that it does not stay open for the next taps and a second
                // opening would be counted. The last sun cell is (3, 3), the loop's final tap.
                Find("Canvas/ImageCompletePanel")->SetActive(false);
            }
        }
    EXPECT_EQ(panels, 1);
    // Sixteen cells less the two gaps, or eight sky and six sun.
    EXPECT_EQ(textwritten::correctColors, 14);
    EXPECT_EQ(textwritten::TotalColorsPixels, 14);
    EXPECT_TRUE(DoneMarkShown(1));
    // The camera shows the whole picture behind the panel, without the grid.
    EXPECT_EQ(MainCamera()->transform().position(), (eng::Vec3{0, 0, -100}));
    EXPECT_FLOAT_EQ(MainCamera()->orthographicSize, 60);
    EXPECT_FALSE(Find("Grid")->activeSelf());
    EXPECT_EQ(Records("sound", "source", "TaskDoneSound"), 1);
}

TEST_F(ColourPuzzle, ReopeningASavedPuzzleRestoresPaintedCellsCountsAndDoneMarks) {
    OpenPuzzle();
    PaintAll(0);
    SelectNumber(1);
    // One sun cell of six, so that number 1 is saved half done.
    Tap(CellOnScreen(0, 3));
    PressBack();
    // Gives the way out two seconds to write the file and leave before the run is ended.
    Step(120);
    ASSERT_TRUE(std::filesystem::exists(ProgressFile()));

    Restart();
    OpenPuzzle();
    // Eight sky cells and the one sun cell, which leaves five for number 1.
    EXPECT_EQ(textwritten::correctColors, 9);
    EXPECT_EQ(textwritten::textTable->count("0"), 0u) << "number 0 is finished";
    EXPECT_EQ(textwritten::textTable->at("1"), 5);
    EXPECT_TRUE(DoneMarkShown(0));
    EXPECT_FALSE(DoneMarkShown(1));
    EXPECT_FALSE(LabelShown(0, 3));
    EXPECT_TRUE(LabelShown(3, 3));
    EXPECT_EQ(FillPixel(0, 3), kSun);
    EXPECT_EQ(FillPixel(0, 0), kSky);
}

TEST_F(ColourPuzzle, AFinishedPuzzleDoesNotOpenTheCompletionPanelWhenReopened) {
    WritePuzzle({{"AB"}, {{'A', kSun}, {'B', kSky}}});
    OpenPuzzle();
    PaintAll(0);
    PaintAll(1);
    EXPECT_TRUE(PanelShown());
    // The panel is closed by its own button before leaving, so the first run ends as a player
    // would end it.
    Tap("Canvas/ImageCompletePanel/Close");
    EXPECT_FALSE(PanelShown());
    PressBack();
    Step(120);

    Restart();
    OpenPuzzle();
    // All cells count as painted as soon as the puzzle is rebuilt, yet reaching the total this way
    // must not open the panel.
    EXPECT_EQ(textwritten::correctColors, textwritten::TotalColorsPixels);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(DoneMarkShown(0));
    EXPECT_TRUE(DoneMarkShown(1));
}

TEST_F(ColourPuzzle, AProgressFileThatCannotBeUsedIsKeptAsideAndThePuzzleStartsAfresh) {
    // A valid picture of 3 x 2, which cannot belong to the 4 x 4 puzzle.
    const auto wrongSize = eng::EncodePng(*colourtest::Draw({{"AAA", "AAA"}, {{'A', kSky}}}));
    const std::vector<uint8_t> notAPicture{'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'};
    const auto good = eng::EncodePng(*colourtest::Draw({{"AAAA", "AAAA", "AAAA", "AAAA"}, {{'A', kSky}}}));
    // The first half of a valid file: it starts like a picture, so the damage shows only while it
    // is being decoded.
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {Case{"another size", wrongSize}, Case{"not a picture", notAPicture}, Case{"cut short", truncated}}) {
        SCOPED_TRACE(c.name);
        Restart();
        // Written between the restart and the opening, because the stored picture is read when the
        // puzzle is built.
        ASSERT_TRUE(eng::PrivateStorage::Write(game::PaintingScript::ProgressFileName(0), c.bytes));
        // Drops lines from earlier cases, so the check for the message below sees this case only.
        logged.clear();
        OpenPuzzle();
        EXPECT_EQ(textwritten::correctColors, 0);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) EXPECT_EQ(FillPixel(col, r), kWhite);
        EXPECT_FALSE(std::filesystem::exists(ProgressFile()));
        auto aside = ProgressFile();
        // += adds to the file name itself, where / would start a new path element.
        aside += ".damaged-1";
        EXPECT_TRUE(std::filesystem::exists(aside)) << "kept aside, never overwritten";
        // Frees the name, so that the next case can expect the same number again.
        std::filesystem::remove(aside);
        EXPECT_TRUE(Logged("0grey.png is damaged"));
        // The fresh puzzle is whole: it can be finished.
        PaintAll(0);
        PaintAll(1);
        EXPECT_EQ(textwritten::correctColors, 14);
    }
}

TEST_F(ColourPuzzle, SeeThroughCellsOfAStoredPictureStartUnpaintedSoThePuzzleCanStillBeFinished) {
    // The bottom row painted sky as the picture's, but for a see-through cell over an opaque one.
    auto stored = colourtest::Draw({{"WWWW", "W..W", "WWWW", ".SSS"}, {{'W', kWhite}, {'S', kSky}}});
    ASSERT_TRUE(eng::PrivateStorage::Write(game::PaintingScript::ProgressFileName(0), eng::EncodePng(*stored)));
    OpenPuzzle();
    // Only the three opaque sky cells of the bottom row count. The gaps at (1, 2) and (2, 2) are
    // see-through in the puzzle too and need no paint.
    EXPECT_EQ(textwritten::correctColors, 3);
    // The see-through stored pixel becomes white, like any unpainted cell, and its label stays so
    // that it can be tapped.
    EXPECT_EQ(FillPixel(0, 0), kWhite);
    EXPECT_TRUE(LabelShown(0, 0));
    EXPECT_TRUE(Logged("see-through"));
    PaintAll(0);
    PaintAll(1);
    // Had the see-through cell been taken as painted, its label would be gone and the total could
    // not be reached.
    EXPECT_EQ(textwritten::correctColors, textwritten::TotalColorsPixels);
}

}  // namespace
