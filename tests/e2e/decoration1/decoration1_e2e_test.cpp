// Decorating washroom 1 and saving the picture, played headless by the program over the shipped
// content: the script opens "Washroom1DressUp", gives the room tub 2 and background 3 (items count
// from 0) through the strips, saves the picture, and then leaves for the next washroom and comes
// back. A headless run with a data folder keeps its pictures in the gallery folder under it, where
// the saved PNG is read back.
//
// The next washroom is not shipped yet; tests/e2e/decoration1/content stands in for it with a screen
// whose one button leads back to the decoration scene, as the way back through a stage would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/assets/content.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/render/png_codec.h"
#include "game/decoration/picture_files.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_records.h"

namespace {

namespace fs = std::filesystem;
using eng::Color32;
using eng::Json;
using testsupport::TempDir;

const fs::path kHere = fs::path(WR_SOURCE_DIR) / "tests/e2e/decoration1";
const fs::path kSourceContent = fs::path(WR_SOURCE_DIR) / "content";
// Half the reference size: the canvas matches the height, so a canvas unit is half a pixel.
constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr float kPixelsPerUnit = kHeight / 1080.0f;

const std::string kTub = "DecorationController.WholeImage_renderer[0]";
const std::string kBackground = "DecorationController.WholeImage_renderer[1]";
const std::string kSink = "DecorationController.WholeImage_renderer[2]";
const std::string kMirror = "DecorationController.WholeImage_renderer[3]";
const std::string kMask = "DecorationController.MaskingImage";
const std::vector<std::string> kRoundButtons = {"Home", "ColourByNumber", "Save", "Share", "Next"};
const std::vector<std::string> kButtonArt = {"home", "colour_by_number", "save", "share", "next"};

struct SavedPicture {
    std::string album;
    std::string name;
    std::vector<uint8_t> png;
};

struct PlayedRun : testsupport::TraceRecords {
    int status = -1;
    // The pictures in the data folder's gallery after the run.
    std::vector<SavedPicture> saved;
    // The gallery names of the seconds just before and just after the run.
    std::string namedBefore, namedAfter;
    // The frames the script wrote, by file name.
    std::map<std::string, std::shared_ptr<eng::Picture>> shots;

    int Plays(const std::string& source) const { return static_cast<int>(Sounds(source, "play").size()); }
};

using testsupport::ReadJson;

// Plays scripts/decorate_and_save.json in this process as the program does headless, once for all
// the tests below.
const PlayedRun& Decorated() {
    static const PlayedRun run = [] {
        TempDir dir("wr-e2e-decoration1");
        const fs::path trace = dir / "trace.jsonl";
        const std::vector<std::string> args = {
            "--headless", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--content-dir",
            (kHere / "content").string(), "--data-dir", (dir / "data").string(), "--scene", "Washroom1DressUp",
            "--script", (kHere / "scripts/decorate_and_save.json").string(), "--trace", trace.string(),
            "--screenshot-dir", dir.path().string()};
        eng::GameDescription game = testsupport::ShippedGame();

        PlayedRun played;
        played.namedBefore = game::GalleryPictureName(game::PictureClock::Now());
        played.status = testsupport::RunQuietly(args, game);
        played.namedAfter = game::GalleryPictureName(game::PictureClock::Now());
        std::error_code ec;
        for (const auto& album : fs::directory_iterator(dir / "data/gallery", ec))
            for (const auto& file : fs::directory_iterator(album.path())) {
                std::ifstream in(file.path(), std::ios::binary);
                played.saved.push_back({album.path().filename().string(), file.path().filename().string(),
                                        {std::istreambuf_iterator<char>(in), {}}});
            }
        played.ReadFile(trace);
        for (const char* name : {"before_save.png", "saved.png", "notice_closed.png"}) {
            std::string error;
            played.shots[name] = eng::LoadPng(dir / name, &error);
            EXPECT_TRUE(played.shots[name]) << error;
        }
        return played;
    }();
    return run;
}

// Where a UI element shows on the screen, in pixels with the origin at the lower left, from its
// dump (the screen point is its pivot).
struct Placement {
    float x0, y0, x1, y1;
    bool Contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

Placement PlacementOf(const Json& dump, float pivotX = 0.5f, float pivotY = 0.5f) {
    const float w = dump["size"][0].get<float>() * kPixelsPerUnit, h = dump["size"][1].get<float>() * kPixelsPerUnit;
    const float x = dump["screen"][0].get<float>() - pivotX * w, y = dump["screen"][1].get<float>() - pivotY * h;
    return {x, y, x + w, y + h};
}

std::shared_ptr<eng::Picture> ContentPicture(const std::string& path) {
    const auto file = eng::Content::Resolve(path, {".png"});
    if (!file) {
        ADD_FAILURE() << "no picture " << path;
        return nullptr;
    }
    std::string error;
    auto picture = eng::LoadPng(*file, &error);
    EXPECT_TRUE(picture) << error;
    return picture;
}

bool Near(Color32 a, Color32 b, int tolerance = 4) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The pixel of `art`, drawn over `where`, that lands on screen pixel (x, y), if the picture is
// opaque and of one colour all around it there, so that scaling cannot change it.
std::optional<Color32> FlatPixelAt(const eng::Picture& art, const Placement& where, int x, int y) {
    const int px = static_cast<int>((x + 0.5f - where.x0) / (where.x1 - where.x0) * art.width());
    const int py = static_cast<int>((y + 0.5f - where.y0) / (where.y1 - where.y0) * art.height());
    constexpr int kAround = 4;
    if (px < kAround || py < kAround || px >= art.width() - kAround || py >= art.height() - kAround) return std::nullopt;
    const Color32 c = art.GetPixel32(px, py);
    for (int dy = -kAround; dy <= kAround; ++dy)
        for (int dx = -kAround; dx <= kAround; ++dx) {
            const Color32 n = art.GetPixel32(px + dx, py + dy);
            if (n.a != 255 || !Near(n, c, 1)) return std::nullopt;
        }
    return c;
}

// How far a picture agrees with the art drawn over a place, over the pixels where that art is flat.
struct Agreement {
    int compared = 0;
    int agreeing = 0;
    // Of those, the pixels where other art would look different, and how many of them agree.
    int distinct = 0;
    int distinctAgreeing = 0;
};

Agreement Compare(const eng::Picture& picture, const eng::Picture& art, const Placement& where, const Placement& area,
                  const eng::Picture* other = nullptr, const Placement* otherWhere = nullptr,
                  const std::function<bool(int, int)>& skip = {}) {
    Agreement a;
    for (int y = std::max(0, static_cast<int>(area.y0)); y < std::min(picture.height(), static_cast<int>(area.y1)); y += 3)
        for (int x = std::max(0, static_cast<int>(area.x0)); x < std::min(picture.width(), static_cast<int>(area.x1));
             x += 3) {
            if (skip && skip(x, y)) continue;
            const auto expected = FlatPixelAt(art, where, x, y);
            if (!expected) continue;
            const bool agrees = Near(picture.GetPixel32(x, y), *expected);
            ++a.compared;
            a.agreeing += agrees;
            if (!other) continue;
            const auto alternative = FlatPixelAt(*other, *otherWhere, x, y);
            if (alternative && !Near(*alternative, *expected, 24)) {
                ++a.distinct;
                a.distinctAgreeing += agrees;
            }
        }
    return a;
}

std::shared_ptr<eng::Picture> SavedPictureOf(const PlayedRun& run) {
    if (run.saved.size() != 1) return nullptr;
    std::string error;
    auto picture = eng::DecodePng(run.saved[0].png, &error);
    EXPECT_TRUE(picture) << error;
    return picture;
}

// ---------------------------------------------------------------------------------------------

TEST(Decoration1, TheStripsChangeTheTubAndTheBackgroundAndTheMaskSwallowsTapsOnlyDuringAChange) {
    const PlayedRun& run = Decorated();
    ASSERT_EQ(run.status, 0) << run.Trace();
    for (const Json& p : run.Problems()) ADD_FAILURE() << p.dump();

    const auto mask = run.Dumps(kMask);
    ASSERT_EQ(mask.size(), 4u) << run.Trace();
    EXPECT_EQ(mask[0]["active"], false) << "at rest";
    EXPECT_EQ(mask[1]["active"], true) << "while the tub fades in";
    EXPECT_EQ(mask[2]["active"], false) << "after the tub's change";
    EXPECT_EQ(mask[3]["active"], false) << "after the background's change";

    const auto tub = run.Dumps(kTub);
    ASSERT_GE(tub.size(), 2u);
    EXPECT_EQ(tub[0]["sprite"], "art/decoration1/TUB/2") << "the tap on item 4 during the fade reached nothing";
    EXPECT_NEAR(tub[0]["color"][3].get<float>(), 1, 1e-3);
    const Json background = run.Dumps(kBackground).at(0);
    EXPECT_EQ(background["sprite"], "art/decoration1/BG/3");
    EXPECT_NEAR(background["color"][3].get<float>(), 1, 1e-3);
    const Json layer = run.Dumps(kBackground + "/0").at(0);
    EXPECT_NEAR(layer["color"][3].get<float>(), 0, 1e-3) << "the fade-in layer is clear again";
    EXPECT_EQ(run.Dumps(kSink).at(0)["sprite"], "art/decoration1/SINK/0");
    EXPECT_EQ(run.Dumps(kMirror).at(0)["sprite"], "art/decoration1/MIRROR/0");
    // One cue for each change that happened: the tub and the background, not the swallowed tap;
    // and one as the saved picture lands in the gallery icon.
    EXPECT_EQ(run.Plays("SmallTaskDoneSound"), 3);
}

TEST(Decoration1, SavingPutsOnePictureInTheGalleryAlbumUnderTheTimeItWasTaken) {
    const PlayedRun& run = Decorated();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto records = run.Of("gallery");
    ASSERT_EQ(records.size(), 1u) << run.Trace();
    const std::string name = records[0]["name"];
    EXPECT_EQ(records[0]["album"], "GlintoraSS");
    EXPECT_EQ(records[0]["file"], name);
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.png)"))) << name;
    // The names sort as the times do, so the picture's lies between the run's first and last second.
    EXPECT_LE(run.namedBefore, name);
    EXPECT_LE(name, run.namedAfter);

    ASSERT_EQ(run.saved.size(), 1u);
    EXPECT_EQ(run.saved[0].album, "GlintoraSS");
    EXPECT_EQ(run.saved[0].name, name);
    EXPECT_EQ(run.Plays("ScreenShotSound"), 1);
    EXPECT_TRUE(run.Of("file").empty()) << "a saved picture goes to the gallery only, not to private storage";
    EXPECT_TRUE(run.Of("share").empty());
}

TEST(Decoration1, TheSavedPictureIsTheWashroomUpToMaxPointWithTheChosenTubAndWithoutTheButtons) {
    const PlayedRun& run = Decorated();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto picture = SavedPictureOf(run);
    ASSERT_TRUE(picture);
    const Json maxPoint = run.Dumps("DecorationController.MaxPoint").at(0);
    EXPECT_EQ(picture->width(), static_cast<int>(std::abs(maxPoint["screen"][0].get<float>())));
    EXPECT_EQ(picture->height(), static_cast<int>(std::abs(maxPoint["screen"][1].get<float>())));
    EXPECT_EQ(picture->height(), kHeight) << "the washroom is taken to the top of the screen";
    EXPECT_LT(picture->width(), kWidth) << "and not the strips beside it";

    // Where the tub is, the picture shows the chosen tub, also where the first one looks different.
    const Placement tub = PlacementOf(run.Dumps(kTub).at(1));
    const auto chosen = ContentPicture("art/decoration1/TUB/2");
    const auto first = ContentPicture("art/decoration1/TUB/0");
    ASSERT_TRUE(chosen && first);
    const Agreement onTub = Compare(*picture, *chosen, tub, tub, first.get(), &tub);
    EXPECT_GT(onTub.compared, 400);
    EXPECT_GE(onTub.agreeing, onTub.compared * 97 / 100) << onTub.agreeing << " of " << onTub.compared;
    EXPECT_GT(onTub.distinct, onTub.compared / 3);
    EXPECT_GE(onTub.distinctAgreeing, onTub.distinct * 97 / 100);

    // Everywhere else but the sink and the mirror, the chosen background shows: under the strips'
    // place and under each round button, which were hidden while the picture was taken.
    const Placement room = PlacementOf(run.Dumps(kBackground).at(0));
    const auto wall = ContentPicture("art/decoration1/BG/3");
    ASSERT_TRUE(wall);
    const std::vector<Placement> parts = {tub, PlacementOf(run.Dumps(kSink).at(0)), PlacementOf(run.Dumps(kMirror).at(0))};
    const auto onAPart = [&parts](int x, int y) {
        for (const Placement& p : parts)
            if (p.Contains(x, y)) return true;
        return false;
    };
    const Placement whole{0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())};
    const Agreement onWalls = Compare(*picture, *wall, room, whole, nullptr, nullptr, onAPart);
    EXPECT_GT(onWalls.compared, 5000);
    EXPECT_GE(onWalls.agreeing, onWalls.compared * 97 / 100) << onWalls.agreeing << " of " << onWalls.compared;

    for (size_t i = 0; i < kRoundButtons.size(); ++i) {
        SCOPED_TRACE(kRoundButtons[i]);
        const Placement button = PlacementOf(run.Dumps("@Canvas/Buttons/" + kRoundButtons[i]).at(0));
        ASSERT_LT(button.x1, picture->width()) << "the button lies over the washroom";
        const auto art = ContentPicture("art/decoration1/" + kButtonArt[i]);
        ASSERT_TRUE(art);
        const Agreement under = Compare(*picture, *wall, room, button, art.get(), &button, onAPart);
        EXPECT_GT(under.distinct, 30) << "the button would show";
        EXPECT_GE(under.distinctAgreeing, under.distinct * 95 / 100) << under.distinctAgreeing << " of " << under.distinct;
    }
    EXPECT_EQ(run.Dumps("@Canvas/Buttons").at(0)["active"], true) << "the buttons are back after the capture";
    EXPECT_EQ(run.Dumps("@Canvas/Panel").at(0)["active"], true) << "and so are the strips";
}

TEST(Decoration1, TheSavedNoticeShowsAfterTheSaveAndGoesAgain) {
    const PlayedRun& run = Decorated();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto before = run.shots.at("before_save.png"), saved = run.shots.at("saved.png"),
               closed = run.shots.at("notice_closed.png");
    ASSERT_TRUE(before && saved && closed);
    // The notice, the headline of the saved card, hangs from its upper left corner. Once the picture
    // has landed, the card shows white where the wall was, with dark letters on it.
    const Placement notice = PlacementOf(run.Dumps("@Canvas/SavedNotice").at(0), 0, 1);
    const auto count = [&](const eng::Picture& a, auto&& is) {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(notice.y0)); y < std::min(a.height(), static_cast<int>(notice.y1)); ++y)
            for (int x = std::max(0, static_cast<int>(notice.x0)); x < std::min(a.width(), static_cast<int>(notice.x1)); ++x)
                n += is(a.GetPixel32(x, y));
        return n;
    };
    const auto white = [](Color32 c) { return c.r >= 245 && c.g >= 245 && c.b >= 245; };
    const auto dark = [](Color32 c) { return c.r + c.g + c.b < 3 * 110; };
    const int area = static_cast<int>((notice.x1 - notice.x0) * (notice.y1 - notice.y0));
    EXPECT_GT(count(*saved, white), area / 2) << "the card";
    EXPECT_GT(count(*saved, dark), 300) << "dark letters on it";
    int left = 0;
    for (int y = 0; y < before->height(); ++y)
        for (int x = 0; x < before->width(); ++x) left += !Near(before->GetPixel32(x, y), closed->GetPixel32(x, y), 2);
    EXPECT_EQ(left, 0) << "and all of it is gone two seconds after the save";
}

TEST(Decoration1, TheChosenPartsAreKeptWhenTheSceneIsEnteredAgainInTheSameRun) {
    const PlayedRun& run = Decorated();
    ASSERT_EQ(run.status, 0) << run.Trace();
    // The decoration scene was left for the next washroom and entered again through the changer.
    std::vector<std::string> loads;
    for (const Json& r : run.Of("scene"))
        if (r["event"] == "loaded") loads.push_back(r["name"].get<std::string>() + " " + r["via"].get<std::string>());
    const std::vector<std::string> expected = {"Splash direct", "Washroom1DressUp direct", "Washroom2CleanUp changer",
                                               "Washroom1DressUp changer"};
    EXPECT_EQ(loads, expected) << run.Trace();

    EXPECT_EQ(run.Dumps(kTub).back()["sprite"], "art/decoration1/TUB/2");
    EXPECT_EQ(run.Dumps(kBackground).back()["sprite"], "art/decoration1/BG/3");
    EXPECT_EQ(run.Dumps(kSink).back()["sprite"], "art/decoration1/SINK/0");
    EXPECT_EQ(run.Dumps(kMirror).back()["sprite"], "art/decoration1/MIRROR/0");
}

}  // namespace
