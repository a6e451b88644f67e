// Each 3D washroom played through over the shipped content, headless, by scripts/washroom3d_N.json:
// from the main menu's 3D panel into "3D Scene", the pipe down to the drain, the three floating
// objects to their places, the clothes into the bucket, the trash into the bin, the six tools over
// every spot as the camera shows it, one furniture swap, the tick panel, and home. The scripts find
// everything by selector and wait on the controller's phase lines, so they also serve the autoplay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "game/shell/global_values.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_records.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Json;
using testsupport::TempDir;

const fs::path kScripts = fs::path(WR_SOURCE_DIR) / "tests/e2e/mode3d/scripts";
const fs::path kSourceContent = fs::path(WR_SOURCE_DIR) / "content";

struct PlayedRun : testsupport::TraceRecords {
    int status = -1;
    std::vector<std::string> Phases() const {
        std::vector<std::string> out;
        for (const Json& r : Logs("info", "GamePlay3D: ")) out.push_back(r["text"].get<std::string>().substr(12));
        return out;
    }
};

PlayedRun Play(const std::string& script) {
    TempDir dir("wr-e2e-mode3d");
    const fs::path trace = dir.path() / "trace.jsonl";
    eng::GameDescription game = testsupport::ShippedGame();
    // Nothing is drawn: the runs are checked by their traces, which drawing does not change.
    const std::vector<std::string> args = {"--headless", "--no-draw", "--size", "640x360", "--data-dir", (dir.path() / "data").string(),
                                           "--script", (kScripts / script).string(), "--trace", trace.string()};
    PlayedRun run;
    run.status = testsupport::RunQuietly(args, game);
    run.ReadFile(trace);
    return run;
}

class Washroom3D : public ::testing::TestWithParam<int> {};

TEST_P(Washroom3D, PlaysFromTheMenuThroughEveryPhaseToASwapAndHome) {
    const int w = GetParam();
    const PlayedRun run = Play("washroom3d_" + std::to_string(w + 1) + ".json");
    ASSERT_EQ(run.status, 0) << run.Trace();
    EXPECT_TRUE(run.Problems().empty()) << run.Problems().front().dump();
    EXPECT_EQ(run.Phases(), (std::vector<std::string>{"drain", "floating objects", "clothes", "trash", "tool 0", "tool 1",
                                                      "tool 2", "tool 3", "tool 4", "tool 5", "done"}));
    // The stage of the chosen washroom came in, and finishing it advanced the progress of a fresh
    // run: washroom 0 unlocks 1, washroom 1 unlocks 2, washroom 2 marks all cleaned.
    EXPECT_EQ(game::GlobalValues::selected3D_Catagory.get(), w);
    if (w < 2) {
        EXPECT_EQ(game::GlobalValues::cleanablewashroom.get(), w + 1);
        EXPECT_FALSE(game::GlobalValues::allWashroomCleaned.get());
    } else {
        EXPECT_TRUE(game::GlobalValues::allWashroomCleaned.get());
    }
    // Variant 1 of the first collection took the place of its variant 0.
    const auto swapped = run.Dumps("@Stage/4/0");
    ASSERT_EQ(swapped.size(), 1u);
    const std::string name = swapped[0].value("name", "");
    EXPECT_EQ(name.substr(name.size() - 2), " 1") << name;
    // The tick panel opened; home went back to the main menu.
    EXPECT_EQ(run.Dumps("@Canvas/7/1").at(0)["scale"][0], 1.0);
    EXPECT_FALSE(run.Where({{"type", "scene"}, {"name", "MainMenu"}, {"event", "loaded"}}).size() < 2);
}

INSTANTIATE_TEST_SUITE_P(Each, Washroom3D, ::testing::Values(0, 1, 2));

}  // namespace
