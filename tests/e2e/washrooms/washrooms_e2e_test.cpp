// The later washrooms played through over the shipped content, headless, each by its script in
// tests/e2e/washroomN/scripts/clean_up.json: from washroom selection into the stage, every task of
// its script in turn, and the change to its decoration scene. One run per washroom; the trace is
// checked against the washroom's row below: the instruments broadcast in order, each one at the
// moment the task before it ends (or after the pause and the fades between views), every
// completion event as many times as the content holds pieces, the task cue with every finished
// task, and the decoration scene loaded through the scene changer, after a cover or, in washroom
// 5, in the frame of the last tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/run_reset.h"
#include "game/shell/global_values.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_records.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Json;

const fs::path kE2e = fs::path(WR_SOURCE_DIR) / "tests/e2e";
const fs::path kSourceContent = fs::path(WR_SOURCE_DIR) / "content";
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
};

// The completions after which the stage script plays the task cue.
const std::set<std::string> kTaskCue = {
    "WebCleanerController",   "DirtCleanerController", "WaterCleanerController", "WaterSprayerController",
    "StainRemoverController", "WallDirtCleanerController", "InsectKillerController", "ToiletCleaner",
    "ToiletBrushCleaner",     "ChainController",        "PlasterController",     "PaintRollerController",
    "SuctionController",      "MirrosController",       "TubPartController",     "ComodePartController"};

float Time(const Json& r) { return r["t"].get<float>(); }
long long Frame(const Json& r) { return r["frame"].get<long long>(); }

// The washroom selection shows washroom N open once the ones before it are cleaned: every run of
// this program starts with that progress, set after the run reset has put it back.
int g_washroomsCleaned = 0;
const bool kProgressHook = [] {
    eng::RunReset::Register([] { game::GlobalValues::cleanablewashroom = g_washroomsCleaned; });
    return true;
}();

struct PlayedRun : testsupport::TraceRecords {
    int status = -1;
};

PlayedRun Play(const Washroom& w) {
    const std::string n = std::to_string(w.number);
    testsupport::TempDir dir("wr-e2e-washroom" + n);
    Json steps = testsupport::ReadJson(kE2e / ("washroom" + n) / "scripts/clean_up.json");
    steps.push_back({{"until", {{"type", "scene"}, {"name", "Washroom" + n + "DressUp"}, {"event", "load_start"}}},
                     {"timeout", 3}});
    const fs::path script = dir.path() / "clean_up.json";
    std::ofstream(script) << steps.dump(2);
    const fs::path trace = dir.path() / "trace.jsonl";

    eng::GameDescription game;
    game.firstScene = testsupport::ReadJson(kSourceContent / "settings.json").value("firstScene", "");
    g_washroomsCleaned = w.number - 1;
    const std::vector<std::string> args = {"--headless", "--size", "960x540", "--scene", "WashroomSelection",
                                           "--data-dir", (dir.path() / "data").string(),
                                           "--script", script.string(), "--trace", trace.string()};
    eng::SetLogEcho(false);
    PlayedRun run;
    run.status = eng::RunApp(args, game);
    eng::SetLogEcho(true);
    run.ReadFile(trace);
    return run;
}

class LaterWashroom : public ::testing::TestWithParam<Washroom> {};

TEST_P(LaterWashroom, PlaysFromSelectionThroughEveryTaskToItsDecorationScene) {
    const Washroom& w = GetParam();
    const std::string n = std::to_string(w.number);
    const std::string stage = "Washroom" + n + "CleanUp", decoration = "Washroom" + n + "DressUp";
    const PlayedRun run = Play(w);
    ASSERT_EQ(run.status, 0) << run.Trace();

    // Into the stage from its button, through the scene changer, with the stage's music.
    const auto entered = run.SceneRecords(stage);
    ASSERT_EQ(entered.size(), 2u) << run.Trace();
    EXPECT_EQ(entered[0]["via"], "changer");
    const auto music = run.Sounds("Stage" + n + "Sound", "play");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_GE(Time(music[0]), Time(entered[1]));

    // Every completion as often as the content has pieces, and no other.
    std::map<std::string, std::vector<Json>> done;
    for (const Json& e : run.Of("event")) {
        const std::string name = e["name"];
        const std::string suffix = ".DelegateObject";
        if (name.size() > suffix.size() && name.ends_with(suffix))
            done[name.substr(0, name.size() - suffix.size())].push_back(e);
    }
    for (const auto& [cls, events] : done)
        EXPECT_TRUE(w.completions.count(cls)) << cls << " reported in washroom " << n;
    for (const auto& [cls, count] : w.completions) EXPECT_EQ(done[cls].size(), count) << cls << "\n" << run.Trace();
    auto lastOf = [&](const std::vector<std::string>& classes) {
        const Json* last = nullptr;
        for (const std::string& cls : classes)
            for (const Json& e : done[cls])
                if (!last || Frame(e) > Frame(*last)) last = &e;
        return last;
    };

    // The instruments in the script's order, each called when its task comes.
    const auto tools = run.Events("GameManager.NewTool");
    std::vector<std::string> names, expected;
    for (const Json& t : tools) names.push_back(t.value("arg", ""));
    for (const Broadcast& b : w.tools) expected.push_back(b.tool);
    ASSERT_EQ(names, expected) << run.Trace();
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

    // The task cue with every finished task.
    for (const auto& [cls, events] : done) {
        if (!kTaskCue.count(cls)) continue;
        for (const Json& e : events) {
            size_t cues = 0;
            for (const Json& s : run.Sounds("TaskDoneSound", "play")) cues += Frame(s) == Frame(e);
            EXPECT_GE(cues, 1u) << cls << " at frame " << Frame(e);
        }
    }

    // The decoration scene through the scene changer, after the last task: the stage's own cover
    // (none in washroom 5), then the changer's.
    const auto dressUp = run.SceneRecords(decoration);
    ASSERT_FALSE(dressUp.empty()) << run.Trace();
    EXPECT_EQ(dressUp[0]["event"], "load_start");
    EXPECT_EQ(dressUp[0]["via"], "changer");
    const Json* last = lastOf({w.lastTask});
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(Time(dressUp[0]) - Time(*last), w.decorationDelay + kChangerCover, w.decorationDelay == 0 ? 1.5f * kFrame : kSlack);

    // The stage plays without a warning or an error.
    for (const Json& r : run.Problems())
        if (Frame(r) >= Frame(entered[0]) && Frame(r) < Frame(dressUp[0])) ADD_FAILURE() << r.dump();
}

INSTANTIATE_TEST_SUITE_P(Washrooms, LaterWashroom, ::testing::ValuesIn(kWashrooms),
                         [](const ::testing::TestParamInfo<Washroom>& info) {
                             return "Washroom" + std::to_string(info.param.number);
                         });

}  // namespace
