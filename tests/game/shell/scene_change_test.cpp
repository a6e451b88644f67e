// The scene changer and its loading screen, driven through the frame loop over the fixture scenes:
// start-up, the cover, load and uncover phases, touches during a change, and the requests that
// start no change. Also the SceneController's rule for the colouring area's return.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "game/shell/scene_change_controller.h"
#include "game/shell/scene_controller.h"
#include "tests/game/shell/shell_test_support.h"

namespace {

using game::SceneChangeController;
using game::SceneController;
using shelltest::kStep;

// The loading screen as a player sees it in one frame.
struct LoadingScreen {
    long long frame = 0;
    std::string scene;
    eng::Color cover, panel, bar;
    float fill = 0;
    bool raycast = false;
    bool changing = false;

    // Ignores frame, scene and changing, so a caller that also needs the change to be over checks
    // IsChanging() itself. The comparisons with the rest colours and with an empty bar leave no
    // tolerance: a leftover of one step would fail.
    bool AtRest() const {
        return cover == eng::Color(1, 1, 1, 0) && !raycast && panel == eng::Color(1, 1, 1, 0) &&
               bar == eng::Color(1, 1, 1, 1) && fill == 0;
    }
};

// Drives one changer per test through real frames. The helpers find the parts of the loading
// screen by child position, so the fixture scenes must keep the cover, the panel and the bar as
// first children, each inside the one before.
class SceneChanger : public shelltest::ShellTest {
protected:
    static eng::RawImage* CoverOf(SceneChangeController& c) {
        return c.gameObject().child(0)->GetComponent<eng::RawImage>();
    }
    // Copies the values out, so a look stays valid after later frames and after a restart. The
    // returned list fills LoadingScreen by position: its order must match the order in which the
    // struct declares its fields.
    static LoadingScreen Look(SceneChangeController& c) {
        eng::GameObject* cover = c.gameObject().child(0);
        eng::GameObject* panel = cover->child(0);
        auto* bar = panel->child(0)->GetComponent<eng::Image>();
        return {eng::Time::frameCount(),
                eng::SceneManager::activeSceneName(),
                cover->GetComponent<eng::RawImage>()->color,
                panel->GetComponent<eng::Image>()->color,
                bar->color,
                bar->fillAmount,
                cover->GetComponent<eng::RawImage>()->raycastTarget,
                c.IsChanging()};
    }
    // Frames until the change under way has ended, one look per frame.
    static std::vector<LoadingScreen> FollowChange(SceneChangeController& c, int maxFrames = 600) {
        std::vector<LoadingScreen> frames;
        // Tests before it steps, so with no change under way the result is empty and callers check
        // that before using back(). The last look follows the step that ended the change. At the
        // cap the list ends with changing still true and nothing is reported here.
        while (c.IsChanging() && maxFrames-- > 0) {
            eng::FrameLoop::Step(kStep);
            frames.push_back(Look(c));
        }
        return frames;
    }
    // The app has started and shows the main menu, the loading screen at rest.
    SceneChangeController& StartInMainMenu() {
        OpenApp();
        Step();
        SceneChangeController* c = SceneChangeController::Live();
        // An ASSERT cannot stand here, because gtest's fatal checks return without a value and
        // this method returns a reference.
        EXPECT_NE(c, nullptr);
        FollowChange(*c);
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu");
        EXPECT_TRUE(Look(*c).AtRest());
        // Drops the records of start-up, so that a test counts just the loads it asked for.
        // Problems and infos are not cleared here; tests that count those do so themselves.
        trace.clear();
        return *c;
    }
    // Gives the frame of the first record for the scene, or -1 when there is none. As -1 equals no
    // real frame, callers can compare the result with a frame number without looking for the
    // record first.
    long long FrameOf(const std::vector<eng::Json>& records, const std::string& scene) const {
        for (auto& r : records)
            if (r.value("name", "") == scene) return r.value("frame", -1LL);
        return -1;
    }
};

TEST_F(SceneChanger, StartUpCoversTheFirstSceneLoadsTheMainMenuAndUncoversIt) {
    OpenApp();
    Step();
    SceneChangeController* changer = SceneChangeController::Live();
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(changer->gameObject().scene(), &eng::SceneManager::keptScene()) << "kept across loads";
    // FollowChange steps before it looks, so the frame already reached is added by hand. Without
    // it the list would lack the first frame of the cover.
    std::vector<LoadingScreen> frames{Look(*changer)};
    for (auto& f : FollowChange(*changer)) frames.push_back(f);
    ASSERT_FALSE(frames.back().changing);

    const long long loadStart = FrameOf(SceneRecords("load_start"), "MainMenu");
    const long long loaded = FrameOf(SceneRecords("loaded"), "MainMenu");
    ASSERT_TRUE(HasRecord({{"type", "scene"}, {"name", "MainMenu"}, {"event", "load_start"}, {"via", "changer"}}));
    // From rest the cover takes about a second: the frame time is added in the frame the change
    // starts and at the end of every frame until the cover is opaque.
    EXPECT_GE(loadStart, 59);
    EXPECT_LE(loadStart, 61);
    ASSERT_GT(loaded, loadStart);

    // Stays -1 until the bar is first seen full, so a bar that never fills fails the comparison
    // with loadStart below.
    long long barFull = -1;
    for (size_t i = 0; i < frames.size(); ++i) {
        const LoadingScreen& f = frames[i];
        SCOPED_TRACE("frame " + std::to_string(f.frame));
        // Leaves out the frame in which the load starts, since the phase changes there. With a
        // step of about 1/60 s, the look in frame 9 expects a cover alpha of 10/60, about 0.167,
        // and the panel exactly level with it.
        if (f.frame < loadStart) {
            EXPECT_EQ(f.scene, "Splash");
            EXPECT_TRUE(f.raycast);
            EXPECT_NEAR(f.cover.a, (f.frame + 1) * kStep, 1e-4);
            EXPECT_EQ(f.panel.a, f.cover.a);
            EXPECT_EQ(f.bar, eng::Color(1, 1, 1, 1));
            EXPECT_EQ(f.fill, 0.0f);
        }
        if (f.fill == 1 && barFull < 0) barFull = f.frame;
        // The look at the end of the change is left out because the bar is back at 0 there, which
        // would read as shrinking.
        if (i > 0 && f.changing) {
            EXPECT_GE(f.fill, frames[i - 1].fill) << "the bar only grows during a change";
        }
        // Both looks of a pair must lie in the uncover, hence the extra frame after the load. The
        // panel loses 2 per second and so passes 0 halfway through, yet the same drop is expected
        // to the end: the check relies on alpha not being held at 0.
        if (f.frame > loaded + 1 && f.changing) {
            // The second frame of the uncover on: the cover loses the frame time, panel and bar twice that.
            const LoadingScreen& before = frames[i - 1];
            EXPECT_EQ(f.scene, "MainMenu");
            EXPECT_TRUE(f.raycast);
            EXPECT_NEAR(before.cover.a - f.cover.a, kStep, 1e-5);
            EXPECT_NEAR(before.panel.a - f.panel.a, 2 * kStep, 1e-5);
            EXPECT_NEAR(before.bar.a - f.bar.a, 2 * kStep, 1e-5);
            EXPECT_EQ(f.fill, 1.0f) << "only Reset empties the bar";
        }
    }
    EXPECT_GT(barFull, loadStart);
    EXPECT_LT(barFull, loaded) << "the bar is full before the load ends";
    // The uncover takes about a second from an opaque cover.
    EXPECT_NEAR(static_cast<double>(frames.back().frame - loaded), 60, 2);
    EXPECT_TRUE(frames.back().AtRest());
    EXPECT_EQ(frames.back().scene, "MainMenu");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();

    // Later changes go through the same changer, which survives them.
    changer->LoadLevel("WashroomSelection", false);
    FollowChange(*changer);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
    EXPECT_EQ(SceneChangeController::Live(), changer);
    EXPECT_TRUE(Look(*changer).AtRest());
}

// Sets the cover's alpha by hand before the request and looks at whether the load starts in the
// same frame. The value 1.5 shows that anything from 1 upwards counts as opaque, not just exactly
// 1.
TEST_F(SceneChanger, AnOpaqueCoverSkipsTheCoverPhase) {
    struct Case {
        float alpha;
        bool loadsAtOnce;
    };
    for (Case c : {Case{0.0f, false}, Case{0.5f, false}, Case{1.0f, true}, Case{1.5f, true}}) {
        SCOPED_TRACE("cover alpha " + std::to_string(c.alpha));
        SceneChangeController& changer = StartInMainMenu();
        CoverOf(changer)->color.a = c.alpha;
        // Read before the request, with no step between here and the check, so equal numbers mean
        // that LoadLevel itself started the load.
        const long long requested = eng::Time::frameCount();
        changer.LoadLevel("WashroomSelection", false);
        // Checks both directions at once. At alpha 0 or 0.5 there is no load record yet, FrameOf
        // gives -1, and the comparison is false as expected.
        EXPECT_EQ(FrameOf(SceneRecords("load_start"), "WashroomSelection") == requested, c.loadsAtOnce);
        if (c.loadsAtOnce) {
            EXPECT_EQ(Look(changer).panel.a, 0.0f) << "nothing was added to the panel";
        }
        FollowChange(changer);
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
        EXPECT_TRUE(Look(changer).AtRest());
        // Each case needs a fresh app. The changer reference belongs to the run that ends here,
        // which is why it is fetched again at the top of the loop.
        Restart();
    }
}

// The first and the last tap show that this point hits a working button in each scene. Without
// them the three taps in between could pass by simply missing.
TEST_F(SceneChanger, ATouchDuringAChangeReachesNoButtonOfEitherScene) {
    SceneChangeController& changer = StartInMainMenu();
    const eng::Vec2 centre{960, 540};
    Tap(centre);
    ASSERT_EQ(shelltest::ShellProbe::clicks, std::vector<std::string>{"MainMenu"}) << "the button works at rest";

    changer.LoadLevel("WashroomSelection", false);
    Tap(centre);  // covering, the cover still almost transparent
    ASSERT_TRUE(StepUntil([&] { return !SceneRecords("load_start").empty(); }));
    Tap(centre);  // loading
    ASSERT_TRUE(StepUntil([&] { return eng::SceneManager::activeSceneName() == "WashroomSelection"; }));
    Step(5);
    Tap(centre);  // uncovering the new scene
    // Shows that the tap before it really fell into the uncover. The five steps and the tap must
    // together stay well under the second or so that the uncover lasts.
    ASSERT_TRUE(Look(changer).changing);
    FollowChange(changer);
    EXPECT_EQ(shelltest::ShellProbe::clicks, std::vector<std::string>{"MainMenu"});

    Tap(centre);
    EXPECT_EQ(shelltest::ShellProbe::clicks, (std::vector<std::string>{"MainMenu", "WashroomSelection"}));
}

TEST_F(SceneChanger, ASceneTheAppDoesNotShipLeavesTheCurrentSceneAndTheLoadingScreenAtRest) {
    SceneChangeController& changer = StartInMainMenu();
    problems.clear();
    changer.LoadLevel("Washroom9CleanUp", false);
    EXPECT_FALSE(changer.IsChanging());
    // Waits about a second and a half, longer than a cover phase, so a change that began late
    // would show up in the checks below.
    Step(90);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu");
    EXPECT_TRUE(Look(changer).AtRest());
    // Holds for the whole wait, because StartInMainMenu emptied the trace: neither the start of a
    // load nor a finished one was written.
    EXPECT_TRUE(Records("scene").empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("\"Washroom9CleanUp\""), std::string::npos) << problems[0];

    // The next request is served as usual.
    changer.LoadLevel("WashroomSelection", false);
    FollowChange(changer);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
}

TEST_F(SceneChanger, ADamagedSceneFileUncoversTheSceneThePlayerWasIn) {
    SceneChangeController& changer = StartInMainMenu();
    problems.clear();
    changer.LoadLevel("Broken", false);
    std::vector<LoadingScreen> frames = FollowChange(changer);
    // Unlike a scene that is not shipped, a damaged one does start a change, so there are frames
    // to follow. The failure has to end in an ordinary uncover with the old scene still active.
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.back().AtRest());
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu");
    EXPECT_TRUE(SceneRecords("loaded").empty());
    EXPECT_EQ(CountContaining(problems, "Broken"), 1) << "one line names the damaged scene";

    // Goes through the real touch path: it would reach no button if the cover still took touches
    // after the failed load.
    Tap({960, 540});
    EXPECT_EQ(shelltest::ShellProbe::clicks, std::vector<std::string>{"MainMenu"}) << "the menu can be used again";
}

TEST_F(SceneChanger, RequestsDuringAChangeAreIgnored) {
    struct Case {
        const char* name;
        // A plain function pointer, so the requests capture nothing and reach the changer through
        // the static calls. That keeps them valid although every round has a new changer.
        void (*request)();
    };
    const Case cases[] = {
        {"second LoadLevel", [] { SceneChangeController::Live()->LoadLevel("Washroom1CleanUp", true); }},
        {"change through the helper", [] { SceneChangeController::Change("Washroom1CleanUp", false); }},
        {"direct load", [] { SceneChangeController::LoadDirectly("Washroom1CleanUp"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneChangeController& changer = StartInMainMenu();
        changer.LoadLevel("WashroomSelection", false);
        // Ten steps leave the cover at roughly a sixth, far from opaque, so the request arrives in
        // the middle of the cover phase.
        Step(10);
        const float alpha = Look(changer).cover.a;
        c.request();
        Step();
        // A second change running alongside would add its own frame time, and the cover would gain
        // two steps in one frame.
        EXPECT_NEAR(Look(changer).cover.a - alpha, kStep, 1e-5) << "one change drives the cover";
        std::vector<LoadingScreen> frames = FollowChange(changer);
        ASSERT_FALSE(frames.empty());
        EXPECT_TRUE(frames.back().AtRest());
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
        ASSERT_EQ(SceneRecords("load_start").size(), 1u);
        EXPECT_EQ(CountContaining(infos, "\"Washroom1CleanUp\" is ignored"), 1);

        // Once the change has ended, the same request is served.
        c.request();
        ASSERT_TRUE(StepUntil([] { return eng::SceneManager::activeSceneName() == "Washroom1CleanUp"; }));
        // The count of ignored requests is expected to be exactly 1 in each round, so messages
        // must not carry over into the next one.
        infos.clear();
        Restart();
    }
}

// Differs from the cover and load phases: once the new scene is active, a request is no longer
// dropped. A direct load ends the uncover, while a change turns it back into a cover.
TEST_F(SceneChanger, WhileTheNewSceneUncoversADirectLoadOrAChangeGoesAhead) {
    struct Case {
        const char* name;
        void (*request)();
        const char* via;
    };
    const Case cases[] = {
        {"direct load", [] { EXPECT_TRUE(SceneChangeController::LoadDirectly("Washroom1CleanUp")); }, "direct"},
        {"change", [] { SceneChangeController::Change("Washroom1CleanUp", true); }, "changer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneChangeController& changer = StartInMainMenu();
        changer.LoadLevel("WashroomSelection", false);
        ASSERT_TRUE(StepUntil([] { return eng::SceneManager::activeSceneName() == "WashroomSelection"; }));
        // Takes about a third off the cover, 1 - 20/60 = 0.67, which lies inside the bounds below.
        // The request thus meets a half-finished uncover, neither a fresh nor a nearly ended one.
        Step(20);
        ASSERT_TRUE(changer.IsUncovering());
        const float uncovered = Look(changer).cover.a;
        ASSERT_GT(uncovered, 0.1f);
        ASSERT_LT(uncovered, 0.9f);
        c.request();
        ASSERT_TRUE(StepUntil([] { return eng::SceneManager::activeSceneName() == "Washroom1CleanUp"; }));
        EXPECT_TRUE(HasRecord({{"type", "scene"}, {"name", "Washroom1CleanUp"}, {"event", "loaded"}, {"via", c.via}}));
        EXPECT_EQ(CountContaining(infos, "ignored"), 0);
        // Compared as std::string because via is a char pointer, and == on two of those would
        // compare addresses.
        if (std::string(c.via) == "direct") {
            // The rest of the uncover is cancelled: the loading screen is at rest at once.
            EXPECT_FALSE(changer.IsChanging());
            EXPECT_TRUE(Look(changer).AtRest());
        } else {
            // The cover closed again from where the uncover had left it, with the panel and an empty bar.
            std::vector<LoadingScreen> frames = FollowChange(changer);
            ASSERT_FALSE(frames.empty());
            EXPECT_TRUE(frames.back().AtRest());
        }
        infos.clear();
        Restart();
    }
}

TEST_F(SceneChanger, ADirectLoadShowsNoLoadingScreen) {
    SceneChangeController& changer = StartInMainMenu();
    ASSERT_TRUE(SceneChangeController::LoadDirectly("WashroomSelection"));
    Step();
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
    EXPECT_TRUE(HasRecord({{"type", "scene"}, {"name", "WashroomSelection"}, {"event", "loaded"}, {"via", "direct"}}));
    // Looks at every frame for about half a second, since a loading screen that flashed up briefly
    // would be missed by a single look at the end.
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(Look(changer).AtRest());
        Step();
    }
    EXPECT_FALSE(SceneChangeController::LoadDirectly("NoSuchScene"));
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
}

TEST_F(SceneChanger, StartSceneOptionLoadsThatSceneDirectlyWithTheLoadingScreenAtRest) {
    // Must come before the app opens: the option has to be pending when the first scene starts,
    // and the first step uses it up.
    eng::StartScene::Set("WashroomSelection");
    OpenApp();
    trace.clear();
    // Whatever the first scene's cover shows, the loading screen ends at rest.
    eng::SceneManager::activeScene()->Find("SceneChanger/Cover")->GetComponent<eng::RawImage>()->color.a = 1;
    Step();
    EXPECT_FALSE(eng::StartScene::Pending());
    SceneChangeController* changer = SceneChangeController::Live();
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
    EXPECT_TRUE(HasRecord({{"type", "scene"}, {"name", "WashroomSelection"}, {"event", "load_start"}, {"via", "direct"}}));
    // Two seconds would cover a whole cover phase and more, so an ordinary start-up change to the
    // main menu would have written its own load_start by then.
    Step(120);
    EXPECT_TRUE(Look(*changer).AtRest());
    EXPECT_FALSE(changer->IsChanging());
    EXPECT_EQ(SceneRecords("load_start").size(), 1u) << "no change to the main menu";
}

TEST_F(SceneChanger, ASecondLoadingScreenStaysInertInItsScene) {
    SceneChangeController& changer = StartInMainMenu();
    changer.LoadLevel("Washroom1CleanUp", false);
    FollowChange(changer);
    ASSERT_EQ(eng::SceneManager::activeSceneName(), "Washroom1CleanUp");
    // This scene has its own SceneChanger object, while the live one sits in the kept scene.
    // Searching the active scene therefore finds the second.
    auto* second = eng::SceneManager::activeScene()->Find("SceneChanger")->GetComponent<SceneChangeController>();
    ASSERT_NE(second, nullptr);
    Step(60);
    EXPECT_EQ(SceneChangeController::Live(), &changer);
    EXPECT_EQ(second->gameObject().scene(), eng::SceneManager::activeScene()) << "not kept across loads";
    EXPECT_EQ(CoverOf(*second)->color.a, 0.5f) << "its content is left as it is";
    EXPECT_FALSE(CoverOf(*second)->raycastTarget);

    // Asked to change, it hands the request to the live changer.
    eng::Handle<SceneChangeController> secondHandle(second);
    second->LoadLevel("MainMenu");
    EXPECT_TRUE(changer.IsChanging());
    FollowChange(changer);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu");
    EXPECT_FALSE(secondHandle.IsLive()) << "it went with its scene";
}

TEST_F(SceneChanger, MissingLoadingScreenPartsLeaveTheirStepsWithoutEffect) {
    // A changer whose object has no children at all still changes scenes.
    eng::GameObject* bare = eng::World::Create("BareChanger");
    auto* changer = bare->AddComponent<SceneChangeController>();
    Step();
    ASSERT_EQ(SceneChangeController::Live(), changer);
    // Waits on IsChanging alone, because FollowChange would take a look at each frame and a look
    // needs the cover, panel and bar that this object lacks.
    ASSERT_TRUE(StepUntil([&] { return !changer->IsChanging(); }));
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu");
    changer->LoadLevel("WashroomSelection", false);
    ASSERT_TRUE(StepUntil([&] { return !changer->IsChanging(); }));
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
    EXPECT_TRUE(problems.empty()) << problems.front();
}

class SceneControllerEffect : public shelltest::ShellTest {};

TEST_F(SceneControllerEffect, ComingBackFromPixelartHidesTheEffectAndAnyOtherSceneLeavesIt) {
    struct Case {
        const char* lastScene;
        bool withEffect;
        bool effectShown;
    };
    // The name has to match exactly, as "pixelart" shows, and an empty name counts as any other
    // scene. The last case leaves PS unset: the controller must cope with that, and its
    // effectShown is not read.
    for (Case c : {Case{"Pixelart", true, false}, Case{"WashroomSelection", true, true}, Case{"", true, true},
                   Case{"pixelart", true, true}, Case{"Pixelart", false, false}}) {
        SCOPED_TRACE(std::string("from \"") + c.lastScene + "\"");
        eng::SceneManager::SetActiveSceneNow(std::make_unique<eng::Scene>("Washroom3DressUp"));
        // Set before the controller gets its first step, because that step both reads the name and
        // overwrites it with the current scene's, as the check after it shows.
        SceneController::LastSceneName = c.lastScene;
        eng::GameObject* effect = eng::World::Create("Sparkles");
        auto* controller = eng::World::Create("Scene")->AddComponent<SceneController>();
        if (c.withEffect) controller->PS = effect->AddComponent<eng::ParticleSystem>();
        Step();
        if (c.withEffect) {
            EXPECT_EQ(effect->activeSelf(), c.effectShown);
        }
        EXPECT_EQ(SceneController::LastSceneName.get(), "Washroom3DressUp");
        Restart();
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(SceneControllerEffect, TheRuleHoldsOverSceneLoads) {
    auto load = [this](const std::string& scene) {
        // A failed ASSERT leaves only this lambda; the test itself goes on with its next line.
        ASSERT_TRUE(eng::SceneManager::LoadScene(scene, "direct"));
        Step(2);
    };
    // Looks the object up afresh on each call, since every load replaces the scene and with it the
    // object found before.
    auto sparkles = [] { return eng::SceneManager::activeScene()->Find("Sparkles")->activeSelf(); };
    load("MainMenu");
    EXPECT_EQ(SceneController::LastSceneName.get(), "") << "the main menu carries no SceneController";
    load("Washroom1DressUp");
    EXPECT_TRUE(sparkles());
    load("Pixelart");
    EXPECT_EQ(SceneController::LastSceneName.get(), "Pixelart");
    load("Washroom1DressUp");
    EXPECT_FALSE(sparkles()) << "back from the colouring area";
    // The previous visit wrote its own name over "Pixelart", so the effect is hidden for just one
    // entry and shown again on this one.
    load("Washroom1DressUp");
    EXPECT_TRUE(sparkles()) << "entered again from itself";
}

}  // namespace
