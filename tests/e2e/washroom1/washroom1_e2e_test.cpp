// The first washroom played through over the shipped content, headless, by scripts/clean_up.json:
// from washroom selection into "Washroom1CleanUp", every item to its place and every waste piece
// into the bin, the four wipe instruments over every spot as each one arrives, the five mirror
// pieces, and the change to "Washroom1DressUp". The script is also the seed of the autoplay, so
// it finds everything by selector and waits on the trace rather than on fixed times where it can.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/stage_e2e.h"
#include "tests/support/trace_records.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;
using testsupport::TempDir;

const fs::path kScripts = fs::path(WR_SOURCE_DIR) / "tests/e2e/washroom1/scripts";
const fs::path kSourceContent = fs::path(WR_SOURCE_DIR) / "content";
const std::string kStage = "Washroom1CleanUp";
const std::string kDecoration = "Washroom1DressUp";
// The cleaners in the order the stage script hands them out, with their instrument names and the
// audio source each one plays while it wipes.
struct Cleaner {
    std::string controller, tool, sound;
};
const std::vector<Cleaner> kCleaners = {{"WebCleanerController", "WebCleaner", "WebCleanerSound"},
                                        {"DirtCleanerController", "DirtCleaner", "DirtCleanerSound"},
                                        {"WaterCleanerController", "WaterCleaner", "WaterCleanerSound"},
                                        {"WallDirtCleanerController", "WallDirtCleaner", "DirtCleanerSound"}};
// An instrument slides in 1 s after its name is broadcast and is in place 0.5 s later.
constexpr float kArrival = 1.5f;
constexpr float kFrame = 1.0f / 60;

using testsupport::ReadJson;

// The decoration scenes come with later work; until then the scene changer refuses the change.
bool Shipped(const std::string& scene) { return fs::exists(kSourceContent / "scenes" / (scene + ".json")); }

std::string MissingSceneLine() {
    return "SceneChangeController: there is no scene \"" + kDecoration + "\"; staying in \"" + kStage + "\"";
}

float Time(const Json& r) { return r["t"].get<float>(); }
long long Frame(const Json& r) { return r["frame"].get<long long>(); }

using PlayedRun = testsupport::PlayedStage;

// Plays `steps` headless from washroom selection, with `extra` options.
PlayedRun Play(const Json& steps, const std::vector<std::string>& extra = {}) {
    TempDir dir("wr-e2e-washroom1");
    const fs::path script = dir.path() / "script.json";
    std::ofstream(script) << steps.dump(2);
    const fs::path trace = dir.path() / "trace.jsonl";

    eng::GameDescription game = testsupport::ShippedGame();
    // A smaller screen than the reference draws faster; the canvas scales to it and the script
    // finds everything by selector.
    std::vector<std::string> args = {"--headless", "--size", "960x540", "--scene", "WashroomSelection",
                                     "--data-dir", (dir.path() / "data").string(),
                                     "--script", script.string(), "--trace", trace.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    PlayedRun played;
    played.status = testsupport::RunQuietly(args, game);
    played.ReadFile(trace);
    return played;
}

// scripts/clean_up.json, then a wait for the end of the stage: the decoration scene's load when
// the content ships it, the scene changer's refusal otherwise.
Json CleanUpSteps() {
    Json steps = ReadJson(kScripts / "clean_up.json");
    const Json end = Shipped(kDecoration)
                         ? Json{{"type", "scene"}, {"name", kDecoration}, {"event", "load_start"}}
                         : Json{{"type", "log"}, {"level", "error"}, {"text", MissingSceneLine()}};
    steps.push_back({{"until", end}, {"timeout", 3}});
    return steps;
}

// The stage played through once for all the tests below.
const PlayedRun& CleanUp() {
    static const PlayedRun run = Play(CleanUpSteps());
    return run;
}

TEST(Washroom1, TheStageIsEnteredFromTheSelectionThroughTheSceneChanger) {
    const PlayedRun& run = CleanUp();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto stage = run.Where({{"type", "scene"}, {"name", kStage}});
    ASSERT_EQ(stage.size(), 2u) << run.Trace();
    EXPECT_EQ(stage[0]["event"], "load_start");
    EXPECT_EQ(stage[1]["event"], "loaded");
    EXPECT_EQ(stage[0]["via"], "changer");
    // The stage's music starts with it.
    const auto music = run.Plays("Stage1Sound");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_GE(Time(music[0]), Time(stage[1]));
    // The stage loads and plays without a warning or an error, up to its end (what the decoration
    // scene logs as it loads is its own).
    const auto end = run.Where(Shipped(kDecoration) ? Json{{"type", "scene"}, {"name", kDecoration}}
                                                    : Json{{"type", "log"}, {"text", MissingSceneLine()}});
    ASSERT_FALSE(end.empty()) << run.Trace();
    for (const Json& r : run.Where({{"type", "log"}})) {
        if (Frame(r) >= Frame(stage[0]) && Frame(r) < Frame(end[0])) {
            EXPECT_EQ(r["level"], "info") << r.dump();
        }
    }
}

TEST(Washroom1, EveryPieceAndSpotReportsOnceAndTheInstrumentsComeInOrder) {
    const PlayedRun& run = CleanUp();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto items = run.Events("ItemController.DelegateObject");
    const auto waste = run.Events("WasteController.DelegateObject");
    ASSERT_EQ(items.size(), 2u) << run.Trace();
    ASSERT_EQ(waste.size(), 4u) << run.Trace();
    EXPECT_LT(Frame(items[1]), Frame(waste[0])) << "the script puts the items back first";

    const auto tools = run.Events("GameManager.NewTool");
    std::vector<std::string> names;
    for (const Cleaner& c : kCleaners) names.push_back(c.tool);
    ASSERT_EQ(run.Args("GameManager.NewTool"), names) << run.Trace();

    // The first instrument comes with the last piece of the tidying, each later one with the end of
    // the one before; each is used only once it is in view.
    Json before = waste[3];
    for (size_t i = 0; i < kCleaners.size(); ++i) {
        const Cleaner& c = kCleaners[i];
        SCOPED_TRACE(c.controller);
        EXPECT_EQ(Frame(tools[i]), Frame(before));
        const auto done = run.Events(c.controller + ".DelegateObject");
        ASSERT_EQ(done.size(), 1u) << run.Trace();
        float firstWipe = -1;
        for (const Json& s : run.Plays(c.sound))
            if (Time(s) > Time(tools[i])) {
                firstWipe = Time(s);
                break;
            }
        EXPECT_GE(firstWipe, Time(tools[i]) + kArrival - kFrame / 2);
        EXPECT_LT(firstWipe, Time(done[0]));
        before = done[0];
    }

    // The mirror pieces come after the pause that ends the wiping and the fade to the mirror view.
    const auto mirrors = run.Events("MirrosController.DelegateObject");
    ASSERT_EQ(mirrors.size(), 5u) << run.Trace();
    EXPECT_GE(Time(mirrors[0]), Time(before) + 2.0f);
    // Every spot and placed piece had its small cue: 4 x 3 spots, 2 items and 5 mirror pieces.
    EXPECT_EQ(run.Plays("SmallTaskDoneSound").size(), 12u + 2u + 5u);
    EXPECT_EQ(run.Plays("DustBinSound").size(), 4u);
}

TEST(Washroom1, TheHintButtonOffersEachTasksHintAndNoneWhileTheMirrorIsMended) {
    const PlayedRun& run = CleanUp();
    ASSERT_EQ(run.status, 0) << run.Trace();
    // The script presses the hint button once in every task, the mirror step included.
    const std::vector<std::string> hints = {"ItemsAndTrashAndCloth", "CobWebs", "Dirt", "WaterCleaner", "WallDirt"};
    EXPECT_EQ(run.Args("GameManager.Hint"), hints) << run.Trace();
    const auto asked = run.Events("GameManager.Hint");
    const auto tools = run.Events("GameManager.NewTool");
    ASSERT_EQ(asked.size(), hints.size());
    ASSERT_EQ(tools.size(), 4u);
    EXPECT_LT(Frame(asked[0]), Frame(tools[0]));
    for (size_t i = 1; i < asked.size(); ++i) EXPECT_GT(Frame(asked[i]), Frame(tools[i - 1])) << hints[i];
    // Clicks: the washroom button and the five hints; the hidden button in the mirror step gives none.
    EXPECT_EQ(run.Plays("ClickSound").size(), 1u + hints.size()) << run.Trace();
}

TEST(Washroom1, EachFinishedTaskPlaysItsCueAndTheLastOneLeadsToTheDecorationScene) {
    const PlayedRun& run = CleanUp();
    ASSERT_EQ(run.status, 0) << run.Trace();
    // The stage script plays the task cue for every cleaner and every mirror piece; the cleaners but
    // the cobweb brush play it once more themselves. Putting pieces away plays none.
    const std::map<std::string, size_t> cues = {{"WebCleanerController", 1},
                                                {"DirtCleanerController", 2},
                                                {"WaterCleanerController", 2},
                                                {"WallDirtCleanerController", 2}};
    size_t expected = 0;
    for (const auto& [controller, count] : cues) {
        const auto done = run.Events(controller + ".DelegateObject");
        ASSERT_EQ(done.size(), 1u) << controller;
        EXPECT_EQ(run.PlaysInFrameOf("TaskDoneSound", done[0]), count) << controller;
        expected += count;
    }
    const auto mirrors = run.Events("MirrosController.DelegateObject");
    ASSERT_EQ(mirrors.size(), 5u);
    for (const Json& m : mirrors) EXPECT_EQ(run.PlaysInFrameOf("TaskDoneSound", m), 1u) << m.dump();
    expected += mirrors.size();
    EXPECT_EQ(run.Plays("TaskDoneSound").size(), expected);

    // Half a second of fade after the last piece, the scene changer is asked for the decoration; it
    // refuses a scene the content does not ship at once, and loads one after its own cover has
    // closed, a second later.
    const Json& last = mirrors.back();
    const auto decoration = run.Where({{"type", "scene"}, {"name", kDecoration}});
    if (Shipped(kDecoration)) {
        ASSERT_FALSE(decoration.empty()) << run.Trace();
        EXPECT_EQ(decoration[0]["event"], "load_start");
        EXPECT_EQ(decoration[0]["via"], "changer");
        EXPECT_NEAR(Time(decoration[0]) - Time(last), 1.5f, 3 * kFrame);
    } else {
        EXPECT_TRUE(decoration.empty()) << run.Trace();
        const auto refused = run.Where({{"type", "log"}, {"level", "error"}, {"text", MissingSceneLine()}});
        ASSERT_EQ(refused.size(), 1u) << run.Trace();
        EXPECT_NEAR(Time(refused[0]) - Time(last), 0.5f, 3 * kFrame);
    }
}

TEST(Washroom1, WithoutDrawingTheRunLeavesTheSameTrace) {
    const PlayedRun& drawn = CleanUp();
    ASSERT_EQ(drawn.status, 0) << drawn.Trace();
    const PlayedRun logicOnly = Play(CleanUpSteps(), {"--no-draw"});
    ASSERT_EQ(logicOnly.status, 0) << logicOnly.Trace();
    ASSERT_EQ(logicOnly.records.size(), drawn.records.size());
    for (size_t i = 0; i < drawn.records.size(); ++i) ASSERT_EQ(logicOnly.records[i], drawn.records[i]) << "record " << i;
}

TEST(Washroom1, ABackPressWhileTheStageUncoversLeavesForTheSelectionAtOnce) {
    // The stage has loaded behind the cover and the cover is fading out: one frame of the back key.
    const Json steps = {
        {{"until", {{"type", "scene"}, {"name", "WashroomSelection"}, {"event", "loaded"}}}, {"timeout", 3}},
        {{"wait", 1.3}},
        {{"tap", "!OnLoadScene=Washroom1CleanUp"}},
        {{"until", {{"type", "scene"}, {"name", kStage}, {"event", "loaded"}}}, {"timeout", 5}},
        {{"frames", 20}},
        {{"dump", "SceneChangeController/0"}},
        {{"key", "Escape"}},
        {{"until", {{"type", "scene"}, {"name", "WashroomSelection"}, {"event", "loaded"}, {"via", "direct"}}},
         {"timeout", 0.1}},
        {{"frames", 70}},
        {{"dump", "SceneChangeController/0"}},
    };
    const PlayedRun run = Play(steps, {"--no-draw"});
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto cover = run.Dumps("SceneChangeController/0");
    ASSERT_EQ(cover.size(), 2u);
    const float fading = cover[0]["color"][3].get<float>();
    EXPECT_GT(fading, 0.1f) << "the press came while the stage uncovered";
    EXPECT_LT(fading, 0.9f);
    EXPECT_EQ(cover[1]["color"][3], 0.0) << "the loading screen is at rest in the selection";
    EXPECT_EQ(run.SceneRecords(kStage).size(), 2u) << "the stage was left once, and not entered again";
    EXPECT_TRUE(run.Logs("info", "is ignored").empty()) << run.Trace();
}

}  // namespace
