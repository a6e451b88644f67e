// The later washrooms played through over the shipped content, headless, each by its script in
// tests/e2e/washroomN/scripts/clean_up.json: from washroom selection into the stage, every task of
// its script in turn, and the change to its decoration scene (tests/support/stage_e2e.h plays it and
// asks the questions every stage shares). One run per washroom; the trace is checked against the
// washroom's row below: the instruments broadcast in order, each one at the
// moment the task before it ends (or after the pause and the fades between views), every
// completion event as many times as the content holds pieces, the task cue with every finished
// task, and the decoration scene loaded through the scene changer, after a cover or, in washroom
// 5, in the frame of the last tile. Washrooms 7 and 8 have no items; their particle object goes
// with the cleaning view.
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/stage_e2e.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Json;

const fs::path kE2e = fs::path(WR_SOURCE_DIR) / "tests/e2e";
constexpr float kFrame = 1.0f / 60;
// A cover or an uncover takes half a second; the wait that follows a task passes at the end of a
// frame, so what comes after is a frame or two later.
constexpr float kFade = 0.5f;
constexpr float kSlack = 4 * kFrame;
// The scene changer fades its own cover in over a second before the next scene starts to load.
constexpr float kChangerCover = 1.0f;

// An instrument's name and what it waits for: the last completion of any of `after` (the task
// before it), then `delay` seconds (the chain's pause and the fades to another view). No `after`:
// broadcast as the stage starts.
struct Broadcast {
    std::string tool;
    std::vector<std::string> after;
    float delay = 0;
};

struct Washroom {
    int number;
    std::vector<Broadcast> tools;
    // Completion events by class, with the number of pieces or instruments of each.
    std::map<std::string, size_t> completions;
    // The stage asks for its decoration scene this long after the last completion of `lastTask`
    // (0: in that frame).
    std::string lastTask;
    float decorationDelay;
    // The hints the script offers; empty: the opening task's and the wipe cleaners' (kHints).
    std::vector<std::string> hints = {};
};

void PrintTo(const Washroom& w, std::ostream* os) { *os << "washroom " << w.number; }

const std::vector<std::string> kSorting = {"ItemController", "WasteController"};
const std::vector<std::string> kFloating = {"FloatingItemController", "FloatingWasteController"};
// The six handed instruments of the cleaning chain, each called when the one before has finished.
std::vector<Broadcast> Chain(std::vector<std::string> before) {
    return {{"WebCleaner", std::move(before)},
            {"DirtCleaner", {"WebCleanerController"}},
            {"WaterCleaner", {"DirtCleanerController"}},
            {"WaterSprayer", {"WaterCleanerController"}},
            {"StainRemover", {"WaterSprayerController"}},
            {"WallDirtCleaner", {"StainRemoverController"}}};
}
const std::map<std::string, size_t> kChainDone = {
    {"WebCleanerController", 1},   {"DirtCleanerController", 1},  {"WaterCleanerController", 1},
    {"WaterSprayerController", 1}, {"StainRemoverController", 1}, {"WallDirtCleanerController", 1}};
// The pause that ends the chain, then a cover and an uncover.
constexpr float kAfterChain = 1.0f + 2 * kFade;

std::vector<Broadcast> Then(std::vector<Broadcast> a, const std::vector<Broadcast>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::map<std::string, size_t> With(std::map<std::string, size_t> a, const std::map<std::string, size_t>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

const std::vector<Washroom> kWashrooms = {
    {3,
     Then(Chain(kSorting), {{"InsectKiller", {"WallDirtCleanerController"}, kAfterChain},
                            {"ToiletCleaner", {"InsectKillerController"}},
                            {"ToiletBrushCleaner", {"ToiletCleaner"}},
                            {"FlushOut", {"ToiletBrushCleaner"}},
                            {"Plaster", {"BrickController"}},
                            {"Roller", {"PlasterController"}}}),
     With(kChainDone, {{"ItemController", 3}, {"WasteController", 8}, {"InsectKillerController", 1},
                       {"ToiletCleaner", 1}, {"ToiletBrushCleaner", 1}, {"ChainController", 1},
                       {"BrickController", 6}, {"PlasterController", 1}, {"PaintRollerController", 1}}),
     "PaintRollerController", kFade},
    {4,
     Then({{"SuctionPipe", kFloating}, {"Basket", {"SuctionController"}}}, Chain({"ClothController"})),
     With(kChainDone, {{"FloatingItemController", 3}, {"FloatingWasteController", 4}, {"SuctionController", 1},
                       {"ClothController", 4}}),
     // The pause that ends the chain and the cover; the view does not change.
     "WallDirtCleanerController", 1.0f + kFade},
    {5,
     Then(Then({{"Basket", {}}}, Chain({"ItemController", "WasteController", "ClothController"})),
          {{"Plaster", {"WallDirtCleanerController"}, kAfterChain}}),
     With(kChainDone, {{"ItemController", 3}, {"WasteController", 4}, {"ClothController", 4},
                       {"PlasterController", 1}, {"BrickController", 8}}),
     // No cover: the decoration scene is asked for in the frame of the eighth tile.
     "BrickController", 0},
    // No items; the particle object goes with the cleaning view, and six mirror pieces are set in
    // the third. The sprayer's hint stays set through the stain remover's step.
    {7,
     Then({{"Basket", {}}}, Chain({"WasteController", "ClothController"})),
     With(kChainDone, {{"WasteController", 4}, {"ClothController", 4}, {"MirrosController", 6}}),
     "MirrosController", kFade,
     {"ItemsAndTrashAndCloth", "CobWebs", "Dirt", "WaterCleaner", "WaterSprayer", "WallDirt"}},
    // As washroom 7; the stain remover's step offers no hint.
    {8,
     Then({{"Basket", {}}}, Chain({"WasteController", "ClothController"})),
     With(kChainDone, {{"WasteController", 4}, {"ClothController", 4}, {"MirrosController", 6}}),
     "MirrosController", kFade,
     {"ItemsAndTrashAndCloth", "CobWebs", "Dirt", "WaterCleaner", "WaterSprayer", "WallDirt"}},
};

// Task cues in the frame of each completion: the stage script's, and the wipe cleaners' and
// sprayers' own but the cobweb brush's.
const std::map<std::string, size_t> kCuesPerReport = {
    {"WebCleanerController", 1},   {"DirtCleanerController", 2},  {"WaterCleanerController", 2},
    {"WaterSprayerController", 2}, {"StainRemoverController", 2}, {"WallDirtCleanerController", 2},
    {"InsectKillerController", 1}, {"ToiletCleaner", 1},          {"ToiletBrushCleaner", 1},
    {"ChainController", 1},        {"PlasterController", 1},      {"PaintRollerController", 1},
    {"SuctionController", 1},      {"MirrosController", 1}};
// The scripts ask for a hint in the opening task and with each wipe cleaner; the sprayers of these
// washrooms offer none.
const std::vector<std::string> kHints = {"ItemsAndTrashAndCloth", "CobWebs", "Dirt", "WaterCleaner", "WallDirt"};

float Time(const Json& r) { return r["t"].get<float>(); }
long long Frame(const Json& r) { return r["frame"].get<long long>(); }

class LaterWashroom : public ::testing::TestWithParam<Washroom> {};

TEST_P(LaterWashroom, PlaysFromSelectionThroughEveryTaskToItsDecorationScene) {
    const Washroom& w = GetParam();
    const std::string n = std::to_string(w.number);
    const std::string stage = "Washroom" + n + "CleanUp", decoration = "Washroom" + n + "DressUp";
    const testsupport::PlayedStage run =
        testsupport::PlayStage(kE2e / ("washroom" + n) / "scripts/clean_up.json", decoration);
    testsupport::StageExpectations expected{stage, decoration, {}, w.completions, {}, w.hints.empty() ? kHints : w.hints};
    for (const Broadcast& b : w.tools) expected.tools.push_back(b.tool);
    for (const auto& [cls, count] : w.completions)
        if (kCuesPerReport.count(cls)) expected.cuesPerReport[cls] = kCuesPerReport.at(cls);
    testsupport::ExpectStageEnteredFromSelectionAndPlayedCleanly(run, expected);
    testsupport::ExpectToolsReportsAndCues(run, expected);
    ASSERT_EQ(run.status, 0) << run.Trace();

    // The stage's music starts with it.
    const auto entered = run.SceneRecords(stage);
    ASSERT_EQ(entered.size(), 2u) << run.Trace();
    const auto music = run.Sounds("Stage" + n + "Sound", "play");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_GE(Time(music[0]), Time(entered[1]));

    // No completion of a kind the washroom does not hold.
    std::map<std::string, std::vector<Json>> done;
    for (const Json& e : run.Of("event")) {
        const std::string name = e["name"];
        const std::string suffix = ".DelegateObject";
        if (name.size() > suffix.size() && name.ends_with(suffix))
            done[name.substr(0, name.size() - suffix.size())].push_back(e);
    }
    for (const auto& [cls, events] : done)
        EXPECT_TRUE(w.completions.count(cls)) << cls << " reported in washroom " << n;
    auto lastOf = [&](const std::vector<std::string>& classes) {
        const Json* last = nullptr;
        for (const std::string& cls : classes)
            for (const Json& e : done[cls])
                if (!last || Frame(e) > Frame(*last)) last = &e;
        return last;
    };

    // The instruments in the script's order, each called when its task comes.
    const auto tools = run.Events("GameManager.NewTool");
    ASSERT_EQ(tools.size(), w.tools.size()) << run.Trace();
    for (size_t i = 0; i < w.tools.size(); ++i) {
        const Broadcast& b = w.tools[i];
        SCOPED_TRACE(b.tool);
        if (b.after.empty()) {
            EXPECT_LE(Time(tools[i]) - Time(entered[1]), kSlack);
            continue;
        }
        const Json* before = lastOf(b.after);
        ASSERT_NE(before, nullptr);
        if (b.delay == 0)
            EXPECT_EQ(Frame(tools[i]), Frame(*before));
        else
            EXPECT_NEAR(Time(tools[i]) - Time(*before), b.delay, kSlack);
    }

    // The decoration scene after the last task: the stage's own cover (none in washroom 5), then
    // the scene changer's.
    const auto dressUp = run.SceneRecords(decoration);
    ASSERT_FALSE(dressUp.empty()) << run.Trace();
    const Json* last = lastOf({w.lastTask});
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(Time(dressUp[0]) - Time(*last), w.decorationDelay + kChangerCover, w.decorationDelay == 0 ? 1.5f * kFrame : kSlack);
}

INSTANTIATE_TEST_SUITE_P(Washrooms, LaterWashroom, ::testing::ValuesIn(kWashrooms),
                         [](const ::testing::TestParamInfo<Washroom>& info) {
                             return "Washroom" + std::to_string(info.param.number);
                         });

}  // namespace
