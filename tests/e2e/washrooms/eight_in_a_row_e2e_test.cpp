// All eight washrooms played in one run, headless: washroom 1 from washroom selection, then each
// decoration scene's "Next" button into the next washroom, up to washroom 8, whose "Next" leads back
// to washroom selection. The run is the demo's part "Washrooms 1 to 8" (tests/e2e/demo.json), put
// together from the washrooms' own scripts (tests/e2e/washroomN/scripts/clean_up.json): each after
// the first drops its way in from the selection and comes in through the "Next" of the one before,
// so every step still waits on what the trace shows. The trace is checked stage by stage: every scene load in order, the
// instruments broadcast, and every completion event.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/app/demo.h"
#include "tests/support/stage_e2e.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Json;

const fs::path kE2e = fs::path(WR_SOURCE_DIR) / "tests/e2e";

struct Stage {
    std::vector<std::string> tools;
    std::map<std::string, size_t> reports;
};

const std::vector<std::string> kChain = {"WebCleaner",   "DirtCleaner",  "WaterCleaner",
                                         "WaterSprayer", "StainRemover", "WallDirtCleaner"};
const std::map<std::string, size_t> kChainDone = {
    {"WebCleanerController", 1},   {"DirtCleanerController", 1},  {"WaterCleanerController", 1},
    {"WaterSprayerController", 1}, {"StainRemoverController", 1}, {"WallDirtCleanerController", 1}};
std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::map<std::string, size_t> With(std::map<std::string, size_t> a, const std::map<std::string, size_t>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

const std::vector<Stage> kStages = {
    {{"WebCleaner", "DirtCleaner", "WaterCleaner", "WallDirtCleaner"},
     {{"ItemController", 2}, {"WasteController", 4}, {"WebCleanerController", 1}, {"DirtCleanerController", 1},
      {"WaterCleanerController", 1}, {"WallDirtCleanerController", 1}, {"MirrosController", 5}}},
    {kChain, With(kChainDone, {{"ItemController", 2}, {"WasteController", 5}, {"ClothController", 4},
                               {"TubPartController", 3}, {"ComodePartController", 3}})},
    {Then(kChain, {"InsectKiller", "ToiletCleaner", "ToiletBrushCleaner", "FlushOut", "Plaster", "Roller"}),
     With(kChainDone, {{"ItemController", 3}, {"WasteController", 8}, {"InsectKillerController", 1},
                       {"ToiletCleaner", 1}, {"ToiletBrushCleaner", 1}, {"ChainController", 1},
                       {"BrickController", 6}, {"PlasterController", 1}, {"PaintRollerController", 1}})},
    {Then({"SuctionPipe", "Basket"}, kChain),
     With(kChainDone, {{"FloatingItemController", 3}, {"FloatingWasteController", 4}, {"SuctionController", 1},
                       {"ClothController", 4}})},
    {Then(Then({"Basket"}, kChain), {"Plaster"}),
     With(kChainDone, {{"ItemController", 3}, {"WasteController", 4}, {"ClothController", 4},
                       {"PlasterController", 1}, {"BrickController", 8}})},
    {Then({"Basket"}, kChain),
     With(kChainDone, {{"ItemController", 3}, {"WasteController", 4}, {"ClothController", 4}, {"MirrosController", 5}})},
    {Then({"Basket"}, kChain), With(kChainDone, {{"WasteController", 4}, {"ClothController", 4}, {"MirrosController", 6}})},
    {Then({"Basket"}, kChain), With(kChainDone, {{"WasteController", 4}, {"ClothController", 4}, {"MirrosController", 6}})},
};

std::string Name(int n, const char* kind) { return "Washroom" + std::to_string(n) + kind; }

// The demo's part that plays the eight washrooms, as the demo plays it.
Json EightInARow() {
    eng::DemoPlan plan;
    std::string error;
    EXPECT_TRUE(eng::LoadDemoPlan(kE2e / "demo.json", plan, error)) << error;
    for (const eng::DemoPart& part : plan.parts)
        if (part.name == "Washrooms 1 to 8") {
            EXPECT_EQ(part.scene, "WashroomSelection");
            Json steps = eng::DemoPartScript(part, error);
            EXPECT_FALSE(steps.is_null()) << error;
            return steps;
        }
    ADD_FAILURE() << "the demo has no part \"Washrooms 1 to 8\"";
    return Json::array();
}

TEST(EightWashrooms, PlayOneAfterAnotherThroughTheirNextButtonsAndEndAtTheSelection) {
    testsupport::TempDir dir("wr-e2e-eight");
    const fs::path script = dir / "eight.json";
    std::ofstream(script) << EightInARow().dump(2);
    const testsupport::PlayedStage run = testsupport::PlayStage(script, "");
    ASSERT_EQ(run.status, 0) << run.Trace();
    // No error on the way (the selection's own start after the last Next is not part of the run).
    const auto back = run.Where({{"type", "scene"}, {"name", "WashroomSelection"}, {"via", "changer"}});
    ASSERT_FALSE(back.empty());
    for (const Json& r : run.Where({{"type", "log"}, {"level", "error"}}))
        if (r["frame"] < back[0]["frame"]) ADD_FAILURE() << r.dump();

    // Every scene change in order, each through the scene changer: stage, decoration scene, and so on.
    std::vector<std::string> loads, expectedLoads;
    for (const Json& r : run.Where({{"type", "scene"}, {"event", "load_start"}, {"via", "changer"}}))
        loads.push_back(r["name"]);
    for (int n = 1; n <= 8; ++n) {
        expectedLoads.push_back(Name(n, "CleanUp"));
        expectedLoads.push_back(Name(n, "DressUp"));
    }
    expectedLoads.push_back("WashroomSelection");
    EXPECT_EQ(loads, expectedLoads);

    // Stage by stage, between its load and its decoration scene's: the broadcasts in order and every
    // completion event as often as the stage holds pieces.
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(Name(n, "CleanUp"));
        const auto in = run.Where({{"type", "scene"}, {"name", Name(n, "CleanUp")}, {"event", "loaded"}});
        const auto out = run.Where({{"type", "scene"}, {"name", Name(n, "DressUp")}, {"event", "load_start"}});
        ASSERT_EQ(in.size(), 1u);
        ASSERT_EQ(out.size(), 1u);
        auto within = [&](const Json& r) { return r["frame"] >= in[0]["frame"] && r["frame"] <= out[0]["frame"]; };
        std::vector<std::string> tools;
        for (const Json& r : run.Events("GameManager.NewTool"))
            if (within(r)) tools.push_back(r["arg"]);
        EXPECT_EQ(tools, kStages[n - 1].tools);
        std::map<std::string, size_t> reports;
        const std::string suffix = ".DelegateObject";
        for (const Json& r : run.Of("event")) {
            const std::string name = r["name"];
            if (within(r) && name.ends_with(suffix)) ++reports[name.substr(0, name.size() - suffix.size())];
        }
        EXPECT_EQ(reports, kStages[n - 1].reports);
        EXPECT_EQ(run.Sounds("Stage" + std::to_string(n) + "Sound", "play").size(), 1u);
    }
}

}  // namespace
