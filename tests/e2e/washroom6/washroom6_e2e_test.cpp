// The sixth washroom played through over the shipped content, headless, by scripts/clean_up.json:
// from washroom selection into "Washroom6CleanUp", where the script calls the basket in, the four
// cloths, the three items and four waste pieces, the six instruments of the chain as each one
// arrives, the five mirror pieces in the third view, and the change to "Washroom6DressUp".
#include "tests/support/stage_e2e.h"

namespace {

const testsupport::StageExpectations kWashroom6 = {
    "Washroom6CleanUp",
    "Washroom6DressUp",
    {"Basket", "WebCleaner", "DirtCleaner", "WaterCleaner", "WaterSprayer", "StainRemover", "WallDirtCleaner"},
    {{"ClothController", 4}, {"ItemController", 3}, {"WasteController", 4}, {"WebCleanerController", 1},
     {"DirtCleanerController", 1}, {"WaterCleanerController", 1}, {"WaterSprayerController", 1},
     {"StainRemoverController", 1}, {"WallDirtCleanerController", 1}, {"MirrosController", 5}},
    {{"WebCleanerController", 1}, {"DirtCleanerController", 2}, {"WaterCleanerController", 2},
     {"WaterSprayerController", 2}, {"StainRemoverController", 2}, {"WallDirtCleanerController", 2},
     {"MirrosController", 1}},
    // The sprayer's hint stays set through the stain remover's step; the mirror step offers none.
    {"ItemsAndTrashAndCloth", "CobWebs", "Dirt", "WaterCleaner", "WaterSprayer", "WallDirt"},
};

const testsupport::PlayedStage& Played() {
    static const testsupport::PlayedStage run = testsupport::PlayStage(
        std::filesystem::path(WR_SOURCE_DIR) / "tests/e2e/washroom6/scripts/clean_up.json", kWashroom6.decoration);
    return run;
}

TEST(Washroom6, TheStageIsEnteredFromTheSelectionAndPlaysWithoutAWarning) {
    testsupport::ExpectStageEnteredFromSelectionAndPlayedCleanly(Played(), kWashroom6);
}

TEST(Washroom6, TheInstrumentsComeInOrderAndEveryTaskReportsOnceWithItsCue) {
    testsupport::ExpectToolsReportsAndCues(Played(), kWashroom6);
}

TEST(Washroom6, TheBasketIsCalledInAsTheStageStartsAndTheMirrorIsMendedInTheThirdView) {
    const auto& run = Played();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto tools = run.Events("GameManager.NewTool");
    const auto stage = run.Where({{"type", "scene"}, {"name", "Washroom6CleanUp"}, {"event", "loaded"}});
    ASSERT_FALSE(tools.empty());
    ASSERT_EQ(stage.size(), 1u);
    EXPECT_EQ(tools[0]["arg"], "Basket");
    EXPECT_LE(tools[0]["frame"].get<long long>() - stage[0]["frame"].get<long long>(), 2);
    const auto basket = run.Dumps("@Canvas/Scene2/Basket");
    ASSERT_EQ(basket.size(), 2u) << run.Trace();
    EXPECT_NEAR(basket[0]["screen"][0].get<double>(), 720, 2);
    EXPECT_NEAR(basket[0]["screen"][1].get<double>(), 90, 2);
    EXPECT_FALSE(basket[1]["active"].get<bool>());
    const auto wallDirt = run.Events("WallDirtCleanerController.DelegateObject");
    const auto mirrors = run.Events("MirrosController.DelegateObject");
    ASSERT_EQ(wallDirt.size(), 1u);
    ASSERT_EQ(mirrors.size(), 5u);
    EXPECT_GE(mirrors[0]["t"].get<double>(), wallDirt[0]["t"].get<double>() + 2.0);
    const auto decoration = run.Where({{"type", "scene"}, {"name", "Washroom6DressUp"}, {"event", "load_start"}});
    ASSERT_EQ(decoration.size(), 1u);
    EXPECT_NEAR(decoration[0]["t"].get<double>() - mirrors[4]["t"].get<double>(), 1.5, 0.05);
}

}  // namespace
