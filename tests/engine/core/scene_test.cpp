/*
 * Checks scene loading, both immediate and spread over frames, against scenes made in code instead
 * of files. CodeSceneSource answers the scene manager's requests from a map of recipes, which a
 * test edits to set the number of slices, the contents or a failure. SceneTest makes scene A
 * active before each test and keeps its object in old. A load request only prepares the switch,
 * which takes place at the end of a frame, so tests call Step and then read the order of the
 * recorded callbacks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core_fixture.h"
#include "engine/core/event.h"

namespace eng::test {
namespace {

using Log = std::vector<std::string>;

// Scenes built in code, each over a number of build slices; the objects appear in the last one.
class CodeSceneSource : public SceneSource {
public:
    // An empty build function yields a scene without objects. The two failure switches act at
    // different stages: one refuses to begin, the other lets the slices run and fails when the
    // scene is taken.
    struct Recipe {
        std::function<void(Scene&)> build;
        int slices = 1;
        bool failsToBuild = false;
        bool failsToBegin = false;
    };
    std::map<std::string, Recipe> recipes;

    bool Exists(const std::string& name) const override { return recipes.count(name) > 0; }
    // Uses at(), which throws for an unknown name, so Exists has to be asked first.
    std::unique_ptr<SceneBuild> Begin(const std::string& name, std::string& error) override {
        const Recipe& r = recipes.at(name);
        if (r.failsToBegin) {
            error = "the file is malformed";
            return nullptr;
        }
        return std::make_unique<Build>(name, r);
    }

private:
    class Build : public SceneBuild {
    public:
        // Works on its own copy of the recipe, so a test may change the map while a build is under
        // way.
        Build(std::string name, Recipe r) : m_name(std::move(name)), m_recipe(std::move(r)) {}
        float Step() override {
            // The test for equality makes the scene exactly once, in the last slice. With four
            // slices the returned progress is 0.25, 0.5, 0.75 and 1.
            if (++m_done == m_recipe.slices) {
                m_scene = std::make_unique<Scene>(m_name);
                if (m_recipe.build) m_recipe.build(*m_scene);
            }
            return static_cast<float>(m_done) / static_cast<float>(m_recipe.slices);
        }
        bool Done() const override { return m_done >= m_recipe.slices; }
        std::unique_ptr<Scene> Take(std::string& error) override {
            // The scene may already be built at this point; it is then destroyed together with
            // this object.
            if (m_recipe.failsToBuild) {
                error = "a prefab is missing";
                return nullptr;
            }
            // Ownership passes to the caller, and m_scene is null afterwards.
            return std::move(m_scene);
        }

    private:
        std::string m_name;
        Recipe m_recipe;
        int m_done = 0;
        std::unique_ptr<Scene> m_scene;
    };
};

// Listens to a run-long event while it is enabled, as the content's subscribers do.
class Subscriber : public Recorder {
public:
    using Recorder::Recorder;
    // Being static, the event outlives the scenes, so a subscriber has to remove itself when
    // disabled or its entry would outlast the object.
    static inline StaticEvent<> tool{"Test.Tool"};
    void OnEnable() override {
        Recorder::OnEnable();
        tool.Add(this, &Subscriber::Heard);
    }
    void OnDisable() override {
        Recorder::OnDisable();
        tool.Remove(this, &Subscriber::Heard);
    }
    void Heard() { Note(label + ".Heard"); }
};

// Loads another scene as soon as it is enabled.
class LoadsOnEnable : public Component {
public:
    std::string next;
    void OnEnable() override { SceneManager::LoadScene(next); }
};

// Builds a root object named `name` that carries a Recorder labelled `name`.
std::function<void(Scene&)> OneObject(std::string name, bool updates = false) {
    // The name is captured by value because the recipe runs long after OneObject has returned.
    return [name, updates](Scene& s) {
        auto go = std::make_unique<GameObject>(name);
        go->AddComponent<Recorder>(name, updates);
        s.AddRoot(std::move(go));
    };
}

class SceneTest : public CoreTest {
protected:
    // The first of the two steps switches to A and the second lets its object start, so a test
    // begins with a scene already in its normal rhythm. The calls noted on the way are dropped.
    void SetUp() override {
        CoreTest::SetUp();
        source = std::make_shared<CodeSceneSource>();
        source->recipes["A"] = {OneObject("old", true)};
        source->recipes["B"] = {OneObject("new", true)};
        source->recipes["C"] = {OneObject("third")};
        SceneManager::SetSource(source);
        ASSERT_TRUE(SceneManager::LoadScene("A"));
        Step(2);
        ASSERT_EQ(SceneManager::activeSceneName(), "A");
        old = SceneManager::activeScene()->Find("old");
        ASSERT_NE(old, nullptr);
        TakeCalls();
    }
    void TearDown() override {
        SceneManager::SetSource(nullptr);
        CoreTest::TearDown();
    }
    std::shared_ptr<CodeSceneSource> source;
    // Belongs to scene A and dangles once that scene is replaced; tests that switch keep a Handle
    // to ask whether it still exists.
    GameObject* old = nullptr;
};

TEST_F(SceneTest, LoadSceneSwitchesAtTheEndOfTheFrameReplacingTheOldObjects) {
    old->AddComponent<Subscriber>("sub");
    std::vector<Json> records;
    // The sink refers to the local vector, so it must be removed before the test ends.
    int sink = Trace::AddSink([&](const Json& r) {
        if (r["type"] == "scene") records.push_back(r);
    });
    Handle<GameObject> hOld = old;
    TakeCalls();

    ASSERT_TRUE(SceneManager::LoadScene("B"));
    // The request succeeded, yet the old scene stays active until the frame has run.
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
    EXPECT_EQ(Subscriber::tool.Count(), 1);
    Step();
    Trace::RemoveSink(sink);
    // The old scene gets its full frame first. Then both components are disabled before either is
    // destroyed, and the new scene's objects are created last. Their Start waits for the next
    // frame.
    EXPECT_EQ(TakeCalls(), (Log{"sub.Start", "old.Update", "old.LateUpdate", "old.Disable", "sub.Disable",
                                "old.Destroy", "sub.Destroy", "new.Create", "new.Enable"}));
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
    EXPECT_FALSE(hOld);
    // The subscriber removed itself in OnDisable, so the switch leaves no entry behind in the
    // static event.
    EXPECT_EQ(Subscriber::tool.Count(), 0);
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"new.Start", "new.Update", "new.LateUpdate"}));

    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["event"], "load_start");
    EXPECT_EQ(records[1]["event"], "loaded");
    EXPECT_EQ(records[1]["name"], "B");
    EXPECT_EQ(records[1]["via"], "direct");
}

TEST_F(SceneTest, LoadSceneAsyncProgressRisesOverFramesThenItIsDone) {
    source->recipes["B"].slices = 4;
    auto op = SceneManager::LoadSceneAsync("B");
    std::vector<float> progress;
    std::vector<bool> done;
    for (int i = 0; i < 6; ++i) {
        Step();
        progress.push_back(op->progress);
        done.push_back(op->isDone);
        // The new scene's objects do nothing while they are being built.
        if (!op->isDone) {
            EXPECT_EQ(SceneManager::activeSceneName(), "A");
            // rfind with position 0 can match only at the very beginning, so npos means that the
            // call does not start with "new.".
            for (auto& c : TakeCalls()) EXPECT_EQ(c.rfind("new.", 0), std::string::npos) << c;
        }
    }
    // Building accounts for the first 0.9 of the progress: with four slices, one gives 0.25 * 0.9
    // = 0.225. The value reaches 1 in the fifth frame, when the switch is done, and stays there.
    const float want[] = {0.225f, 0.45f, 0.675f, 0.9f, 1.0f, 1.0f};
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(progress[i], want[i], 1e-5) << "frame " << i + 1;
    EXPECT_EQ(done, (std::vector<bool>{false, false, false, false, true, true}));
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
}

TEST_F(SceneTest, FailingBuildLeavesTheCurrentSceneActiveWithALogLine) {
    Handle<GameObject> hOld = old;
    source->recipes["B"].failsToBuild = true;
    // The immediate load builds the whole scene inside the call, so a build failure is already
    // known from the return value.
    EXPECT_FALSE(SceneManager::LoadScene("B"));
    EXPECT_TRUE(LoggedErrorWith("a prefab is missing"));
    EXPECT_TRUE(LoggedErrorWith("'B'"));
    errors.clear();

    source->recipes["B"].slices = 2;
    auto op = SceneManager::LoadSceneAsync("B");
    // Two slices need two frames; the others leave room for the failure to be reported on the
    // operation.
    Step(4);
    EXPECT_TRUE(op->failed);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(LoggedErrorWith("a prefab is missing"));
    errors.clear();

    source->recipes["C"].failsToBegin = true;
    EXPECT_FALSE(SceneManager::LoadScene("C"));
    // A failure to begin is known at once: the operation comes back already failed and done,
    // before a frame has run.
    auto op2 = SceneManager::LoadSceneAsync("C");
    EXPECT_TRUE(op2->failed && op2->isDone);
    EXPECT_TRUE(LoggedErrorWith("the file is malformed"));
    Step();
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
    EXPECT_TRUE(hOld);
    EXPECT_TRUE(old->GetComponent<Recorder>()->isActiveAndEnabled());
}

// A covered load hides the current scene until the new one is in; a load that fails shows it again.
TEST_F(SceneTest, CoveredLoadHidesTheCurrentSceneUntilTheSwitchOrTheFailure) {
    struct Case {
        bool covered, fails;
        const char* after;  // the active scene once it is over
    };
    const Case cases[] = {{true, false, "B"}, {true, true, "A"}, {false, false, "B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.covered ? "covered" : "not covered") + (c.fails ? ", failing" : ""));
        // Each pass starts from a fresh, visible scene A, because the previous one may have ended
        // in B.
        SceneManager::SetActiveSceneNow(std::make_unique<Scene>("A"));
        source->recipes["B"] = {};
        source->recipes["B"].slices = 3;
        source->recipes["B"].failsToBuild = c.fails;
        auto op = SceneManager::LoadSceneAsync("B", "changer", c.covered);
        // The check comes before the step, so it sees the scene right after the request and after
        // the first and second of three slices.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(SceneManager::activeScene()->hidden, c.covered) << "frame " << frame;
            Step();
        }
        Step(3);
        EXPECT_TRUE(op->isDone);
        EXPECT_EQ(SceneManager::activeSceneName(), c.after);
        EXPECT_FALSE(SceneManager::activeScene()->hidden);
        errors.clear();
    }
}

TEST_F(SceneTest, UnknownSceneNamesAreRefused) {
    EXPECT_FALSE(SceneManager::Exists("Washroom9CleanUp"));
    EXPECT_FALSE(SceneManager::LoadScene("Washroom9CleanUp"));
    EXPECT_TRUE(LoggedErrorWith("Washroom9CleanUp"));
    errors.clear();
    auto op = SceneManager::LoadSceneAsync("Washroom9CleanUp");
    // Even a refused request returns an operation, so callers can read failed and isDone without a
    // null check.
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->failed);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(LoggedErrorWith("Washroom9CleanUp"));
    Step();
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
}

TEST_F(SceneTest, ObjectsKeptAcrossLoadsSurviveWithoutBeingDisabled) {
    GameObject* keeper = World::Create("keeper");
    keeper->AddComponent<Recorder>("keeper");
    GameObject* child = World::Create("child", keeper);
    Step();
    TakeCalls();
    // Passing a child moves its whole tree: the parent ends up in the kept scene as well. The move
    // raises no callbacks, so the objects do not notice it.
    SceneManager::KeepAcrossLoads(child);
    EXPECT_EQ(keeper->scene(), &SceneManager::keptScene());
    EXPECT_TRUE(TakeCalls().empty());

    Handle<GameObject> hk = keeper, hc = child;
    ASSERT_TRUE(SceneManager::LoadScene("B"));
    Step();
    ASSERT_TRUE(SceneManager::LoadScene("C"));
    Step();
    EXPECT_TRUE(hk && hc);
    EXPECT_EQ(SceneManager::activeSceneName(), "C");
    for (auto& c : TakeCalls()) EXPECT_EQ(c.rfind("keeper", 0), std::string::npos) << c;
    EXPECT_TRUE(keeper->GetComponent<Recorder>()->isActiveAndEnabled());
    // One recorder on the keeper and one in scene C; the child carries none, and those of A and B
    // went with their scenes.
    EXPECT_EQ(World::FindAll<Recorder>().size(), 2u);
}

TEST_F(SceneTest, TwoLoadsInOneFrameSwitchOnlyToTheLatest) {
    ASSERT_TRUE(SceneManager::LoadScene("B"));
    // The later request replaces the earlier one before the frame ends, so the objects of B are
    // not even created.
    ASSERT_TRUE(SceneManager::LoadScene("C"));
    Step();
    EXPECT_EQ(SceneManager::activeSceneName(), "C");
    Log calls = TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "new.Create"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "third.Create"), 1);
}

TEST_F(SceneTest, LoadAskedForDuringASwitchHappensInALaterFrame) {
    source->recipes["B"].build = [](Scene& s) {
        auto go = std::make_unique<GameObject>("new");
        go->AddComponent<Recorder>("new");
        // The component's name for the next scene is set after it is added. That is early enough,
        // because OnEnable runs during the switch and not while the scene is being built.
        go->AddComponent<LoadsOnEnable>()->next = "C";
        s.AddRoot(std::move(go));
    };
    ASSERT_TRUE(SceneManager::LoadScene("B"));
    Step();
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
    Step();
    EXPECT_EQ(SceneManager::activeSceneName(), "C");
    Log calls = TakeCalls();
    // B was active for a frame of its own: its object got its Start before C took over.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "new.Start"), calls.end());
}

}  // namespace
}  // namespace eng::test
