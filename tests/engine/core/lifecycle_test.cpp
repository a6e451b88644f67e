/*
 * Checks which callbacks a component receives, in what order and in which part of a frame.
 * Recorders note their callbacks in a shared log, which TakeCalls returns and empties, so each
 * comparison covers only what happened since the one before. Helper components add components or
 * change parents from inside a callback, to test changes made while the loop is at work. The last
 * test runs a single frame with hooks, routines, a delayed call, a destroyed object and a scene
 * switch, and compares the whole sequence.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace eng::test {
namespace {

using Log = std::vector<std::string>;

TEST_F(CoreTest, ActiveObjectRunsCreateAndEnableAtOnceAndStartBeforeItsFirstUpdate) {
    GameObject* go = World::Create("a");
    // With true the recorder also notes Update and LateUpdate. Tests that leave it out read the
    // updates counter instead.
    go->AddComponent<Recorder>("r", true);
    EXPECT_EQ(TakeCalls(), (Log{"r.Create", "r.Enable"}));
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"r.Start", "r.Update", "r.LateUpdate"}));
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"r.Update", "r.LateUpdate"}));
}

TEST_F(CoreTest, ObjectCreatedInactiveGetsCreateOnlyOnceItBecomesActive) {
    // Inactive itself, and active itself under an inactive parent.
    GameObject* own = World::Create("own");
    // Switched off before the component is added, because adding one to an active object runs
    // Create and Enable at once.
    own->SetActive(false);
    auto* a = own->AddComponent<Recorder>("a");
    GameObject* parent = World::Create("parent");
    parent->SetActive(false);
    GameObject* child = World::Create("child", parent);
    auto* b = child->AddComponent<Recorder>("b");
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    Step(3);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(a->updates + b->updates, 0);

    own->SetActive(true);
    parent->SetActive(true);
    // The callbacks run inside SetActive, before any step, while Start waits for the next frame.
    EXPECT_EQ(TakeCalls(), (Log{"a.Create", "a.Enable", "b.Create", "b.Enable"}));
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"a.Start", "b.Start"}));
    EXPECT_EQ(a->updates, 1);

    // Later switches repeat neither Create nor Start.
    own->SetActive(false);
    own->SetActive(true);
    Step();
    // Start is missing here although a frame ran, since it comes once in a component's life.
    EXPECT_EQ(TakeCalls(), (Log{"a.Disable", "a.Enable"}));
}

TEST_F(CoreTest, DisabledComponentGetsCreateButNoEnableStartOrUpdateUntilEnabled) {
    GameObject* go = World::Create("a");
    // Built by hand so that it can be disabled before it is attached. Adding it by type would
    // attach it enabled.
    auto owned = std::make_unique<Recorder>("r");
    owned->SetEnabled(false);
    auto* r = static_cast<Recorder*>(go->AddComponent(std::move(owned)));
    // Create depends on the object being active and not on the component's own switch.
    EXPECT_EQ(TakeCalls(), (Log{"r.Create"}));
    Step(2);
    EXPECT_EQ(r->updates, 0);
    EXPECT_FALSE(r->isActiveAndEnabled());

    r->SetEnabled(true);
    EXPECT_EQ(TakeCalls(), (Log{"r.Enable"}));
    EXPECT_TRUE(r->isActiveAndEnabled());
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"r.Start"}));

    r->SetEnabled(false);
    Step();
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"r.Disable", "r.Enable"}));
    // One update in each of the two steps taken while it was enabled, and none in the other three.
    EXPECT_EQ(r->updates, 2);
}

TEST_F(CoreTest, ComponentDisabledBeforeTheStartPhaseStartsOnlyWhenEnabledAgain) {
    GameObject* go = World::Create("a");
    auto* r = go->AddComponent<Recorder>("r");
    // Enable has already run but no frame has, so Start is still due. It is held back over the two
    // disabled frames and comes in the first frame after the component is enabled again.
    r->SetEnabled(false);
    Step(2);
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"r.Create", "r.Enable", "r.Disable", "r.Enable", "r.Start"}));
}

TEST_F(CoreTest, DeactivatingAParentDisablesItsActiveSubtreeOnly) {
    GameObject* p = World::Create("p");
    p->AddComponent<Recorder>("p");
    GameObject* c = World::Create("c", p);
    c->AddComponent<Recorder>("c");
    GameObject* g = World::Create("g", c);
    // Switched off on its own account, so g stays silent through both switches of p and gets its
    // first Create when its own flag is set.
    g->SetActive(false);
    g->AddComponent<Recorder>("g");
    Step();
    TakeCalls();

    p->SetActive(false);
    // The parent's component is told before the child's, both here and when p is switched on
    // again.
    EXPECT_EQ(TakeCalls(), (Log{"p.Disable", "c.Disable"}));
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
    Step();
    EXPECT_TRUE(TakeCalls().empty());

    p->SetActive(true);
    EXPECT_EQ(TakeCalls(), (Log{"p.Enable", "c.Enable"}));
    EXPECT_FALSE(g->activeInHierarchy());
    g->SetActive(true);
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"g.Create", "g.Enable", "g.Start"}));
}

// Adds a Recorder to its own object in the chosen callback of the chosen frame.
class Spawner : public Component {
public:
    long long atFrame = 2;
    bool inStart = false;
    void OnStart() override {
        if (inStart) gameObject().AddComponent<Recorder>("n", true);
    }
    void OnUpdate() override {
        // Comparing with one exact frame number makes this happen once and not in every later
        // update.
        if (!inStart && Time::frameCount() == atFrame) {
            Note("spawn");
            gameObject().AddComponent<Recorder>("n", true);
        }
    }
};

TEST_F(CoreTest, ComponentAddedDuringUpdateStartsInTheNextFrame) {
    World::Create("a")->AddComponent<Spawner>();
    Step();
    Step();
    // The new component is created and enabled at once, but the Start phase of this frame is over.
    // It also gets no LateUpdate in this frame, as no update comes before Start.
    EXPECT_EQ(TakeCalls(), (Log{"spawn", "n.Create", "n.Enable"}));
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"n.Start", "n.Update", "n.LateUpdate"}));
}

TEST_F(CoreTest, ComponentAddedDuringAnotherOnStartStartsInTheSameFrame) {
    World::Create("a")->AddComponent<Spawner>()->inStart = true;
    Step();
    // The Start phase also takes up components added while it runs, so this one goes through a
    // full first frame.
    EXPECT_EQ(TakeCalls(), (Log{"n.Create", "n.Enable", "n.Start", "n.Update", "n.LateUpdate"}));
}

// Moves itself to another parent when it is disabled, as content may do in OnDisable.
class LeaveOnDisable : public Recorder {
public:
    using Recorder::Recorder;
    GameObject* to = nullptr;
    void OnDisable() override {
        // Notes the disable before moving. If the new parent is active, the move enables the
        // component again, and that note must come second.
        Recorder::OnDisable();
        if (to) gameObject().SetParent(to);
    }
};

TEST_F(CoreTest, ChildMovingAwayDuringItsParentsDeactivationDoesNotLeaveASiblingActive) {
    GameObject* p = World::Create("p");
    GameObject* elsewhere = World::Create("elsewhere");
    GameObject* a = World::Create("a", p);
    a->AddComponent<LeaveOnDisable>("a")->to = elsewhere;
    GameObject* b = World::Create("b", p);
    b->AddComponent<Recorder>("b");
    GameObject* c = World::Create("c", p);
    c->AddComponent<Recorder>("c");
    Step();
    TakeCalls();

    // Moving a out shortens p's child list in the middle of the walk over it. A walk by index on
    // the live list would then find b in a's old place and pass over it.
    p->SetActive(false);
    EXPECT_EQ(TakeCalls(), (Log{"a.Disable", "a.Enable", "b.Disable", "c.Disable"}));
    EXPECT_EQ(a->parent(), elsewhere);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());
}

// The documented frame order, seen from every kind of callback in one frame. Each note is the
// phase the loop reports while the callback runs, then what ran.
const char* PhaseName(Phase p) {
    // Looked up by the number of the phase, so the names must stand in the same order as the
    // values of Phase. A phase added in the middle needs its name at the same place here.
    static const char* names[] = {"Input",   "UI",      "Start",      "Update",   "Routines", "DelayedCalls",
                                  "Tweens",  "LateUpdate", "Physics", "Draw",     "EndOfFrame", "Captures",
                                  "Destroy", "SceneSwitch", "Count"};
    return names[static_cast<int>(p)];
}
void NoteInPhase(const std::string& what) { Note(std::string(PhaseName(FrameLoop::CurrentPhase())) + ":" + what); }

class Probe : public Component {
public:
    std::string label = "probe";
    void OnCreate() override { NoteInPhase(label + ".Create"); }
    void OnEnable() override { NoteInPhase(label + ".Enable"); }
    void OnStart() override { NoteInPhase(label + ".Start"); }
    void OnUpdate() override {
        NoteInPhase(label + ".Update");
        // Each update starts a new routine that waits for the end of that same frame, so every
        // probe that updates leaves one endOfFrame note.
        StartRoutine(AtEndOfFrame());
    }
    void OnLateUpdate() override { NoteInPhase(label + ".LateUpdate"); }
    void OnDisable() override { NoteInPhase(label + ".Disable"); }
    void OnDestroy() override { NoteInPhase(label + ".Destroy"); }
    // Started before the frame begins, so its wait ends in the Routines phase of the first step.
    Routine AtNextFrame() {
        co_await NextFrame();
        NoteInPhase("routine");
    }
    Routine AtEndOfFrame() {
        co_await EndOfFrame();
        NoteInPhase("endOfFrame");
    }
};

class OneSceneSource : public SceneSource {
public:
    bool Exists(const std::string& name) const override { return name == "Next"; }
    std::unique_ptr<SceneBuild> Begin(const std::string&, std::string&) override {
        struct Build : SceneBuild {
            // Reports full progress and is done at once, so the scene asked for before the step is
            // switched in at the end of that same frame.
            float Step() override { return 1; }
            bool Done() const override { return true; }
            std::unique_ptr<Scene> Take(std::string&) override {
                auto s = std::make_unique<Scene>("Next");
                auto go = std::make_unique<GameObject>("next");
                // The label is set after the component is added and still appears in next.Create,
                // because the object belongs to no running scene yet. Create waits for the switch.
                go->AddComponent<Probe>()->label = "next";
                s->AddRoot(std::move(go));
                return s;
            }
        };
        return std::make_unique<Build>();
    }
};

TEST_F(CoreTest, OneFrameRunsItsPhasesInTheDocumentedOrder) {
    // The hooks mark phases in which the probes do nothing of their own. SceneSwitch is the
    // exception, where the hook shows that it runs after the old scene has gone and the new one is
    // enabled.
    for (Phase p : {Phase::Input, Phase::UI, Phase::Tweens, Phase::Physics, Phase::Draw, Phase::Captures,
                    Phase::SceneSwitch})
        FrameLoop::SetHook(p, [] { NoteInPhase("hook"); });
    SceneManager::SetSource(std::make_shared<OneSceneSource>());

    GameObject* go = World::Create("probe");
    Probe* probe = go->AddComponent<Probe>();
    GameObject* doomed = World::Create("doomed");
    doomed->AddComponent<Probe>()->label = "doomed";
    probe->StartRoutine(probe->AtNextFrame());
    probe->CallLater([] { NoteInPhase("call"); }, 0);
    // Only marks the object. It still starts, updates and late-updates in this frame and goes in
    // the Destroy phase, hence the two endOfFrame notes.
    World::Destroy(doomed);
    ASSERT_TRUE(SceneManager::LoadScene("Next"));
    // Drops the notes from setting up, among them a Create of the doomed probe under its default
    // label.
    TakeCalls();

    Step();
    EXPECT_EQ(TakeCalls(), (Log{"Input:hook",
                                "UI:hook",
                                "Start:probe.Start",
                                "Start:doomed.Start",
                                "Update:probe.Update",
                                "Update:doomed.Update",
                                "Routines:routine",
                                "DelayedCalls:call",
                                "Tweens:hook",
                                "LateUpdate:probe.LateUpdate",
                                "LateUpdate:doomed.LateUpdate",
                                "Physics:hook",
                                "Draw:hook",
                                "EndOfFrame:endOfFrame",
                                "EndOfFrame:endOfFrame",
                                "Captures:hook",
                                "Destroy:doomed.Disable",
                                "Destroy:doomed.Destroy",
                                "SceneSwitch:probe.Disable",
                                "SceneSwitch:probe.Destroy",
                                "SceneSwitch:next.Create",
                                "SceneSwitch:next.Enable",
                                "SceneSwitch:hook"}));
    // Count is what the loop reports when no frame is running.
    EXPECT_EQ(FrameLoop::CurrentPhase(), Phase::Count);
    EXPECT_EQ(SceneManager::activeSceneName(), "Next");
}

}  // namespace
}  // namespace eng::test
