#pragma once
// What the end-to-end runs of the clean-up stages share: a stage played headless by its script
// from washroom selection up to the load of its decoration scene, and the trace questions they ask.
//
// A fresh run offers only washroom 1 (the others open as the 3D washrooms are finished), so the
// run starts in a small test scene, "Progress", whose one component marks every washroom as
// cleaned, as a player's progress would, and opens washroom selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "game/shell/global_values.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_records.h"

namespace testsupport {

class UnlockedWashrooms : public eng::Component {
public:
    void OnStart() override {
        game::GlobalValues::allWashroomCleaned = true;
        eng::SceneManager::LoadScene("WashroomSelection");
    }
};

inline const bool kUnlockedWashroomsRegistered = [] {
    eng::Registry::Declare<UnlockedWashrooms>("UnlockedWashrooms");
    return true;
}();

struct PlayedStage : TraceRecords {
    int status = -1;

    std::vector<Json> Plays(const std::string& source) const { return Sounds(source, "play"); }
    std::vector<std::string> Args(const std::string& event) const {
        std::vector<std::string> out;
        for (const Json& r : Events(event)) out.push_back(r.value("arg", ""));
        return out;
    }
    size_t PlaysInFrameOf(const std::string& source, const Json& record) const {
        size_t n = 0;
        for (const Json& s : Plays(source)) n += s["frame"] == record["frame"];
        return n;
    }
};

// Plays `script` (a JSON array of steps) from washroom selection and then waits for `decoration`
// to start loading (an empty name: the script's end ends the run).
inline PlayedStage PlayStage(const std::filesystem::path& script, const std::string& decoration,
                             const std::string& size = "960x540") {
    EXPECT_TRUE(kUnlockedWashroomsRegistered);
    const std::filesystem::path source = std::filesystem::path(WR_SOURCE_DIR);
    TempDir dir("wr-e2e-stage");
    std::filesystem::create_directories(dir / "content/scenes");
    std::ofstream(dir / "content/scenes/Progress.json")
        << R"({"objects": [{"name": "Progress", "components": [{"type": "UnlockedWashrooms"}]}]})";
    Json steps = ReadJson(script);
    if (!decoration.empty())
        steps.push_back({{"until", {{"type", "scene"}, {"name", decoration}, {"event", "load_start"}}}, {"timeout", 3}});
    const std::filesystem::path played = dir / "script.json";
    std::ofstream(played) << steps.dump(2);
    const std::filesystem::path trace = dir / "trace.jsonl";

    eng::GameDescription game = testsupport::ShippedGame(source / "content/settings.json");
    const std::vector<std::string> args = {"--headless", "--no-draw", "--size", size, "--content-dir", (dir / "content").string(),
                                           "--scene", "Progress", "--data-dir", (dir / "data").string(),
                                           "--script", played.string(), "--trace", trace.string()};
    PlayedStage run;
    run.status = testsupport::RunQuietly(args, game);
    run.ReadFile(trace);
    return run;
}

// What a stage's run must show; the test of each washroom fills one in.
struct StageExpectations {
    std::string stage, decoration;
    std::vector<std::string> tools;         // the NewTool broadcasts in order
    std::map<std::string, size_t> reports;  // completion events by controller class
    // Task cues in the frame of each report of a class: the stage script's and the controller's own.
    std::map<std::string, size_t> cuesPerReport;
    std::vector<std::string> hints;  // the hint broadcasts in order
};

inline void ExpectStageEnteredFromSelectionAndPlayedCleanly(const PlayedStage& run, const StageExpectations& e) {
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto stage = run.SceneRecords(e.stage);
    ASSERT_EQ(stage.size(), 2u) << run.Trace();
    EXPECT_EQ(stage[0]["via"], "changer");
    const auto selection = run.Where({{"type", "scene"}, {"name", "WashroomSelection"}, {"event", "loaded"}});
    ASSERT_FALSE(selection.empty());
    EXPECT_LT(selection[0]["frame"], stage[0]["frame"]);
    const auto end = run.Where({{"type", "scene"}, {"name", e.decoration}, {"event", "load_start"}});
    ASSERT_EQ(end.size(), 1u) << run.Trace();
    EXPECT_EQ(end[0]["via"], "changer");
    for (const Json& r : run.Of("log"))
        if (r["frame"] >= stage[0]["frame"] && r["frame"] < end[0]["frame"]) EXPECT_EQ(r["level"], "info") << r.dump();
}

inline void ExpectToolsReportsAndCues(const PlayedStage& run, const StageExpectations& e) {
    ASSERT_EQ(run.status, 0) << run.Trace();
    EXPECT_EQ(run.Args("GameManager.NewTool"), e.tools);
    EXPECT_EQ(run.Args("GameManager.Hint"), e.hints);
    size_t cues = 0;
    for (const auto& [controller, count] : e.reports) {
        const auto reports = run.Events(controller + ".DelegateObject");
        EXPECT_EQ(reports.size(), count) << controller;
        const auto perReport = e.cuesPerReport.find(controller);
        for (size_t i = 0; i < reports.size(); ++i) {
            size_t expected = perReport == e.cuesPerReport.end() ? 0 : perReport->second;
            // The fourth cloth in the basket plays the basket's task cue.
            if (controller == "ClothController" && i == 3) expected = 1;
            EXPECT_EQ(run.PlaysInFrameOf("TaskDoneSound", reports[i]), expected) << controller << " " << i;
            cues += expected;
        }
    }
    EXPECT_EQ(run.Plays("TaskDoneSound").size(), cues);
    // Each instrument comes in after its name and reports after it is in view.
    const auto tools = run.Events("GameManager.NewTool");
    for (size_t i = 0; i + 1 < tools.size(); ++i) EXPECT_LT(tools[i]["frame"], tools[i + 1]["frame"]);
}

}  // namespace testsupport
