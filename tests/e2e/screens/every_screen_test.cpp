// Every shipped scene at the four screen shapes players hold (4:3, 16:10, 16:9, 21:9), played
// headless by the program over the shipped content: after the scene has settled, every button and
// toggle that shows, every piece to sort or mend, every place an instrument or piece goes to and
// every spot an instrument cleans lies inside the screen, and no two buttons that show and answer presses overlap. The
// scenes are read from content/scenes, so every scene that ships is covered (the showcase is a
// drawing test, not a scene a player meets). The panels the game opens over scenes (the grown-up
// gate, the share sheet) are checked the same way at the four shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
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

const fs::path kSourceContent = fs::path(WR_SOURCE_DIR) / "content";

struct Shape {
    const char* name;
    int width, height;
};
const Shape kShapes[] = {{"4x3", 1024, 768}, {"16x10", 1280, 800}, {"16x9", 1280, 720}, {"21x9", 1680, 720}};

std::vector<std::string> ShippedScenes() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kSourceContent / "scenes"))
        if (entry.path().extension() == ".json" && entry.path().stem() != "Showcase")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the script asks about, by role. Numbered selectors past the last existing component dump as
// not found and are skipped.
constexpr int kMany = 40;
struct Probe {
    std::string selector;
    enum Role { Button, Instrument, Piece, Target } role;
};

std::vector<Probe> Probes() {
    std::vector<Probe> out;
    for (int k = 0; k < kMany; ++k) {
        const std::string n = "#" + std::to_string(k);
        out.push_back({"Selectable" + n, Probe::Button});
        out.push_back({"InstrumentBaseController" + n, Probe::Instrument});
        out.push_back({"InstrumentBaseController" + n + ".TargetPosition", Probe::Target});
        for (const char* piece : {"ItemPiece", "WastePiece", "ReplacementPart"}) out.push_back({piece + n, Probe::Piece});
        for (const char* piece : {"ItemPiece", "ReplacementPart"})
            out.push_back({piece + n + ".ReferenceItem", Probe::Target});
    }
    // The spots each wipe cleaner cleans.
    for (const char* list : {"DirtCleanerController.Dirts", "WebCleanerController.CobWebs",
                             "WallDirtCleanerController.WallDirts", "WaterCleanerController.Waters"})
        for (int i = 0; i < 12; ++i) out.push_back({std::string(list) + "[" + std::to_string(i) + "]", Probe::Target});
    return out;
}

struct Box {
    float x0, y0, x1, y1;
    bool Inside(float w, float h) const { return x0 >= -1 && y0 >= -1 && x1 <= w + 1 && y1 <= h + 1; }
    bool Overlaps(const Box& o) const { return x0 < o.x1 - 1 && o.x0 < x1 - 1 && y0 < o.y1 - 1 && o.y0 < y1 - 1; }
    // A cover that takes the taps of the button under it (a washroom's lock) is the same control.
    bool Same(const Box& o) const {
        return std::fabs(x0 - o.x0) < 1 && std::fabs(y0 - o.y0) < 1 && std::fabs(x1 - o.x1) < 1 && std::fabs(y1 - o.y1) < 1;
    }
    std::string Text() const {
        return "[" + std::to_string(int(x0)) + ", " + std::to_string(int(y0)) + ", " + std::to_string(int(x1)) + ", " +
               std::to_string(int(y1)) + "]";
    }
};

// Plays `script` in `scene` at that screen shape, headless and without drawing, and gives its trace.
testsupport::TraceRecords PlayAt(const std::string& scene, const Shape& shape, const Json& script) {
    testsupport::TempDir dir("wr-e2e-screens");
    std::ofstream(dir / "script.json") << script.dump();
    const fs::path trace = dir / "trace.jsonl";
    const std::vector<std::string> args = {
        // Long frames: the scene settles in fewer of them; nothing is drawn, since only the dumps are read.
        "--headless", "--no-draw", "--fixed-dt", "0.05", "--size", std::to_string(shape.width) + "x" + std::to_string(shape.height),
        "--data-dir", (dir / "data").string(), "--scene", scene, "--script", (dir / "script.json").string(),
        "--trace", trace.string()};
    eng::GameDescription game = testsupport::ShippedGame();
    eng::Platform::UseRecordingBackends();
    const int status = testsupport::RunQuietly(args, game);
    testsupport::TraceRecords run;
    run.ReadFile(trace);
    EXPECT_EQ(status, 0) << run.Trace();
    return run;
}

class EveryScreen : public ::testing::TestWithParam<std::tuple<std::string, Shape>> {};

TEST_P(EveryScreen, WhatAChildSeesAndTouchesIsOnTheScreenAndNoButtonCoversAnother) {
    const auto& [scene, shape] = GetParam();
    const std::vector<Probe> probes = Probes();
    Json selectors = Json::array();
    for (const Probe& p : probes) selectors.push_back(p.selector);
    const testsupport::TraceRecords run = PlayAt(scene, shape, Json::array({{{"wait", 3}}, {{"dump", selectors}}}));

    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    ASSERT_FALSE(run.Where({{"type", "scene"}, {"name", scene}, {"event", "loaded"}}).empty()) << run.Trace();
    // Instruments and pieces are buttons too; an instrument waits off the screen until its turn, so
    // it is checked by the place it goes to, and a piece by itself.
    std::vector<std::string> instruments;
    for (const Probe& p : probes)
        if (p.role == Probe::Instrument)
            for (const Json& d : run.Dumps(p.selector))
                if (d["found"].get<bool>()) instruments.push_back(d["name"].get<std::string>() + d.value("screenRect", Json()).dump());
    std::vector<std::pair<std::string, Box>> buttons;
    for (const Probe& p : probes) {
        const auto dumps = run.Dumps(p.selector);
        ASSERT_EQ(dumps.size(), 1u) << p.selector;
        const Json& d = dumps[0];
        if (!d["found"].get<bool>() || !d.contains("screenRect")) continue;
        // A button counts while it shows; pieces and the places and spots they go to count as soon
        // as they exist, since the views that hold them all come into sight.
        if (p.role == Probe::Instrument) continue;
        if (p.role == Probe::Button && !d["active"].get<bool>()) continue;
        const std::string key = d["name"].get<std::string>() + d["screenRect"].dump();
        if (p.role == Probe::Button && std::count(instruments.begin(), instruments.end(), key)) continue;
        const Json& r = d["screenRect"];
        const Box box{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
        if (box.x1 - box.x0 < 1 || box.y1 - box.y0 < 1) continue;  // a marker, not a picture
        const std::string what = p.selector + " (" + d["name"].get<std::string>() + ")";
        EXPECT_TRUE(box.Inside(w, h)) << what << " lies at " << box.Text() << ", off the screen";
        // A button switched off (the lock over a locked washroom) answers no press of its own.
        if (p.role == Probe::Button && d.value("interactable", true)) buttons.emplace_back(what, box);
    }
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i].second.Overlaps(buttons[j].second) && !buttons[i].second.Same(buttons[j].second))
                << buttons[i].first << " " << buttons[i].second.Text() << " and " << buttons[j].first << " "
                << buttons[j].second.Text() << " overlap";
}

INSTANTIATE_TEST_SUITE_P(ShippedScenes, EveryScreen,
                         ::testing::Combine(::testing::ValuesIn(ShippedScenes()), ::testing::ValuesIn(kShapes)),
                         [](const auto& info) {
                             // Scene names may hold spaces ("3D Scene"); test names may not.
                             std::string name = std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
                             return name;
                         });

// The panels the game opens over a scene: the grown-up gate over the main menu, the share sheet over
// a decoration scene. Their buttons lie inside the screen and apart, and the panel is whole.
struct Overlay {
    const char* name;
    const char* scene;
    const char* open;  // the button that opens it
    const char* panel;
    std::vector<std::string> buttons;
};

std::vector<Overlay> Overlays() {
    Overlay gate{"Gate", "MainMenu", "!OnRate", "@ParentalGate/Panel", {"@ParentalGate/Panel/Close"}};
    for (int d = 1; d <= 9; ++d) gate.buttons.push_back("!OnDigit=" + std::to_string(d));
    const Overlay sheet{"ShareSheet", "Washroom1DressUp", "!OnShare", "@ShareSheet/Panel",
                        {"!OnOpenFolder", "@ShareSheet/Panel/Close"}};
    return {gate, sheet};
}

class EveryScreenOverlay : public ::testing::TestWithParam<std::tuple<Overlay, Shape>> {};

TEST_P(EveryScreenOverlay, ThePanelAndItsButtonsAreOnTheScreenAndApart) {
    const auto& [overlay, shape] = GetParam();
    Json selectors = Json::array({overlay.panel});
    for (const std::string& b : overlay.buttons) selectors.push_back(b);
    const testsupport::TraceRecords run =
        PlayAt(overlay.scene, shape, Json::array({{{"wait", 3}}, {{"tap", overlay.open}}, {{"wait", 1}}, {{"dump", selectors}}}));
    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    std::vector<std::pair<std::string, Box>> boxes;
    for (const Json& selector : selectors) {
        const auto dumps = run.Dumps(selector.get<std::string>());
        ASSERT_EQ(dumps.size(), 1u) << selector;
        ASSERT_EQ(dumps[0]["found"], true) << selector << "\n" << run.Trace();
        const Json& r = dumps[0]["screenRect"];
        const Box box{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
        EXPECT_TRUE(box.Inside(w, h)) << selector << " lies at " << box.Text() << ", off the screen";
        // Touch targets of at least 160 canvas units stay at least 60 pixels on the smallest screen.
        if (selector != overlay.panel) {
            EXPECT_GE(box.x1 - box.x0, 60) << selector;
            boxes.emplace_back(selector.get<std::string>(), box);
        }
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].second.Overlaps(boxes[j].second)) << boxes[i].first << " and " << boxes[j].first << " overlap";
}

INSTANTIATE_TEST_SUITE_P(Panels, EveryScreenOverlay, ::testing::Combine(::testing::ValuesIn(Overlays()), ::testing::ValuesIn(kShapes)),
                         [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

}  // namespace

namespace {

// The working face of each wipe tool's picture, in its pixels from the upper left: the duster of
// the cobweb brush, the green scrubbing side of the sponge, the mop's strands, the wall brush's
// round head.
struct Head {
    const char* sprite;
    float x0, y0, x1, y1;
};
const Head kHeads[] = {{"art/washroom1/web_cleaner_0", 30, 12, 210, 196},
                       {"art/washroom1/dirt_cleaner_0", 40, 218, 260, 268},
                       {"art/washroom1/water_cleaner_0", 47, 420, 253, 528},
                       {"art/washroom1/wall_cleaner_0", 48, 48, 188, 188}};

const char* const kWipeTools[] = {"WebCleanerController", "DirtCleanerController", "WaterCleanerController",
                                  "WallDirtCleanerController"};

void ForEachObject(const Json& o, const std::function<void(const Json&)>& f) {
    f(o);
    for (const Json& c : o.value("children", Json::array())) ForEachObject(c, f);
}

}  // namespace

// Where the tool's tip (its child 0) sits is where it cleans; it must be on the part of the picture
// that looks like it cleans, in every stage that ships.
TEST(WipeTools, EveryTipLiesOnTheWorkingFaceOfItsPicture) {
    int tools = 0;
    for (const std::string& scene : ShippedScenes()) {
        const Json file = testsupport::ReadJson(kSourceContent / "scenes" / (scene + ".json"));
        for (const Json& root : file.value("objects", Json::array()))
            ForEachObject(root, [&](const Json& o) {
                bool wipe = false;
                std::string sprite;
                for (const Json& c : o.value("components", Json::array())) {
                    const std::string type = c.value("type", "");
                    wipe = wipe || std::count(std::begin(kWipeTools), std::end(kWipeTools), type);
                    if (type == "Image") sprite = c.value("sprite", "");
                }
                if (!wipe) return;
                ++tools;
                const std::string what = scene + ": " + o.value("name", "") + " (" + sprite + ")";
                const Head* head = nullptr;
                for (const Head& h : kHeads)
                    if (sprite == h.sprite) head = &h;
                ASSERT_TRUE(head) << what << ": a tool picture this test does not know";
                ASSERT_FALSE(o.value("children", Json::array()).empty()) << what << " has no tip";
                const Json& tip = o["children"][0];
                const Json size = o["rect"]["size"];
                const Json at = tip.value("rect", Json::object()).value("anchoredPosition", Json::array({0, 0}));
                std::string error;
                // The picture is drawn over the tool's rectangle, its centre at the rectangle's centre.
                const auto picture = eng::LoadPng(fs::path(WR_BINARY_DIR) / "content" / (sprite + ".png"), &error);
                ASSERT_TRUE(picture) << what << ": " << error;
                const float sx = picture->width() / size[0].get<float>(), sy = picture->height() / size[1].get<float>();
                const float px = picture->width() / 2.0f + at[0].get<float>() * sx;
                const float py = picture->height() / 2.0f - at[1].get<float>() * sy;
                EXPECT_TRUE(px >= head->x0 && px <= head->x1 && py >= head->y0 && py <= head->y1)
                    << what << ": the tip is at (" << px << ", " << py << ") of the picture, off its working face";
                const int ix = std::clamp(static_cast<int>(px), 0, picture->width() - 1);
                const int iy = std::clamp(picture->height() - 1 - static_cast<int>(py), 0, picture->height() - 1);
                EXPECT_GT(picture->GetPixel32(ix, iy).a, 0) << what << ": the tip is on a see-through pixel";
            });
    }
    EXPECT_GT(tools, 0) << "no stage with wipe tools ships";
}
