// Whole runs of the program over the shipped content: the first scene, the loading screen, the main
// menu and washroom selection, played headless by the scripts in scripts/ and checked through the
// trace they write. The content is the real one (the build's content folder and the source's
// content/), so these runs see what a player sees.
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_records.h"
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "game/shell/global_values.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;

const fs::path kScripts = fs::path(WR_SOURCE_DIR) / "tests/e2e/shell/scripts";
const fs::path kSourceContent = fs::path(WR_SOURCE_DIR) / "content";
constexpr float kFrame = 1.0f / 60;

// Every audio source of the sound controller, by the name of its field (and object).
const std::vector<std::string> kSources = {
    "ClickSound", "ScreenShotSound", "SmallTaskDoneSound", "TaskDoneSound", "ToolCompletionSound", "DustBinSound",
    "ClouthSound", "HomeSound", "Stage1Sound", "Stage2Sound", "Stage3Sound", "Stage4Sound", "Stage5Sound",
    "Stage6Sound", "Stage7Sound", "Stage8Sound", "DirtCleanerSound", "WaterCleanerSound", "WebCleanerSound",
    "SpraySound", "HarpicCleaner", "FlushSound", "WaterSuction"};

using testsupport::TempDir;

using testsupport::ReadJson;

// A scene the content ships (stages and the 3D mode come with later work).
bool Shipped(const std::string& scene) { return fs::exists(kSourceContent / "scenes" / (scene + ".json")); }

struct PlayedRun : testsupport::TraceRecords {
    int status = -1;
};

// Plays a script of scripts/ (with `extraSteps` after its own) in this process as the program does,
// headless, with preferences and storage in `dataDir` (a fresh folder when none is given).
PlayedRun Play(const std::string& script, const std::vector<Json>& extraSteps = {}, const fs::path& dataDir = {},
               const std::vector<std::string>& moreArgs = {}) {
    TempDir dir;
    Json steps = ReadJson(kScripts / script);
    for (const Json& s : extraSteps) steps.push_back(s);
    const fs::path scriptFile = dir.path() / script;
    std::ofstream(scriptFile) << steps.dump(2);
    const fs::path trace = dir.path() / "trace.jsonl";
    const fs::path data = dataDir.empty() ? dir.path() / "data" : dataDir;

    eng::GameDescription game = testsupport::ShippedGame();
    // A smaller screen than the reference draws faster; the canvases scale to it, and the
    // scripts find everything by selector.
    std::vector<std::string> args = {"--headless", "--size", "960x540", "--data-dir", data.string(),
                                     "--script", scriptFile.string(), "--trace", trace.string()};
    args.insert(args.end(), moreArgs.begin(), moreArgs.end());
    PlayedRun run;
    run.status = testsupport::RunQuietly(args, game);
    run.ReadFile(trace);
    return run;
}

float Alpha(const Json& dump) { return dump["color"][3].get<float>(); }
float Fill(const Json& dump) { return dump["fill"].get<float>(); }
float ScaleX(const Json& dump) { return dump["scale"][0].get<float>(); }
float Time(const Json& record) { return record["t"].get<float>(); }

// The scene changer was asked for `scene`: it changes to it when the content ships it, and
// otherwise says so in an error line and stays where it is.
void ExpectChangeAskedFor(const PlayedRun& run, const std::string& scene) {
    if (Shipped(scene)) {
        auto records = run.SceneRecords(scene);
        ASSERT_FALSE(records.empty()) << scene << "\n" << run.Trace();
        EXPECT_EQ(records[0]["event"], "load_start");
        EXPECT_EQ(records[0]["via"], "changer");
        return;
    }
    EXPECT_EQ(run.Logs("error", "there is no scene \"" + scene + "\"").size(), 1u) << run.Trace();
    EXPECT_TRUE(run.SceneRecords(scene).empty()) << run.Trace();
}

// ---------------------------------------------------------------------------------------------
// Start-up

const PlayedRun& StartUp() {
    static const PlayedRun run = Play("startup.json");
    return run;
}

TEST(StartUp, TheSplashLoadsDirectlyAndTheChangerBringsTheMainMenu) {
    const PlayedRun& run = StartUp();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const std::vector<Json> scenes = run.Of("scene");
    const std::vector<std::vector<std::string>> expected = {{"Splash", "load_start", "direct"},
                                                            {"Splash", "loaded", "direct"},
                                                            {"MainMenu", "load_start", "changer"},
                                                            {"MainMenu", "loaded", "changer"}};
    ASSERT_EQ(scenes.size(), expected.size()) << run.Trace();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(scenes[i]["name"], expected[i][0]) << i;
        EXPECT_EQ(scenes[i]["event"], expected[i][1]) << i;
        EXPECT_EQ(scenes[i]["via"], expected[i][2]) << i;
    }
    // The cover takes about a second to close before the menu starts loading.
    EXPECT_NEAR(Time(scenes[2]), 1.0f, 0.1f);
    EXPECT_TRUE(run.Logs("error", "").empty()) << run.Trace();
    EXPECT_TRUE(run.Logs("warning", "").empty()) << run.Trace();
}

TEST(StartUp, TheLoadingScreenCoversFillsItsBarAndUncovers) {
    const PlayedRun& run = StartUp();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const std::vector<Json> cover = run.Dumps("SceneChangeController/0");
    const std::vector<Json> bar = run.Dumps("SceneChangeController/0/0/0");
    ASSERT_EQ(cover.size(), 5u) << run.Trace();
    ASSERT_EQ(bar.size(), 4u) << run.Trace();
    const float loaded = Time(run.SceneRecords("MainMenu").at(1));

    // At rest before the first frame: a transparent cover and an empty, opaque bar.
    EXPECT_EQ(Alpha(cover[0]), 0);
    EXPECT_EQ(Fill(bar[0]), 0);
    EXPECT_EQ(Alpha(bar[0]), 1);
    // Covering: the alpha grows with the frame time.
    EXPECT_NEAR(Alpha(cover[1]), Time(cover[1]), 2 * kFrame);
    // The menu is loaded behind a full cover and a full bar.
    EXPECT_GE(Alpha(cover[2]), 1);
    EXPECT_EQ(Fill(bar[1]), 1);
    // Half-way through uncovering; the bar fades twice as fast and stays full until the reset.
    EXPECT_NEAR(Alpha(cover[3]), 1 - (Time(cover[3]) - loaded), 3 * kFrame);
    EXPECT_GT(Alpha(cover[3]), 0.3f);
    EXPECT_LT(Alpha(bar[2]), Alpha(cover[3]) - 0.3f);
    EXPECT_EQ(Fill(bar[2]), 1);
    // At rest again.
    EXPECT_EQ(Alpha(cover[4]), 0);
    EXPECT_EQ(Fill(bar[3]), 0);
    EXPECT_EQ(Alpha(bar[3]), 1);
}

TEST(StartUp, TheChangerAndTheSoundControllerOutliveTheSplash) {
    const PlayedRun& run = StartUp();
    ASSERT_EQ(run.status, 0) << run.Trace();
    EXPECT_EQ(run.Dumps("@SceneChanger").at(0)["found"], true);
    EXPECT_EQ(run.Dumps("@SoundController").at(0)["found"], true);
    EXPECT_EQ(run.Dumps("@Splash").at(0)["found"], false) << "the splash's own objects go with it";
    // The menu starts its music once it is there, and nothing else plays at start.
    const auto home = run.Sounds("HomeSound", "play");
    ASSERT_EQ(home.size(), 1u);
    EXPECT_GE(Time(home[0]), Time(run.SceneRecords("MainMenu").at(1)));
    for (const Json& s : run.Of("sound"))
        EXPECT_TRUE(s["action"] == "stop" || s["source"] == "HomeSound") << s.dump();
}

// ---------------------------------------------------------------------------------------------
// Touches during a change

TEST(SceneChange, ATouchDuringAChangeReachesNoButtonOfEitherScene) {
    const PlayedRun run = Play("touch_during_change.json");
    ASSERT_EQ(run.status, 0) << run.Trace();
    // The play button was tapped while the menu was still being uncovered, and again at rest;
    // the music switch while the cover closed over the menu; the selection screen's back button
    // while it was being uncovered. Only the play button at rest did anything.
    const std::vector<Json> cover = run.Dumps("SceneChangeController/0");
    ASSERT_EQ(cover.size(), 3u);
    EXPECT_GT(Alpha(cover[0]), 0.5f) << "the first tap came while the menu was still covered";
    EXPECT_GT(Alpha(cover[1]), 0.5f) << "the back button was tapped while the selection was still covered";
    EXPECT_EQ(Alpha(cover[2]), 0);

    EXPECT_EQ(run.Sounds("ClickSound", "play").size(), 1u) << run.Trace();
    EXPECT_TRUE(run.Sounds("ClickSound", "mute").empty()) << "the music switch was not reached";
    EXPECT_EQ(run.SceneRecords("WashroomSelection").size(), 2u) << run.Trace();
    EXPECT_EQ(run.SceneRecords("MainMenu").size(), 2u) << "only the first change led to the menu\n" << run.Trace();
    EXPECT_TRUE(run.Logs("info", "already under way").empty()) << run.Trace();
    EXPECT_EQ(run.Dumps("SelectionScene").at(0)["found"], true);
}

// ---------------------------------------------------------------------------------------------
// Washroom selection

const PlayedRun& Selection() {
    static const PlayedRun run = Play("washroom_selection.json");
    return run;
}

TEST(WashroomSelection, PlayLeadsThereThroughTheChanger) {
    const PlayedRun& run = Selection();
    ASSERT_EQ(run.status, 0) << run.Trace();
    // Two visits: before the back key and after playing again.
    const auto records = run.SceneRecords("WashroomSelection");
    ASSERT_EQ(records.size(), 4u) << run.Trace();
    EXPECT_EQ(records[0]["via"], "changer");
    EXPECT_EQ(records[2]["via"], "changer");
    const auto clicks = run.Sounds("ClickSound", "play");
    ASSERT_FALSE(clicks.empty());
    EXPECT_LE(Time(clicks[0]), Time(records[0])) << "the play button's click comes with the request";
}

TEST(WashroomSelection, ALockedWashroomLoadsNothingAndTheFirstOneAsksForItsStage) {
    const PlayedRun& run = Selection();
    ASSERT_EQ(run.status, 0) << run.Trace();
    // At a fresh start only the first washroom is open.
    EXPECT_EQ(run.Dumps("@Canvas/Washrooms/Washroom1/Lock").at(0)["active"], false);
    EXPECT_EQ(run.Dumps("@Canvas/Washrooms/Washroom2/Lock").at(0)["active"], true);

    // Clicks: play, the back key, play, "no" on the rating prompt of the second visit, washroom 1;
    // the locked washroom gives none.
    EXPECT_EQ(run.Sounds("ClickSound", "play").size(), 5u) << run.Trace();
    EXPECT_TRUE(run.SceneRecords("Washroom2CleanUp").empty()) << run.Trace();
    EXPECT_TRUE(run.Logs("error", "Washroom2CleanUp").empty()) << run.Trace();
    ExpectChangeAskedFor(run, "Washroom1CleanUp");
    if (!Shipped("Washroom1CleanUp")) {
        EXPECT_EQ(run.Dumps("SelectionScene").at(0)["found"], true) << "the selection screen stays";
        EXPECT_EQ(Alpha(run.Dumps("SceneChangeController/0").at(0)), 0) << "and the loading screen at rest";
    }
}

TEST(WashroomSelection, TheBackKeyLeadsBackToTheMainMenu) {
    const PlayedRun& run = Selection();
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto menu = run.SceneRecords("MainMenu");
    ASSERT_EQ(menu.size(), 4u) << run.Trace();
    EXPECT_EQ(menu[2]["event"], "load_start");
    EXPECT_EQ(menu[2]["via"], "changer");
    EXPECT_GT(Time(menu[2]), Time(run.SceneRecords("WashroomSelection").at(1)));
    EXPECT_EQ(run.Dumps("MainMenuAnimationController").at(0)["found"], true);
}

// ---------------------------------------------------------------------------------------------
// The rating prompt

TEST(RatingPrompt, OpensOnEverySecondVisitUntilThePlayerAgreesAndNeverInALaterRun) {
    TempDir data;
    const PlayedRun run = Play("rating.json", {}, data.path());
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto panel = run.Dumps("SelectionScene.ratePanel");
    const auto star = run.Dumps("SelectionScene.ratePanel/0/0/4");
    // Visits 1 to 4, with the answers no (visit 2) and yes (visit 4) after the prompt opened.
    ASSERT_EQ(panel.size(), 6u) << run.Trace();
    ASSERT_EQ(star.size(), 4u);
    const std::vector<float> opened = {0, 1, 0, 1};
    for (size_t v = 0; v < 4; ++v) {
        const Json& seen = panel[v < 2 ? v : v + 1];
        EXPECT_NEAR(ScaleX(seen), opened[v], 0.01f) << "visit " << v + 1;
        EXPECT_NEAR(ScaleX(star[v]), opened[v], 0.01f) << "the last star, visit " << v + 1;
    }
    EXPECT_NEAR(Alpha(panel[1]), 0.7f, 0.02f) << "the backdrop dims the screen";
    // No closes it and clears the backdrop; yes does too, after opening the store page for good.
    EXPECT_NEAR(ScaleX(panel[2]), 0, 0.01f);
    EXPECT_EQ(Alpha(panel[2]), 0);
    EXPECT_NEAR(ScaleX(panel[5]), 0, 0.01f);
    const std::string store = ReadJson(kSourceContent / "settings.json")["storeLink"];
    const auto links = run.Of("link");
    ASSERT_EQ(links.size(), 1u) << run.Trace();
    EXPECT_EQ(links[0]["url"], store);
    const auto prefs = run.Of("pref");
    ASSERT_EQ(prefs.size(), 1u) << run.Trace();
    EXPECT_EQ(prefs[0]["key"], "Rated");
    EXPECT_EQ(prefs[0]["value"], 1);

    const PlayedRun later = Play("rating_next_run.json", {}, data.path());
    ASSERT_EQ(later.status, 0) << later.Trace();
    const auto again = later.Dumps("SelectionScene.ratePanel");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(ScaleX(again[1]), 0) << "the second visit of a later run asks no more";
}

// ---------------------------------------------------------------------------------------------
// The music switch

TEST(MusicSwitch, MutesEverySourceForTheRestOfTheRunAndUnmutesThemAgain) {
    const PlayedRun run = Play("music.json");
    ASSERT_EQ(run.status, 0) << run.Trace();
    std::set<std::string> muted, unmuted;
    float mutedAt = -1, unmutedAt = -1;
    for (const Json& s : run.Of("sound")) {
        if (s["action"] == "mute") {
            EXPECT_TRUE(muted.insert(s["source"]).second) << "muted twice: " << s.dump();
            mutedAt = Time(s);
        }
        if (s["action"] == "unmute") {
            EXPECT_TRUE(unmuted.insert(s["source"]).second) << "unmuted twice: " << s.dump();
            unmutedAt = Time(s);
        }
    }
    const std::set<std::string> all(kSources.begin(), kSources.end());
    EXPECT_EQ(muted, all);
    EXPECT_EQ(unmuted, all);
    EXPECT_LT(mutedAt, unmutedAt);
    // Muted sources still play their cues in game time: the play button's click went on.
    bool clickWhileMuted = false;
    for (const Json& c : run.Sounds("ClickSound", "play")) clickWhileMuted |= Time(c) > mutedAt && Time(c) < unmutedAt;
    EXPECT_TRUE(clickWhileMuted);
    // The off mark shows at once, again when the menu comes back, and goes with the second click.
    const auto mark = run.Dumps("@Canvas/MusicButton/Icon/Off");
    ASSERT_EQ(mark.size(), 3u);
    EXPECT_EQ(mark[0]["active"], true);
    EXPECT_EQ(mark[1]["active"], true);
    EXPECT_EQ(mark[2]["active"], false);
}

// ---------------------------------------------------------------------------------------------
// The 3D washrooms

TEST(Menu3D, EachWashroomButtonChoosesItsWashroomAndAsksForThe3DScene) {
    // The first washroom's number is also the value a run starts with; the other two show that the
    // button's place is what is stored.
    for (int k : {2, 1, 0}) {
        SCOPED_TRACE("3D washroom " + std::to_string(k));
        const std::string button = "!SelectedCatagoryFor3D#" + std::to_string(k);
        // The scene changer covers the menu before it starts loading the 3D scene.
        const PlayedRun run =
            Play("menu_3d.json", {{{"dump", button}},
                                  {{"tap", button}},
                                  {{"until", {{"type", "scene"}, {"name", "3D Scene"}, {"event", "load_start"}}}, {"timeout", 5}}});
        ASSERT_EQ(run.status, 0) << run.Trace();
        // The 3D type icon opened the panel of 3D washrooms in place of the type icons.
        EXPECT_EQ(run.Dumps("@Canvas/CategoryTypes").at(0)["active"], false);
        EXPECT_EQ(run.Dumps("@Canvas/CategoryPanels/Panel3D").at(0)["active"], true);
        EXPECT_EQ(run.Dumps(button).at(0)["active"], true);
        EXPECT_EQ(game::GlobalValues::selected3D_Catagory.get(), k);
        EXPECT_EQ(run.Sounds("ClickSound", "play").size(), 2u) << "the type icon and the washroom";
        ExpectChangeAskedFor(run, "3D Scene");
    }
}

// ---------------------------------------------------------------------------------------------
// The grown-up gate

TEST(ParentalGate, NothingLeavesTheGameUntilAGrownUpTapsTheNumbersInOrder) {
    const PlayedRun run = Play("gate.json");
    ASSERT_EQ(run.status, 0) << run.Trace();
    // The rate button opened the gate instead of the store page: three numbers in words, the keys
    // to tap among the nine.
    const auto gate = run.Dumps("ParentalGate");
    ASSERT_EQ(gate.size(), 3u) << run.Trace();
    EXPECT_EQ(gate[0]["found"], true);
    const std::string question = run.Dumps("ParentalGate.question").at(0)["text"];
    EXPECT_TRUE(question.starts_with("Tap ")) << question;
    EXPECT_EQ(std::count(question.begin(), question.end(), ','), 2) << question;
    EXPECT_EQ(run.Dumps("ParentalGate.answer[0]").at(0)["found"], true);
    // Closing refuses, and so does a wrong number; neither opens anything, and the play button
    // tapped behind the open gate did nothing.
    EXPECT_EQ(gate[1]["found"], false) << "a closed gate is gone";
    EXPECT_EQ(run.Logs("info", "ParentalGate: refused for the store page").size(), 2u) << run.Trace();
    EXPECT_TRUE(run.SceneRecords("WashroomSelection").empty()) << run.Trace();
    // The like button's gate was passed: its marks lit one by one, and then, only then, its link opened.
    // Two numbers tapped: the first mark is lit (sun yellow, little blue), the last not yet (mist).
    EXPECT_LT(run.Dumps("ParentalGate.progress[0]").at(0)["color"][2].get<float>(), 0.5f);
    EXPECT_GT(run.Dumps("ParentalGate.progress[2]").at(0)["color"][2].get<float>(), 0.9f);
    const auto links = run.Of("link");
    ASSERT_EQ(links.size(), 1u) << run.Trace();
    EXPECT_EQ(links[0]["url"], ReadJson(kSourceContent / "settings.json")["socialWebLink"]);
    const auto passed = run.Logs("info", "ParentalGate: passed for the social page");
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_GE(links[0]["frame"].get<int>(), passed[0]["frame"].get<int>());
    EXPECT_EQ(gate[2]["found"], false) << "a passed gate is gone";
    EXPECT_EQ(run.Logs("info", "ParentalGate: opened for").size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// The share sheet

TEST(ShareSheet, TheGamesSheetShowsThePictureLetsTheGameRunAndSwallowsThePressesBehindIt) {
    TempDir data;
    const PlayedRun run = Play("share_sheet.json", {}, data.path(), {"--scene", "Washroom1DressUp"});
    ASSERT_EQ(run.status, 0) << run.Trace();
    const auto sheet = run.Dumps("ShareSheetPanel");
    ASSERT_EQ(sheet.size(), 5u) << run.Trace();
    // Open with the picture and, small, the message and where the picture is kept.
    EXPECT_EQ(sheet[0]["found"], true);
    EXPECT_EQ(run.Dumps("ShareSheetPanel.picture").at(0)["found"], true);
    const std::string details = run.Dumps("ShareSheetPanel.details").at(0)["text"];
    EXPECT_NE(details.find("My Super Cool Wash Room.\nhttps://"), std::string::npos) << details;
    EXPECT_NE(details.find("The picture is kept here: " + (data / "storage" / "screenshot.png").string()), std::string::npos)
        << details;
    // Frames kept coming while it was open: two seconds of them, and it was still there.
    EXPECT_EQ(sheet[1]["found"], true);
    EXPECT_GE(Time(sheet[1]) - Time(sheet[0]), 2.0f);
    EXPECT_GE(sheet[1]["frame"].get<int>() - sheet[0]["frame"].get<int>(), 120);
    // The save and next buttons behind it were pressed and did nothing.
    EXPECT_TRUE(run.Of("gallery").empty()) << run.Trace();
    EXPECT_TRUE(run.SceneRecords("Washroom2CleanUp").empty()) << run.Trace();
    EXPECT_TRUE(run.SceneRecords("WashroomSelection").empty()) << run.Trace();
    // The folder opened only past the gate, and the sheet stayed until it was closed.
    const auto links = run.Of("link");
    ASSERT_EQ(links.size(), 1u) << run.Trace();
    EXPECT_EQ(links[0]["url"], "file://" + (data / "storage").lexically_normal().string());
    EXPECT_EQ(run.Logs("info", "ParentalGate: passed for the picture's folder").size(), 1u);
    EXPECT_EQ(sheet[2]["found"], true);
    EXPECT_EQ(sheet[3]["found"], false);
    // Sharing again opens it again with the one shared file written anew.
    EXPECT_EQ(sheet[4]["found"], true);
    EXPECT_EQ(run.Of("share").size(), 2u);
    std::vector<std::string> stored;
    for (const auto& entry : fs::directory_iterator(data / "storage")) stored.push_back(entry.path().filename().string());
    EXPECT_EQ(stored, std::vector<std::string>{"screenshot.png"});
}

}  // namespace
