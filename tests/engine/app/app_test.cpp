/*
 * Checks the program from outside: argument lists and JSON step scripts go through RunApp in this
 * process, and the exit status, the JSON-lines trace and the stderr text are compared with what is
 * expected. Most of the scripted tests go through one helper that writes the script to a temporary
 * folder, runs the fixture content and reads the trace back. The fixture's buttons call a small
 * component declared here, whose log lines give the scripts something to wait for. Exit status 0
 * is a finished script, 2 is input refused before the run, and 3 is a step that failed while
 * running. The selector tests skip RunApp and drive the scene manager and frame loop by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/app/app.h"
#include "engine/app/dump.h"
#include "engine/app/selector.h"
#include "engine/core/file_io.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace eng {
namespace {

// A receiver for button bindings that says what it heard in the log.
class ClickRecorder : public Component {
public:
    // Set on the fixture's second recorder, where the selector "ClickRecorder#1.next" follows it
    // to Hello. The first recorder's resolves to nothing, which the selector tests use as a
    // failing case.
    Handle<GameObject> next;
    // Logs at once and again 0.25 s later, so one click leaves two records 15 frames apart at 60
    // frames a second. The delayed call is given by name, so "Later" has to stay the same here and
    // in the registration below.
    void Clicked(std::string what) {
        LogInfo("clicked " + what);
        CallLater("Later", 0.25f);
    }
    void Later() { LogInfo("a quarter second after the click"); }
};
// A namespace-scope constant, so its initializer registers the component before any test loads the
// scene that uses it. The bool itself carries no information.
const bool registered = [] {
    Registry::Declare<ClickRecorder>("ClickRecorder")
        .Field("next", &ClickRecorder::next)
        .Method("Clicked", &ClickRecorder::Clicked)
        .Method("Later", &ClickRecorder::Later);
    return true;
}();

const std::string kFixtures = std::string(WR_SOURCE_DIR) + "/tests/fixtures/app";

// The status starts at -1, which matches none of the exit codes the tests expect.
struct RunResult {
    int status = -1;
    std::vector<Json> records;
    // One record per line, used as the message of a failed check so that the whole trace is
    // visible.
    std::string All() const {
        std::string out;
        for (auto& r : records) out += r.dump() + "\n";
        return out;
    }
    // Keeps the trace's order, so index 0 is the earliest record of that type and tests can rely
    // on positions.
    std::vector<Json> Of(const std::string& type) const {
        std::vector<Json> out;
        for (auto& r : records)
            if (r["type"] == type) out.push_back(r);
        return out;
    }
};

// Runs the program in this process with a script, and reads its trace back.
RunResult RunScript(const Json& script, std::vector<std::string> extra = {}) {
    // The process id keeps test processes running side by side out of each other's files. Runs
    // within one process share the name, which works because each removes the folder when it ends.
    auto dir = std::filesystem::temp_directory_path() / ("wr_app_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the script is fully on
    // disk before RunApp opens it.
    std::ofstream(dir / "script.json") << script.dump();
    std::vector<std::string> args = {"--headless", "--content-dir", kFixtures, "--data-dir", (dir / "data").string(),
                                     "--script", (dir / "script.json").string(), "--trace", (dir / "trace.jsonl").string()};
    // Extra options come after the standard ones.
    args.insert(args.end(), extra.begin(), extra.end());
    GameDescription game;
    game.firstScene = "Start";
    // Turns off only the echo: log lines still arrive as "log" records in the trace, which is
    // where the tests look for them.
    SetLogEcho(false);
    RunResult r;
    r.status = RunApp(args, game);
    SetLogEcho(true);
    // When a run is refused and leaves no trace, the stream fails to open, the loop reads nothing
    // and `records` stays empty.
    std::ifstream in(dir / "trace.jsonl");
    std::string line;
    while (std::getline(in, line)) r.records.push_back(Json::parse(line));
    std::filesystem::remove_all(dir);
    return r;
}

// The second tap aims at a button that is not interactable. The step still succeeds, since its
// selector resolves, and the two frames after it give a wrong click time to show up in the log.
TEST(ScriptedRun, TapsAButtonByItsHandlerAndWaitsForWhatItLogs) {
    RunResult r = RunScript(Json::parse(R"([
        {"tap": "!Clicked=hello"},
        {"until": {"type": "log", "text": "a quarter second after the click"}, "timeout": 1},
        {"dump": "@Canvas/Hello"},
        {"tap": "!Clicked=bye"},
        {"frames": 2},
        {"dump": ["ClickRecorder#1.next", "@Canvas/Nowhere"]}
    ])"));
    EXPECT_EQ(r.status, 0) << r.All();
    auto scenes = r.Of("scene");
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "Start");
    EXPECT_EQ(scenes[1]["event"], "loaded");
    int hello = 0, bye = 0;
    for (auto& l : r.Of("log")) {
        if (l["text"] == "clicked hello") {
            ++hello;
            EXPECT_EQ(l["frame"], 2) << "the click comes with the release, in the tap's second frame";
        }
        if (l["text"] == "a quarter second after the click") {
            // Frame 2 is the click, plus 0.25 s at 60 frames a second: 2 + 15 = 17.
            EXPECT_EQ(l["frame"], 17);
        }
        if (l["text"] == "clicked bye") ++bye;
    }
    EXPECT_EQ(hello, 1);
    EXPECT_EQ(bye, 0) << "a button that is not interactable is not clicked";
    auto dumps = r.Of("dump");
    // One from the single dump and two from the list: a list writes a record for each selector.
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_TRUE(dumps[0]["found"]);
    EXPECT_EQ(dumps[0]["interactable"], true);
    EXPECT_EQ(dumps[0]["color"], Json::parse("[1.0, 0.0, 0.0, 1.0]"));
    EXPECT_EQ(dumps[0]["size"], Json::parse("[200.0, 100.0]"));
    // The button's screen point: 400 canvas units left of the centre of a 1920 x 1080 screen.
    EXPECT_NEAR(dumps[0]["screen"][0].get<double>(), 560, 0.5);
    EXPECT_NEAR(dumps[0]["screen"][1].get<double>(), 540, 0.5);
    ASSERT_TRUE(dumps[0].contains("screenRect"));
    // Left, top, right, bottom: the centre (560, 540) less and plus half of the 200 x 100 size.
    const double rect[4] = {460, 490, 660, 590};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(dumps[0]["screenRect"][i].get<double>(), rect[i], 0.5) << i;
    EXPECT_EQ(dumps[1]["found"], true);
    EXPECT_EQ(dumps[1]["name"], "Hello") << "a field reference of an inactive component";
    // A dump of something missing is an answer, not a failed step; the status above is still 0.
    EXPECT_EQ(dumps[2]["found"], false);
    EXPECT_EQ(dumps[1]["frame"], dumps[2]["frame"]) << "a list of selectors is dumped in one frame";
    for (auto& rec : r.records) {
        EXPECT_TRUE(rec.contains("frame"));
        EXPECT_TRUE(rec.contains("t"));
    }
}

TEST(ScriptedRun, AFailingStepWritesAScriptRecordAndExitsWithThree) {
    struct Case {
        const char* script;
        const char* error;
    };
    // Two ways to fail: a tap whose selector finds no button, after a first step that passes, and
    // a wait for a record that never comes.
    const Case cases[] = {
        {R"([{"frames": 1}, {"tap": "!NoSuchHandler"}])", "resolves to nothing"},
        {R"([{"until": {"type": "log", "text": "never"}, "timeout": 0.25}])", "timeout"},
    };
    for (auto& c : cases) {
        RunResult r = RunScript(Json::parse(c.script));
        EXPECT_EQ(r.status, 3) << c.script;
        auto s = r.Of("script");
        // The run stops at the first failing step, so there is one record and not one for each
        // step left.
        ASSERT_EQ(s.size(), 1u) << c.script;
        EXPECT_NE(s[0]["error"].get<std::string>().find(c.error), std::string::npos) << s[0].dump();
    }
}

TEST(ScriptedRun, ASteerEndedByARecordIsReadAsASteer) {
    RunResult r = RunScript(Json::parse(R"([
        {"press": [100, 100]},
        {"steer": "@Canvas/Bye", "to": "@Canvas/Hello", "until": {"type": "log", "text": "clicked hello"}, "timeout": 0.5},
        {"frames": 1}
    ])"));
    // Steering never releases, so the click cannot come and the step times out; its error says
    // it was steering, not a plain wait for a record.
    auto s = r.Of("script");
    ASSERT_EQ(s.size(), 1u) << r.All();
    EXPECT_NE(s[0]["error"].get<std::string>().find("steering"), std::string::npos) << s[0].dump();
}

TEST(ScriptedRun, TimeoutHappensOnTheRightFrame) {
    RunResult r = RunScript(Json::parse(R"([{"wait": 0.5}, {"until": {"type": "never"}, "timeout": 0.25}])"));
    auto s = r.Of("script");
    ASSERT_EQ(s.size(), 1u);
    // The wait takes 0.5 s, or 30 frames, and the timeout another 0.25 s, or 15: 30 + 15 = 45.
    EXPECT_EQ(s[0]["frame"], 45);
    // Steps count from 0, so this is the `until`.
    EXPECT_EQ(s[0]["step"], 1);
}

TEST(ScriptedRun, UntilReadsTheTraceFromWhereTheLastMatchLeftOff) {
    // "clicked hello" is logged in the second frame of the tap step, before any `until` runs.
    struct Case {
        const char* what;
        const char* script;
        int status;
        int failedStep;  // -1: none
    };
    // Matching consumes the trace up to and including the matched record. In the fifth case the
    // tap logs "clicked hello" in frame 2 and the later line in frame 17; matching the later line
    // passes over the earlier one, so step 2 finds nothing and times out. In the last case the
    // steer at step 2 takes the tap's record, leaving none for the `until` at step 4. A timeout of
    // 0 still succeeds when the record is already there.
    const Case cases[] = {
        {"the run's first records count", R"([{"until": {"type": "scene", "name": "Start", "event": "loaded"}, "timeout": 0}])", 0, -1},
        {"a record from the step before is matched",
         R"([{"tap": "!Clicked=hello"}, {"until": {"text": "clicked hello"}, "timeout": 0.1}])", 0, -1},
        {"one record matches one until only",
         R"([{"tap": "!Clicked=hello"}, {"until": {"text": "clicked hello"}, "timeout": 0.1},
             {"until": {"text": "clicked hello"}, "timeout": 0.25}])", 3, 2},
        {"two untils for the same record need two records",
         R"([{"tap": "!Clicked=hello"}, {"tap": "!Clicked=hello"}, {"until": {"text": "clicked hello"}, "timeout": 0.1},
             {"until": {"text": "clicked hello"}, "timeout": 0.1}])", 0, -1},
        {"a match moves the position past the records before it",
         R"([{"tap": "!Clicked=hello"}, {"until": {"text": "a quarter second after the click"}, "timeout": 1},
             {"until": {"text": "clicked hello"}, "timeout": 0.25}])", 3, 2},
        {"steer reads from the same position",
         R"([{"tap": "!Clicked=hello"}, {"press": [100, 100]},
             {"steer": "@Canvas/Bye", "to": "@Canvas/Hello", "until": {"text": "clicked hello"}, "timeout": 0.1},
             {"release": true}, {"until": {"text": "clicked hello"}, "timeout": 0.25}])", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = RunScript(Json::parse(c.script));
        EXPECT_EQ(r.status, c.status) << r.All();
        const auto failures = r.Of("script");
        // A script that finishes writes no "script" record at all.
        if (c.failedStep < 0) {
            EXPECT_TRUE(failures.empty()) << r.All();
        } else {
            ASSERT_EQ(failures.size(), 1u) << r.All();
            EXPECT_EQ(failures[0]["step"], c.failedStep);
        }
    }
}

TEST(ScriptedRun, ScreenshotsGoToAFolderMadeForThemAndFailClearlyWithoutDrawing) {
    const auto dir = std::filesystem::temp_directory_path() / ("wr_app_shots_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so the folder's absence is
    // certain before the run.
    std::filesystem::remove_all(dir);
    // Two levels that do not exist yet, one with a space in its name.
    const auto shots = dir / "made" / "with parents";
    const Json script = Json::parse(R"([{"frames": 2}, {"screenshot": "start.png"}])");
    RunResult drawn = RunScript(script, {"--screenshot-dir", shots.string()});
    EXPECT_EQ(drawn.status, 0) << drawn.All();
    EXPECT_TRUE(std::filesystem::is_regular_file(shots / "start.png"));

    RunResult logicOnly = RunScript(script, {"--no-draw", "--screenshot-dir", shots.string()});
    // The missing drawing is noticed when the screenshot step runs, after the frames of step 0, so
    // this is a failed step (3) and not a refused command line (2).
    EXPECT_EQ(logicOnly.status, 3);
    const auto failures = logicOnly.Of("script");
    ASSERT_EQ(failures.size(), 1u) << logicOnly.All();
    EXPECT_EQ(failures[0]["step"], 1);
    EXPECT_NE(failures[0]["error"].get<std::string>().find("--no-draw"), std::string::npos) << failures[0].dump();

    // A file where the folder should be is a bad command line.
    std::ofstream(dir / "taken") << "x";
    EXPECT_EQ(RunScript(script, {"--screenshot-dir", (dir / "taken").string()}).status, 2);
    // RunScript removes only its own folder, so this one is cleaned up here.
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, BadArgumentsAndMalformedScriptsExitWithTwo) {
    GameDescription game;
    game.firstScene = "Start";
    // In order: a value that does not parse, one out of range, an option without its value, and an
    // unknown option.
    const std::vector<std::vector<std::string>> bad = {
        {"--headless", "--size", "wide"},
        {"--headless", "--fixed-dt", "-1"},
        {"--headless", "--seed"},
        {"--headless", "--bogus"},
    };
    SetLogEcho(false);
    // EXPECT and not ASSERT: a failure must not leave the test before the echo is turned back on.
    for (auto& args : bad) EXPECT_EQ(RunApp(args, game), 2) << args.back();
    SetLogEcho(true);
    // Valid JSON with a wrong value for the step. It is found while the script is read, so the
    // status is 2 and not the 3 of a step that fails in play.
    RunResult r = RunScript(Json::parse(R"([{"tap": 5}])"));
    EXPECT_EQ(r.status, 2);
}

// Bad input from outside, as a new user would give it: each exits with 2 before the run starts, and
// the message says why, escapes bytes that are not UTF-8 and quotes no more than a readable length.
TEST(CommandLine, BadInputFromOutsideExitsWithTwoAndSaysWhy) {
    // Balanced brackets, so the text is well-formed JSON and only its depth can be the reason for
    // refusing it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepUntil =
        R"([{"until": {"type": )" + std::string(50000, '[') + std::string(50000, ']') + R"(}, "timeout": 1}])";
    // The wrong `tap` is the error; the long note makes the step over 100000 bytes, so the message
    // has to shorten what it quotes.
    const std::string longStep = R"([{"tap": 5, "note": ")" + std::string(100000, 'x') + R"("}])";
    struct Case {
        std::vector<std::string> args;
        std::string script;  // written to a file and given as --script when not empty
        const char* says;
    };
    // 1e-300 is positive, so a test for more than zero would let it through; the lower bound has
    // to catch it. In the script path, \xC3 opens a two-byte UTF-8 sequence that "(" cannot
    // continue, so that byte alone is escaped.
    const Case cases[] = {
        {{}, deep, "depth limit of 64 levels"},
        {{}, deepUntil, "depth limit of 64 levels"},
        {{}, R"([{"move": [10, 10], "seconds": 1e8}])", "\"move\" needs \"seconds\", at most 100000"},
        {{}, R"([{"pinch": [10, 10], "from": 10, "to": 90, "seconds": 1e8}])", "\"pinch\" needs \"seconds\", at most 100000"},
        {{}, R"([{"wait": 0.1, "tap": [10, 10]}])", "one action, not both \"wait\" and \"tap\""},
        {{}, R"([{"press": [10, 10]}, {"release": false}])", "\"release\" takes true"},
        {{}, longStep, "bytes in all)): \"tap\" takes"},
        {{"--fixed-dt", "1e-300"}, "", "--fixed-dt expects seconds per frame from 0.0001 to 1, not '1e-300'"},
        {{"--fixed-dt", "1.5"}, "", "from 0.0001 to 1"},
        {{"--data-dir", ""}, "", "--data-dir needs a folder, not an empty name"},
        {{"--content-dir", "/nonexistent"}, "", "--content-dir '/nonexistent' is not a folder"},
        {{"--content-dir", kFixtures + "/scenes/Start.json"}, "", "is not a folder"},
        {{"--bogus\xff\x01"}, "", "unknown option '--bogus\\xFF\\x01'"},
        {{"--script", "/nonexistent/\xc3(.json"}, "", "cannot read the script /nonexistent/\\xC3(.json"},
    };
    auto dir = std::filesystem::temp_directory_path() / ("wr_app_bad_input_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    GameDescription game;
    game.programName = "washroom";
    game.firstScene = "Start";
    SetLogEcho(false);
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--content-dir", kFixtures, "--data-dir", (dir / "data").string()};
        // A case may repeat --data-dir or --content-dir after the good value given above; the bad
        // one must still be reported.
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (!c.script.empty()) {
            // Truncation drops the script of the case before, and binary mode writes the bytes
            // unchanged.
            std::ofstream(dir / "script.json", std::ios::binary | std::ios::trunc) << c.script;
            args.insert(args.end(), {"--script", (dir / "script.json").string()});
        }
        // Each capture must be ended by GetCapturedStderr before the next begins, so nothing
        // between the two may leave the loop.
        testing::internal::CaptureStderr();
        const int status = RunApp(args, game);
        const std::string said = testing::internal::GetCapturedStderr();
        // A label for failure output: the scripts run to 200000 bytes and some arguments are not
        // UTF-8, so neither is printed raw.
        const std::string which = PrintableText(c.script.empty() ? args.back() : c.script, 80);
        EXPECT_EQ(status, 2) << which;
        EXPECT_NE(said.find(c.says), std::string::npos) << which << "\n" << said;
        EXPECT_TRUE(IsValidUtf8(said)) << which;
        EXPECT_LT(said.size(), 600u) << which;
    }
    SetLogEcho(true);
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, SceneOptionLoadsTheSceneDirectlyAfterTheFirst) {
    RunResult r = RunScript(Json::parse(R"([{"frames": 3}])"), {"--scene", "Start"});
    auto scenes = r.Of("scene");
    // Two for the first scene and two for the one named by --scene, even though both are the same
    // scene here.
    ASSERT_EQ(scenes.size(), 4u);
    EXPECT_EQ(scenes[2]["event"], "load_start");
    EXPECT_EQ(scenes[2]["via"], "direct");
    EXPECT_EQ(scenes[3]["frame"], 2);
}

// Selectors against a scene loaded in this process.
class Selectors : public ::testing::Test {
protected:
    // Does by hand what RunApp does for the other tests, in this order: modules and content roots
    // before the load, then the switch phase and one frame. If the load fails, the fatal check
    // keeps the test body from running.
    void SetUp() override {
        InstallRuntimeModules();
        SetContentRoots({kFixtures});
        FrameLoop::StartRun(1);
        ASSERT_TRUE(SceneManager::LoadScene("Start"));
        SceneManager::RunSwitchPhase();
        FrameLoop::Step(1.0f / 60);
    }
    // Also runs after a failed SetUp, so the run that was started is ended either way.
    void TearDown() override { FrameLoop::EndRun(); }
    // On failure returns the resolver's error in place of a name, so a mismatch prints the reason.
    static std::string NameOf(const std::string& sel) {
        auto r = ResolveSelector(sel);
        return r.object ? r.object->name : "(none: " + r.error + ")";
    }
};

TEST_F(Selectors, ResolveEachForm) {
    // "@" starts from an object's name, a bare word from a component type and "!" from a button's
    // handler, with "=" choosing by argument. "#n" counts matches from 0, so "ClickRecorder" is
    // Recorder and "ClickRecorder#1" is Hidden. In "@Canvas/3/0" the path goes to Canvas's child
    // 3, Hidden, and then to its child 0, Inner.
    const std::pair<const char*, const char*> cases[] = {
        {"@Canvas/Hello", "Hello"},
        {"@Canvas/3/0", "Inner"},          // index segments where no child has that name
        {"@Canvas/Hidden/Inner", "Inner"},
        {"Camera", "Main Camera"},
        {"ClickRecorder", "Recorder"},
        {"ClickRecorder#1", "Hidden"},      // inactive components count
        {"ClickRecorder#1.next", "Hello"},
        {"ClickRecorder#1/0", "Inner"},
        {"Button#1", "Bye"},
        {"!Clicked", "Hello"},
        {"!Clicked=bye", "Bye"},
        {"!Clicked#1", "Bye"},
        {"Canvas/1", "Hello"},
        {"Canvas.renderCamera", "Main Camera"},
    };
    for (auto& [sel, want] : cases) EXPECT_EQ(NameOf(sel), want) << sel;
    // Well-formed selectors that lead nowhere, such as an index past the end or an unset
    // reference, and malformed ones, such as "Camera#x" and the empty string, all give a null
    // object.
    const char* none[] = {"@Canvas/Nope", "ClickRecorder#2", "NoSuchType", "!Clicked=nobody", "Canvas/9",
                          "ClickRecorder.next", "Button.onClick[3]", "Camera#x", ""};
    for (auto* sel : none) EXPECT_EQ(ResolveSelector(sel).object, nullptr) << sel;
}

TEST_F(Selectors, DumpOfAMissingObjectSaysNotFound) {
    Json d = DumpSelector("@Canvas/Nope");
    EXPECT_EQ(d["found"], false);
    EXPECT_EQ(d["selector"], "@Canvas/Nope");
    // The key is left out, not set to null, so a reader has to look at "found" first.
    EXPECT_FALSE(d.contains("position"));
}

}  // namespace
}  // namespace eng
