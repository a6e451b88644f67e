// The demo over a small demo file: one part that plays to its end record and one whose script
// times out, each a fresh run in this process.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/demo.h"
#include "engine/app/script.h"
#include "engine/input/scripted_input.h"
#include "tests/support/temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

const fs::path kDemoFile = fs::path(WR_SOURCE_DIR) / "tests/fixtures/app/demo/demo.json";

struct Played {
    DemoReport report;
    std::string printed;
};

Played Play(const DemoPlan& plan, bool draw, const fs::path& pictures) {
    DemoSettings settings;
    settings.draw = draw;
    settings.pictureDir = pictures;
    settings.width = 480;
    settings.height = 270;
    char* buffer = nullptr;
    size_t size = 0;
    settings.out = open_memstream(&buffer, &size);
    GameDescription game;
    game.firstScene = "Start";
    Played p;
    p.report = PlayDemo(plan, settings, game);
    std::fclose(settings.out);
    p.printed.assign(buffer, size);
    std::free(buffer);
    return p;
}

TEST(Demo, PlaysEveryPartAsAFreshRunAndSaysWhichDidNotEnd) {
    DemoPlan plan;
    std::string error;
    ASSERT_TRUE(LoadDemoPlan(kDemoFile, plan, error)) << error;
    testsupport::TempDir dir("wr-demo");
    const fs::path pictures = dir / "pictures";

    // Played twice in one process, as a soak would: the second play is the first one again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Played p = Play(plan, true, pictures);
        ASSERT_EQ(p.report.parts.size(), 2u);
        EXPECT_FALSE(p.report.AllEnded());

        const DemoPartResult& hello = p.report.parts[0];
        EXPECT_TRUE(hello.ended) << hello.error << "\n" << p.printed;
        EXPECT_EQ(hello.status, 0);
        ASSERT_EQ(hello.scenes.size(), 1u);
        EXPECT_EQ(hello.scenes[0].name, "Start");
        // The script's 0.3 s, the screenshot's frame, the tap's two and the quarter second after it.
        EXPECT_NEAR(hello.gameSeconds, 0.3 + 0.25 + 3 / 60.0, 2 / 60.0);
        // The scene's picture 0.2 s in, then the finished task's; the script's own screenshot is not
        // written anywhere.
        ASSERT_EQ(hello.pictures.size(), 2u);
        EXPECT_EQ(hello.pictures[0].filename(), "01-hello-button-01-start.png");
        EXPECT_EQ(hello.pictures[1].filename(), "01-hello-button-02-task.png");
        for (const fs::path& picture : hello.pictures) EXPECT_TRUE(fs::is_regular_file(picture)) << picture;
        EXPECT_FALSE(fs::exists("its_own.png"));
        EXPECT_FALSE(fs::exists(pictures / "its_own.png"));

        const DemoPartResult& never = p.report.parts[1];
        EXPECT_FALSE(never.ended);
        EXPECT_EQ(never.status, 3);
        EXPECT_NE(never.error.find("step 0: timeout"), std::string::npos) << never.error;
        EXPECT_EQ(never.problems, 1) << "the script's own error line";

        // A line per scene with its times, and the table with each part's result.
        EXPECT_NE(p.printed.find("[1/2] Hello button"), std::string::npos) << p.printed;
        EXPECT_NE(p.printed.find("    Start "), std::string::npos) << p.printed;
        EXPECT_NE(p.printed.find("Hello button                 played"), std::string::npos) << p.printed;
        EXPECT_NE(p.printed.find("Never                        FAILED"), std::string::npos) << p.printed;
        EXPECT_NE(p.printed.find("all                          FAILED"), std::string::npos) << p.printed;
    }
}

TEST(Demo, WithoutDrawingPlaysTheSameAndTakesNoPictures) {
    DemoPlan plan;
    std::string error;
    ASSERT_TRUE(LoadDemoPlan(kDemoFile, plan, error)) << error;
    plan.parts.pop_back();
    testsupport::TempDir dir("wr-demo");
    const Played p = Play(plan, false, dir / "pictures");
    ASSERT_TRUE(p.report.AllEnded()) << p.printed;
    EXPECT_TRUE(p.report.parts[0].pictures.empty());
    EXPECT_FALSE(fs::exists(dir / "pictures"));
}

TEST(Demo, TheProgramsDemoModeExitsWithTheDemosResult) {
    testsupport::TempDir dir("wr-demo");
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    const std::string hello = (kDemoFile.parent_path() / "hello.json").string();
    const std::string fixtures = kDemoFile.parent_path().parent_path().string();
    struct Case {
        const char* what;
        std::string file;
        int status;
    };
    const Case cases[] = {
        {"a part that fails", kDemoFile.string(), 3},
        {"every part plays", write("good.json", R"({"parts": [{"name": "Hello", "script": ")" + hello + R"("}]})"), 0},
        {"not a demo file", write("bad.json", R"({"parts": []})"), 2},
        {"a script that is not there", write("missing.json", R"({"parts": [{"name": "X", "script": "nowhere.json"}]})"), 2},
        {"no such file", (dir / "none.json").string(), 2},
    };
    GameDescription game;
    game.firstScene = "Start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunApp({"--demo", c.file, "--no-draw", "--size", "480x270", "--content-dir", fixtures}, game), c.status);
    }
}

// A part that plays on after its script (the washrooms one after another) is one run of its legs
// joined in order, each with its way in and without its own first steps.
TEST(Demo, APartsLegsPlayOnInOneRunInOrder) {
    testsupport::TempDir dir("wr-demo");
    const std::string hello = (kDemoFile.parent_path() / "hello.json").string();
    const auto plan = [&](const std::string& then, DemoPlan& out, std::string& error) {
        std::ofstream(dir / "legs.json", std::ios::trunc)
            << R"({"parts": [{"name": "Legs", "script": ")" + hello + R"(", "then": )" + then +
                   R"(, "end": {"type": "log", "text": "done"}, "endTimeout": 2}]})";
        return LoadDemoPlan(dir / "legs.json", out, error);
    };
    DemoPlan legs;
    std::string error;
    ASSERT_TRUE(plan(R"([{"before": [{"frames": 2}], "skip": 2, "script": ")" + hello + R"("}, {"before": [{"wait": 0.1}]}])",
                     legs, error))
        << error;
    const Json steps = DemoPartScript(legs.parts[0], error);
    EXPECT_EQ(steps, Json::parse(R"([{"wait": 0.3}, {"frames": 1}, {"tap": "!Clicked=hello"},
                                     {"frames": 2}, {"tap": "!Clicked=hello"},
                                     {"wait": 0.1},
                                     {"until": {"type": "log", "text": "done"}, "timeout": 2}])"));

    struct Case {
        const char* what;
        std::string then;
        std::string error;  // from loading the plan, or from joining its steps
    };
    const Case cases[] = {
        {"not a list", R"({"script": "x"})", "\"then\" is an array"},
        {"a leg with neither script nor steps", R"([{"skip": 1}])", "then 0: each of \"then\" is an object"},
        {"a leg's script that is not there", R"([{"script": "nowhere.json"}])", "then 0: there is no script"},
        {"a leg that leaves out more than its script has", R"([{"script": ")" + hello + R"(", "skip": 4}])",
         "leaves out more steps than the script has"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoPlan bad;
        error.clear();
        if (plan(c.then, bad, error)) {
            EXPECT_TRUE(DemoPartScript(bad.parts[0], error).is_null());
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The shipped demo file, as every later part joins it: it reads, and every script it names is one.
TEST(Demo, TheShippedDemoFileNamesScriptsThatLoad) {
    DemoPlan plan;
    std::string error;
    ASSERT_TRUE(LoadDemoPlan(fs::path(WR_SOURCE_DIR) / "tests/e2e/demo.json", plan, error)) << error;
    EXPECT_FALSE(plan.parts.empty());
    for (const DemoPart& part : plan.parts) {
        ScriptedInput input;
        ScriptRunner runner(input);
        EXPECT_TRUE(runner.LoadFile(part.script.string(), error)) << part.name << ": " << error;
        for (const DemoLeg& leg : part.then) {
            if (!leg.script.empty()) {
                EXPECT_TRUE(runner.LoadFile(leg.script.string(), error)) << part.name << ": " << error;
            }
        }
        EXPECT_FALSE(DemoPartScript(part, error).is_null()) << part.name << ": " << error;
    }
}

}  // namespace
}  // namespace eng
