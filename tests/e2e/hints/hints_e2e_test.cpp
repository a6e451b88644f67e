// What a child sees of the hints and of wiped dirt, read back from frames the program draws itself,
// headless at 4:3 (where the room is smallest on the screen), over the shipped content.
//
// Each run starts a clean-up stage directly. A script takes the pictures; the run's after-frame hook
// does what the script cannot: it broadcasts the hint (as the hint button does) once the picture
// before it is written, brings in an instrument, and hides a spot to show the room under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/render/png_codec.h"
#include "engine/time/clock.h"
#include "engine/ui/image.h"
#include "game/instruments/dirt_cleaner_controller.h"
#include "game/stage/game_manager.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::Color32;
using eng::Json;
using testsupport::TempDir;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct DrawnRun {
    int status = -1;
    std::vector<Json> trace;
    fs::path dir;
    std::shared_ptr<eng::Picture> Picture(const std::string& name) const {
        std::string error;
        auto picture = eng::LoadPng(dir / name, &error);
        EXPECT_TRUE(picture) << name << ": " << error;
        return picture;
    }
    std::vector<Json> Problems() const {
        std::vector<Json> out;
        for (const Json& r : trace)
            if (r["type"] == "log" && r["level"] != "info") out.push_back(r);
        return out;
    }
};

// Plays `steps` in `scene`, calling `hook` after every frame with the folder the pictures go to.
DrawnRun Play(TempDir& dir, const std::string& scene, const Json& steps, std::function<void(const fs::path&)> hook) {
    const fs::path script = dir.path() / "script.json";
    std::ofstream(script) << steps.dump(2);
    const fs::path trace = dir.path() / "trace.jsonl";
    const fs::path shots = dir.path() / "shots";
    const std::vector<std::string> args = {
        "--headless", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--fixed-dt", "0.05",
        "--scene", scene, "--data-dir", (dir.path() / "data").string(), "--script", script.string(),
        "--trace", trace.string(), "--screenshot-dir", shots.string()};
    eng::GameDescription game;
    game.afterFrame = [hook, shots] { hook(shots); };
    DrawnRun run;
    run.dir = shots;
    run.status = testsupport::RunQuietly(args, game);
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        Json r = Json::parse(line, nullptr, false);
        if (r.is_object()) run.trace.push_back(std::move(r));
    }
    return run;
}

int Luma(Color32 c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }
int Difference(Color32 a, Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// A change a child sees: a third of the way across a colour channel, as yellow over the blue wall
// or the ring's dark outline over white tiles is; a fading copy of a spot over itself is not.
constexpr int kSeenDifference = 85;

// The share of the screen whose colour changed by at least kSeenDifference.
double ChangedShare(const eng::Picture& a, const eng::Picture& b) {
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    long changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) changed += Difference(a.GetPixel32(x, y), b.GetPixel32(x, y)) >= kSeenDifference;
    return static_cast<double>(changed) / (static_cast<double>(a.width()) * a.height());
}

// ---- hints ----

struct HintKind {
    const char* what;
    const char* scene;
    const char* hint;
    bool blinks;  // the blinking cleaners go dark again between blinks
};

// Every hint kind over a stage that shows its targets from the start: the pieces and places of the
// sorting step (items, waste and the bin in washroom 1; cloths and the basket in washroom 6), the
// three blinking cleaners, and the pulsing puddles and spray spots.
const HintKind kHintKinds[] = {
    {"items and waste with their places", "Washroom1CleanUp", "ItemsAndTrashAndCloth", false},
    {"cloths and the basket", "Washroom6CleanUp", "ItemsAndTrashAndCloth", false},
    {"cobwebs", "Washroom1CleanUp", "CobWebs", true},
    {"dirt", "Washroom1CleanUp", "Dirt", true},
    {"wall dirt", "Washroom1CleanUp", "WallDirt", true},
    {"puddles", "Washroom1CleanUp", "WaterCleaner", false},
    {"spray spots", "Washroom6CleanUp", "WaterSprayer", false},
};

// A hint changes at least this share of the screen: 2.5 %, about 19,700 pixels at 1024 x 768, each by
// a difference a child sees (the hint of the sponge step used to change about 1,500 faint pixels at
// 1920 x 1080).
constexpr double kHintShare = 0.025;
// What the room changes by itself over the same time, and what a blink leaves between blinks.
constexpr double kStillShare = 0.002;

void PrintTo(const HintKind& kind, std::ostream* os) { *os << kind.what; }

class HintShows : public ::testing::TestWithParam<HintKind> {};

TEST_P(HintShows, ChangesAShareOfTheScreenAChildSees) {
    const HintKind& kind = GetParam();
    // The stage settles (the cover lifts, the pieces are in place); a picture, the hint, a picture
    // in the middle of the first blink or the swell of the pulse, and one between blinks.
    const Json steps = Json::array({Json{{"wait", 2.0}}, Json{{"screenshot", "before.png"}}, Json{{"wait", 0.25}},
                                    Json{{"screenshot", "during.png"}}, Json{{"wait", 0.5}},
                                    Json{{"screenshot", "between.png"}}});
    TempDir dir("wr-e2e-hints");
    bool hinted = false;
    const std::string hint = kind.hint;
    const DrawnRun run = Play(dir, kind.scene, steps, [&](const fs::path& shots) {
        if (!hinted && fs::exists(shots / "before.png")) {
            hinted = true;
            game::GameManager::Hint.Raise(hint);
        }
    });
    ASSERT_EQ(run.status, 0);
    for (const Json& p : run.Problems()) ADD_FAILURE() << p.dump();
    const auto before = run.Picture("before.png");
    const auto during = run.Picture("during.png");
    const auto between = run.Picture("between.png");
    ASSERT_TRUE(before && during && between);
    const double share = ChangedShare(*before, *during);
    EXPECT_GE(share, kHintShare) << kind.what;
    RecordProperty("changedShare", std::to_string(share));
    if (kind.blinks) EXPECT_LE(ChangedShare(*before, *between), kStillShare) << kind.what << ": dark between blinks";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HintShows, ::testing::ValuesIn(kHintKinds), [](const auto& info) {
    std::string name = info.param.what;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

TEST(HintShows, NothingChangesWithoutAHintOverTheSameTime) {
    const Json steps = Json::array({Json{{"wait", 2.0}}, Json{{"screenshot", "before.png"}}, Json{{"wait", 0.25}},
                                    Json{{"screenshot", "during.png"}}});
    TempDir dir("wr-e2e-hints");
    const DrawnRun run = Play(dir, "Washroom1CleanUp", steps, [](const fs::path&) {});
    ASSERT_EQ(run.status, 0);
    const auto before = run.Picture("before.png");
    const auto during = run.Picture("during.png");
    ASSERT_TRUE(before && during);
    EXPECT_LE(ChangedShare(*before, *during), kStillShare);
}

// ---- a wiped spot fades over the room ----

TEST(WipedDirt, AHalfFadedSpotIsLighterThanTheFullOneAndNoDarkerThanTheRoomUnderIt) {
    // The dirt cleaner is called in at once; its tip is held on the first dirt spot for 0.8 s
    // (alpha 1 to about 0.6), moved off to the mirror, where there is no dirt, and let go. The
    // pictures: the spot untouched, half faded, and the room without it.
    const Json steps = Json::array({
        Json{{"wait", 2.5}},
        Json{{"screenshot", "full.png"}},
        Json{{"press", "DirtCleanerController"}},
        Json{{"steer", "DirtCleanerController/0"}, {"to", "DirtCleanerController.Dirts[0]"}, {"seconds", 0.8}},
        Json{{"steer", "DirtCleanerController/0"}, {"to", Json::array({kWidth / 2, kHeight * 3 / 4})}, {"seconds", 0.1}},
        Json{{"release", true}},
        Json{{"wait", 1.5}},
        Json{{"screenshot", "half.png"}},
        Json{{"dump", "DirtCleanerController.Dirts[0]"}},
        Json{{"frames", 2}},
        Json{{"screenshot", "room.png"}},
    });
    TempDir dir("wr-e2e-fade");
    bool called = false, hidden = false;
    const DrawnRun run = Play(dir, "Washroom1CleanUp", steps, [&](const fs::path& shots) {
        if (!called) {
            called = true;
            game::GameManager::NewTool.Raise("DirtCleaner");
        }
        if (!hidden && fs::exists(shots / "half.png")) {
            hidden = true;
            if (auto* dirt = eng::World::FindFirst<game::DirtCleanerController>())
                if (!dirt->Dirts.empty() && dirt->Dirts[0]) dirt->Dirts[0]->gameObject().SetActive(false);
        }
    });
    ASSERT_EQ(run.status, 0);
    for (const Json& p : run.Problems()) ADD_FAILURE() << p.dump();

    // The spot was wiped about half way and kept its colour.
    const Json* dump = nullptr;
    for (const Json& r : run.trace)
        if (r["type"] == "dump") dump = &r;
    ASSERT_NE(dump, nullptr);
    ASSERT_TRUE((*dump)["found"].get<bool>());
    const Json colour = (*dump)["color"];
    EXPECT_GT(colour[3].get<double>(), 0.45);
    EXPECT_LT(colour[3].get<double>(), 0.75);
    const Json rect = (*dump)["screenRect"];

    const auto full = run.Picture("full.png");
    const auto half = run.Picture("half.png");
    const auto room = run.Picture("room.png");
    ASSERT_TRUE(full && half && room);
    // Over the pixels where the spot shows (it differs from the room), a fading spot shows less of
    // itself over the room: every colour channel between the spot's and the room's (a small
    // tolerance for rounding), and lighter than the full spot on the whole, since the dirt is darker
    // than the room.
    constexpr int kSpotShows = 40, kTolerance = 6;
    long pixels = 0, outside = 0, darker = 0;
    long fullLuma = 0, halfLuma = 0, roomLuma = 0;
    const int x0 = std::max(0, rect[0].get<int>()), y0 = std::max(0, rect[1].get<int>());
    const int x1 = std::min(kWidth, rect[2].get<int>()), y1 = std::min(kHeight, rect[3].get<int>());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color32 f = full->GetPixel32(x, y), h = half->GetPixel32(x, y), r = room->GetPixel32(x, y);
            if (Difference(f, r) < kSpotShows) continue;
            ++pixels;
            fullLuma += Luma(f);
            halfLuma += Luma(h);
            roomLuma += Luma(r);
            auto between = [](int v, int a, int b) { return v >= std::min(a, b) - kTolerance && v <= std::max(a, b) + kTolerance; };
            if (!between(h.r, f.r, r.r) || !between(h.g, f.g, r.g) || !between(h.b, f.b, r.b)) ++outside;
            if (Luma(h) < std::min(Luma(f), Luma(r)) - kTolerance) ++darker;
        }
    ASSERT_GT(pixels, 500) << "the spot shows on the screen";
    ASSERT_GT(roomLuma, fullLuma) << "the dirt is darker than the room under it";
    EXPECT_GT(halfLuma, fullLuma + (roomLuma - fullLuma) / 5) << "a half-faded spot is clearly lighter";
    EXPECT_LT(halfLuma, roomLuma) << "and not gone yet";
    EXPECT_EQ(darker, 0) << "of " << pixels << " pixels, none darker than both the spot and the room";
    EXPECT_LE(outside, pixels / 100) << "of " << pixels << " pixels, all but a few between the spot's colour and the room's";
}

}  // namespace
