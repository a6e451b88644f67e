// The showcase scene drawn by the program itself, headless, over the shipped content: a script takes
// a screenshot and a few of its pixels, whose colours the scene fixes, are read back from the PNG.
// Each screen size shows the same canvas (the reference height fills the screen, so one canvas unit
// is one pixel) with more or less of the backdrop beside it; the corner squares follow the corners.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/render/png_codec.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::Color32;
using eng::Json;
using testsupport::TempDir;

const fs::path kSourceContent = fs::path(WR_SOURCE_DIR) / "content";

// The palette colours the scene gives its checked parts.
constexpr Color32 kSun{0xFF, 0xD2, 0x3F, 255};
constexpr Color32 kLeaf{0x7A, 0xD6, 0x5A, 255};
constexpr Color32 kCoral{0xFF, 0x6B, 0x6B, 255};
constexpr Color32 kMist{0xDD, 0xE7, 0xF0, 255};
constexpr Color32 kLilac{0xD6, 0xC4, 0xF5, 255};
constexpr Color32 kBlush{0xFF, 0xB3, 0xC6, 255};
constexpr Color32 kSnow{0xFF, 0xFF, 0xFF, 255};
// White at half alpha over Sea (#1E8FC8).
constexpr Color32 kVeiledSea{143, 199, 228, 255};

struct Shot {
    int status = -1;
    std::vector<Json> problems;  // error and warning lines of the trace
    std::shared_ptr<eng::Picture> picture;
};

// Runs the program as `washroom --headless --size WxH --scene Showcase` with a script that waits
// and takes one screenshot, and reads the screenshot back.
Shot TakeShowcase(int width, int height) {
    TempDir dir("wr-e2e-showcase");
    const fs::path script = dir.path() / "script.json";
    std::ofstream(script) << R"([{"wait": 1.5}, {"screenshot": "showcase.png"}])";
    const fs::path trace = dir.path() / "trace.jsonl";
    const std::vector<std::string> args = {
        "--headless", "--size", std::to_string(width) + "x" + std::to_string(height), "--content-dir",
        kSourceContent.string(), "--data-dir", (dir.path() / "data").string(), "--scene", "Showcase", "--script",
        script.string(), "--trace", trace.string(), "--screenshot-dir", dir.path().string()};
    eng::GameDescription game;
    game.programName = "washroom";
    Shot shot;
    shot.status = testsupport::RunQuietly(args, game);
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        Json r = Json::parse(line, nullptr, false);
        if (r.is_object() && r["type"] == "log" && r["level"] != "info") shot.problems.push_back(r);
    }
    std::string error;
    shot.picture = eng::LoadPng(dir.path() / "showcase.png", &error);
    EXPECT_TRUE(shot.picture) << error;
    return shot;
}

// Where a probe's offset is measured from.
enum class From { Centre, LowerLeft, UpperLeft, LowerRight };

struct Probe {
    const char* what;
    int x, y;  // pixels (and canvas units) from `from`, y up
    Color32 expected;
    From from = From::Centre;
};

const Probe kProbes[] = {
    {"upper left corner square", 54, -54, kSun, From::UpperLeft},
    {"lower right corner square", -54, 54, kLeaf, From::LowerRight},
    {"backdrop at the screen's left edge", 3, 540, kLilac, From::LowerLeft},
    {"backdrop at the screen's right edge", -3, 540, kLilac, From::LowerRight},
    {"badge tinted Coral", -600, 255, kCoral},
    {"white at half alpha over the Sea square", -320, 290, kVeiledSea},
    {"horizontal fill, within 0.6", -40, 320, kLeaf},
    {"horizontal fill, beyond 0.6", 130, 320, kMist},
    {"vertical fill, within 0.6", -150, 200, kSun},
    {"raw image, upper left quarter", 325, 300, kSun},
    {"raw image, lower right quarter", 415, 210, kLeaf},
    {"rotated soap sprite", -115, -30, kBlush},
    {"glow particle in front of the canvas's picture", 460, -305, kSnow},
};

bool Near(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Text(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class Showcase : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(Showcase, ShowsTheColoursItsSceneFixesWhereTheCanvasPutsThem) {
    const auto [width, height] = GetParam();
    ASSERT_EQ(height, 1080) << "the probes are placed for the reference height";
    const Shot shot = TakeShowcase(width, height);
    ASSERT_EQ(shot.status, 0);
    for (const Json& p : shot.problems) ADD_FAILURE() << p.dump();
    ASSERT_TRUE(shot.picture);
    ASSERT_EQ(shot.picture->width(), width);
    ASSERT_EQ(shot.picture->height(), height);

    for (const Probe& p : kProbes) {
        SCOPED_TRACE(p.what);
        const int x = p.x + (p.from == From::Centre ? width / 2 : p.from == From::LowerRight ? width : 0);
        const int y = p.y + (p.from == From::Centre ? height / 2 : p.from == From::UpperLeft ? height : 0);
        const Color32 got = shot.picture->GetPixel32(x, y);
        EXPECT_TRUE(Near(got, p.expected, 2))
            << "pixel " << x << ", " << y << ": got " << Text(got) << ", expected " << Text(p.expected);
    }

    // The second camera draws the lit box over the card: its middle is green, lit but not fully.
    const Color32 box = shot.picture->GetPixel32(width / 2 - 90, height / 2 - 305);
    EXPECT_GT(box.g, box.r + 40) << Text(box);
    EXPECT_GT(box.g, box.b + 40) << Text(box);
    EXPECT_LT(box.g, kLeaf.g) << Text(box);
}

// 16:9, the reference itself, and 21:9, which shows the backdrop beyond it.
INSTANTIATE_TEST_SUITE_P(ScreenSizes, Showcase,
                         ::testing::Values(std::pair{1920, 1080}, std::pair{2520, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
