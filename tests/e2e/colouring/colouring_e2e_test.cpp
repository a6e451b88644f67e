// Colouring washroom 1's puzzle, played headless by the program over the shipped content: from the
// decoration scene into the colouring area, every cell of the duck painted with the mouse (taps,
// and one brush stroke after a long press), the completion panel, back to the decoration scene, and
// into the colouring area again, where the duck is finished.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/png_codec.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_records.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Json;
using testsupport::TempDir;

const fs::path kHere = fs::path(WR_SOURCE_DIR) / "tests/e2e/colouring";
const fs::path kSourceContent = fs::path(WR_SOURCE_DIR) / "content";
// The duck has 140 cells to paint.
constexpr int kDuckCells = 140;

struct PlayedRun : testsupport::TraceRecords {
    int status = -1;
    bool progressWritten = false;
    std::shared_ptr<eng::Picture> progress;
};

const PlayedRun& Coloured() {
    static const PlayedRun run = [] {
        TempDir dir("wr-e2e-colouring");
        const fs::path trace = dir / "trace.jsonl";
        const std::vector<std::string> args = {"--headless", "--size", "960x540",
                                               "--data-dir", (dir / "data").string(), "--scene", "Washroom1DressUp",
                                               "--script", (kHere / "scripts/colour_duck.json").string(),
                                               "--trace", trace.string(), "--screenshot-dir", dir.path().string()};
        eng::GameDescription game = testsupport::ShippedGame();
        eng::Platform::UseRecordingBackends();
        PlayedRun played;
        played.status = testsupport::RunQuietly(args, game);
        played.ReadFile(trace);
        std::string error;
        played.progress = eng::LoadPng(dir / "data/storage/0grey.png", &error);
        return played;
    }();
    return run;
}

TEST(ColouringRun, PaintsTheWholeDuckWithTheMouseAndFindsItFinishedOnTheWayBack) {
    const PlayedRun& run = Coloured();
    ASSERT_EQ(run.status, 0) << (run.Of("script").empty() ? "" : run.Of("script").back().dump());
    // Into the colouring area through the loading screen, back to the decoration scene, and in again.
    EXPECT_EQ(run.Where({{"type", "scene"}, {"name", "Pixelart"}, {"event", "loaded"}, {"via", "changer"}}).size(), 2u);
    EXPECT_EQ(run.Where({{"type", "scene"}, {"name", "Washroom1DressUp"}, {"event", "loaded"}}).size(), 2u);
    // Every cell painted exactly once, and the panel opened by the last one.
    EXPECT_EQ(run.Events("EventManager.CorrectColor").size(), static_cast<size_t>(kDuckCells));
    auto panel = run.Dumps("@Canvas/ImageCompletePanel");
    ASSERT_EQ(panel.size(), 2u);
    EXPECT_TRUE(panel[0]["active"].get<bool>()) << "the completion panel after the last cell";
    EXPECT_FALSE(panel[1]["active"].get<bool>()) << "no panel when the finished duck is opened again";
    EXPECT_EQ(run.Sounds("TaskDoneSound", "play").size(), 1u);
    auto camera = run.Dumps("@Main Camera");
    ASSERT_EQ(camera.size(), 1u);
    EXPECT_EQ(camera[0]["position"], Json::parse("[0.0, 0.0, -100.0]"));
    // The work was kept once, on the way out.
    EXPECT_EQ(run.Where({{"type", "file"}, {"action", "write"}, {"path", "0grey.png"}}).size(), 1u);
    ASSERT_TRUE(run.progress);
    EXPECT_EQ(run.progress->width(), 16);
    EXPECT_EQ(run.progress->GetPixel32(9, 13), (eng::Color32{255, 204, 51, 255})) << "a sun cell of the duck's head";
    // Reopened: every number is done and the painted cells show no number.
    for (int k = 0; k < 4; ++k) {
        auto done = run.Dumps("@Canvas/Palette/" + std::to_string(k) + "/Done");
        ASSERT_EQ(done.size(), 1u) << k;
        EXPECT_TRUE(done[0]["active"].get<bool>()) << k;
    }
    auto label = run.Dumps("@LabelCanvas/Labels/65");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_FALSE(label[0]["active"].get<bool>());
    EXPECT_TRUE(run.Problems().empty()) << run.Problems().front().dump();
}

}  // namespace
