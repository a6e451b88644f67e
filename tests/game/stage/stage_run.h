#pragma once
// A stage run for the sequencer's tests: one washroom's stage built in code in a fresh run, with a
// log of what its script does.
#include <map>
#include <optional>

#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "tests/game/stage/stage_test_support.h"

namespace stagetest {

// The log of one stage: broadcasts ("tool:X"), hint changes ("hint:X"), switches of views, pieces
// and other objects ("Scene1 off"), and scene loads ("load:X", "load:X directly"). Broadcasts,
// switches and loads carry "@dark" when they happen with the cover fully over the picture and
// "@fading" while it fades; repeats in a row are written once with their count ("Mirror on x6").
class ScriptTest : public StageTest {
public:
    void SetUp() override {
        StageTest::SetUp();
        m_sink = eng::Trace::AddSink([this](const eng::Json& r) {
            const std::string type = r.value("type", "");
            if (type == "event" && r.value("name", "") == "GameManager.NewTool") Note("tool:" + r.value("arg", ""));
            if (type == "scene" && r.value("event", "") == "load_start")
                Note("load:" + r.value("name", "") + (r.value("via", "") == "direct" ? " directly" : ""));
        });
    }
    void TearDown() override {
        eng::Trace::RemoveSink(m_sink);
        StageTest::TearDown();
    }

    void StartStage(int n, float dt = kStep) { StartScene("Washroom" + std::to_string(n) + "CleanUp", dt); }
    // A fresh run with the run-long objects, in a scene of this name holding the stage.
    void StartScene(const std::string& name, float dt = kStep) {
        eng::FrameLoop::EndRun();
        eng::FrameLoop::StartRun(1);
        trace.clear();
        logged.clear();
        log.clear();
        lastHint.reset();
        step = dt;
        MakeRunLongObjects();
        EnterEmptyScene(name);
        stage = BuildStage([this](const std::string& s) { Note(s); });
        gm = stage.gm;
        cover = stage.cover;
        Frame();
    }

    void Note(const std::string& s) {
        std::string state;
        if (eng::Image* c = cover.Get()) state = c->color.a >= 1 ? "@dark" : (c->color.a > 0 ? "@fading" : "");
        log.push_back(s + state);
    }
    void Frame() {
        eng::FrameLoop::Step(step);
        if (game::GameManager* g = gm.Get()) {
            if (!lastHint || *lastHint != g->CurrentlyActiveToolName) log.push_back("hint:" + g->CurrentlyActiveToolName);
            lastHint = g->CurrentlyActiveToolName;
        }
    }
    void Frames(double seconds) {
        const double until = eng::Time::time() + seconds;
        while (eng::Time::time() + eng::kTimeEpsilon < until) Frame();
    }
    // Runs frames until `done` holds (at most 30 s).
    void FramesUntil(const std::function<bool()>& done) {
        for (int guard = 0; guard < 1800 && !done(); ++guard) Frame();
        ASSERT_TRUE(done()) << "the stage never got there";
    }
    // Runs frames until nothing new has been logged for 2.5 s.
    void RunUntilQuiet() {
        size_t seen = log.size();
        double quietSince = eng::Time::time();
        for (int guard = 0; guard < 6000; ++guard) {
            Frame();
            if (log.size() != seen) {
                seen = log.size();
                quietSince = eng::Time::time();
            } else if (eng::Time::time() - quietSince > 2.5) {
                return;
            }
        }
        ADD_FAILURE() << "the stage never went quiet";
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        for (size_t i = 0; i < log.size();) {
            size_t j = i;
            while (j < log.size() && log[j] == log[i]) ++j;
            out.push_back(j - i > 1 ? log[i] + " x" + std::to_string(j - i) : log[i]);
            i = j;
        }
        log.clear();
        return out;
    }
    // Completes `count` active stand-ins of the class that have not completed yet.
    void Complete(const std::string& controller, int count) {
        int done = 0;
        for (StandIn* s : stage.Of(controller)) {
            if (done == count) break;
            if (s->completed || !s->gameObject().activeInHierarchy()) continue;
            s->Complete();
            ++done;
        }
        EXPECT_EQ(done, count) << "active stand-ins of " << controller;
    }
    // Every instrument broadcast so far reached an active stand-in of that instrument.
    void ExpectBroadcastsHeard() {
        std::map<std::string, int> broadcasts;
        for (auto& name : EventArgs("GameManager.NewTool")) ++broadcasts[name];
        for (auto& [name, count] : broadcasts) {
            if (name == "Basket") {
                for (StandIn* cloth : stage.Of("ClothController")) EXPECT_EQ(cloth->calledIn, count) << "a cloth";
                continue;
            }
            StandIn* s = stage.Instrument(name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_EQ(s->calledIn, count) << name << " heard its broadcast";
        }
    }

    // The hint button shows exactly while the task in progress offers a hint.
    void ExpectHintButtonFollowsTheHint() {
        eng::Image* image = stage.objects.at("HintButton")->GetComponent<eng::Image>();
        EXPECT_EQ(image->enabled(), !gm->CurrentlyActiveToolName.empty()) << "hint \"" << gm->CurrentlyActiveToolName << "\"";
    }

    Stage stage;
    eng::Handle<game::GameManager> gm;
    eng::Handle<eng::Image> cover;
    std::vector<std::string> log;
    std::optional<std::string> lastHint;
    float step = kStep;

private:
    int m_sink = 0;
};

}  // namespace stagetest
