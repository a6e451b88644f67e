// The second washroom played through over the shipped content, headless, by scripts/clean_up.json:
// from washroom selection into "Washroom2CleanUp", the four cloths into the basket that stands in
// view from the start, the two items and five waste pieces, the six instruments of the chain as
// each one arrives, the three tub parts in the second view and the three commode parts in the third,
// and the change to "Washroom2DressUp".
#include "tests/support/stage_e2e.h"

namespace {

using testsupport::Json;

const testsupport::StageExpectations kWashroom2 = {
    "Washroom2CleanUp",
    "Washroom2DressUp",
    {"WebCleaner", "DirtCleaner", "WaterCleaner", "WaterSprayer", "StainRemover", "WallDirtCleaner"},
    {{"ClothController", 4}, {"ItemController", 2}, {"WasteController", 5}, {"WebCleanerController", 1},
     {"DirtCleanerController", 1}, {"WaterCleanerController", 1}, {"WaterSprayerController", 1},
     {"StainRemoverController", 1}, {"WallDirtCleanerController", 1}, {"TubPartController", 3},
     {"ComodePartController", 3}},
    {{"WebCleanerController", 1}, {"DirtCleanerController", 2}, {"WaterCleanerController", 2},
     {"WaterSprayerController", 2}, {"StainRemoverController", 2}, {"WallDirtCleanerController", 2},
     {"TubPartController", 1}, {"ComodePartController", 1}},
    // The sprayer and stain remover steps of this washroom offer no hint.
    {"ItemsAndTrashAndCloth", "CobWebs", "Dirt", "WaterCleaner", "WallDirt"},
};

const testsupport::PlayedStage& Played() {
    static const testsupport::PlayedStage run = testsupport::PlayStage(
        std::filesystem::path(WR_SOURCE_DIR) / "tests/e2e/washroom2/scripts/clean_up.json", kWashroom2.decoration);
    return run;
}

TEST(Washroom2, TheStageIsEnteredFromTheSelectionAndPlaysWithoutAWarning) {
    testsupport::ExpectStageEnteredFromSelectionAndPlayedCleanly(Played(), kWashroom2);
}

TEST(Washroom2, TheInstrumentsComeInOrderAndEveryTaskReportsOnceWithItsCue) {
    testsupport::ExpectToolsReportsAndCues(Played(), kWashroom2);
}

TEST(Washroom2, TheBasketStandsInViewFromTheStartAndGoesOffAfterTheFourthCloth) {
    const auto& run = Played();
    ASSERT_EQ(run.status, 0) << run.Trace();
    // No "Basket" is broadcast in this washroom: the basket is there from the start.
    for (const std::string& tool : run.Args("GameManager.NewTool")) EXPECT_NE(tool, "Basket");
    const auto start = run.Dumps("@Canvas/Scene1/Basket");
    ASSERT_EQ(start.size(), 2u) << run.Trace();
    EXPECT_TRUE(start[0]["active"].get<bool>());
    const auto screen = start[0]["screen"];
    EXPECT_NEAR(screen[0].get<double>(), 720, 2) << "three quarters across the 960 x 540 screen";
    EXPECT_NEAR(screen[1].get<double>(), 90, 2) << "one sixth up";
    // The cloths were put away before the rest, so the opening wait switched the basket off.
    EXPECT_FALSE(start[1]["active"].get<bool>());
    const auto cloths = run.Events("ClothController.DelegateObject");
    ASSERT_EQ(cloths.size(), 4u);
    EXPECT_EQ(run.PlaysInFrameOf("TaskDoneSound", cloths[3]), 1u);
}

TEST(Washroom2, TheTubAndTheCommodeAreMendedInTheirOwnViewsBehindTheFade) {
    const auto& run = Played();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto wallDirt = run.Events("WallDirtCleanerController.DelegateObject");
    const auto tub = run.Events("TubPartController.DelegateObject");
    const auto commode = run.Events("ComodePartController.DelegateObject");
    ASSERT_EQ(wallDirt.size(), 1u);
    ASSERT_EQ(tub.size(), 3u);
    ASSERT_EQ(commode.size(), 3u);
    // The chain ends with a 1 s pause, then the half-second cover and uncover.
    EXPECT_GE(tub[0]["t"].get<double>(), wallDirt[0]["t"].get<double>() + 2.0);
    EXPECT_GE(commode[0]["t"].get<double>(), tub[2]["t"].get<double>() + 1.0);
    const auto decoration = run.Where({{"type", "scene"}, {"name", "Washroom2DressUp"}, {"event", "load_start"}});
    ASSERT_EQ(decoration.size(), 1u);
    EXPECT_NEAR(decoration[0]["t"].get<double>() - commode[2]["t"].get<double>(), 1.5, 0.05);
}

}  // namespace
