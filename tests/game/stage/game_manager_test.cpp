// The stage sequencer's mechanism: its subscriptions, its start, the building blocks of the
// scripts (waits, cover and uncover, the cloth-basket rule), the way out and the hint button.
#include <set>

#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/shell/scene_change_controller.h"
#include "tests/game/stage/stage_run.h"

namespace stagetest {
namespace {

using game::GameManager;
using Pieces = std::vector<std::pair<std::string, int>>;

// Adds to the shared script run the ways of reaching a given point in a stage and of finding its
// records. The helpers are public because the Case lambdas call them through a GameManagerTest
// reference, and a test, being a derived class, can't reach protected members that way.
class GameManagerTest : public ScriptTest {
public:
    // Completes the pieces and runs the stage until it waits again.
    void Drive(const std::vector<Pieces>& batches) {
        // The pieces of one batch are completed together, and the script runs on only after the
        // last of them. Put pieces in separate batches when the script must settle in between, for
        // example when a tool can be used only after the step before it.
        for (auto& batch : batches) {
            for (auto& [controller, count] : batch) Complete(controller, count);
            RunUntilQuiet();
        }
    }
    // The last batch, the wall dirt, is the one that brings on the cover. Tests that want to stop
    // while the cover moves drive all batches but that one and complete the wall dirt themselves,
    // because Drive would run straight past the moment.
    static std::vector<Pieces> Washroom1UpToTheMirrors() {
        return {{{"ItemController", 2}, {"WasteController", 4}}, {{"WebCleanerController", 1}},
                {{"DirtCleanerController", 1}}, {{"WaterCleanerController", 1}}, {{"WallDirtCleanerController", 1}}};
    }
    // Throws on a name the stage doesn't have, so a misspelled name ends the test instead of
    // adding an empty entry.
    eng::GameObject* Object(const std::string& name) const { return stage.objects.at(name); }
    // The trace record of the direct load of the washroom selection, or null.
    eng::Json DirectLoad() const {
        // Takes the first direct load and doesn't look at the scene's name; callers check that
        // themselves. They also test is_object() before reading fields, since the result is a null
        // value when there was no such load.
        for (auto& r : Records("scene"))
            if (r.value("event", "") == "load_start" && r.value("via", "") == "direct") return r;
        return nullptr;
    }
    // The frame of the first play since the trace was last cleared, or -1 when the source wasn't
    // played. Clear the trace before the action under test, or an earlier cue is found instead.
    long long FrameOfSound(const std::string& source) const {
        for (auto& r : Records("sound"))
            if (r.value("source", "") == source && r.value("action", "") == "play") return r.value("frame", -1LL);
        return -1;
    }
};

// What each completion handler counts, and whether it plays the task cue.
struct Effect {
    const char* controller;
    // Each row sets exactly one of counter and flag and leaves the other null; ValueOf relies on
    // this to choose which one to read.
    int32_t GameManager::*counter;
    bool GameManager::*flag;
    bool cue;
};
const std::vector<Effect>& Effects() {
    static const std::vector<Effect> effects = {
        {"ItemController", &GameManager::TotalItemsRepositioned, nullptr, false},
        {"FloatingItemController", &GameManager::TotalFloatingItemsRepositioned, nullptr, false},
        {"WasteController", &GameManager::TotalWasteRemoved, nullptr, false},
        {"FloatingWasteController", &GameManager::TotalFloatingWasteRemoved, nullptr, false},
        {"ClothController", &GameManager::TotalClothRemoved, nullptr, false},
        {"WebCleanerController", nullptr, &GameManager::IsCobWebRemoved, true},
        {"DirtCleanerController", nullptr, &GameManager::IsDirtRemoved, true},
        {"WaterCleanerController", nullptr, &GameManager::IsWaterRemoved, true},
        {"WaterSprayerController", nullptr, &GameManager::IsBubbleAppeared, true},
        {"StainRemoverController", nullptr, &GameManager::IsStainRemoved, true},
        {"WallDirtCleanerController", nullptr, &GameManager::IsWallDirtRemoved, true},
        {"InsectKillerController", nullptr, &GameManager::IsInsectKillerSprayed, true},
        {"ToiletCleaner", nullptr, &GameManager::IsToiletCleanerApplied, true},
        {"ToiletBrushCleaner", nullptr, &GameManager::IsToiletBrushCleanerApplied, true},
        {"ChainController", nullptr, &GameManager::IsFlushedOut, true},
        {"BrickController", &GameManager::TotalBricksApplied, nullptr, false},
        {"PlasterController", nullptr, &GameManager::IsPlasterApplied, true},
        {"PaintRollerController", nullptr, &GameManager::IsRollerApplied, true},
        {"MirrosController", &GameManager::TotalMirrorApplied, nullptr, true},
        {"TubPartController", &GameManager::TotalTubPartsApplied, nullptr, true},
        {"ComodePartController", &GameManager::TotalComodePartsApplied, nullptr, true},
        {"SuctionController", nullptr, &GameManager::IsSucktionApplied, true},
    };
    return effects;
}
// Reads a flag as 0 or 1, so that one raise shows as "before + 1" for counters and flags alike. A
// flag that is already set no longer changes, so the manager must be fresh for each scene.
int ValueOf(const GameManager& gm, const Effect& e) { return e.counter ? gm.*e.counter : (gm.*e.flag ? 1 : 0); }

TEST_F(GameManagerTest, EachCleanUpSceneHearsExactlyTheCompletionEventsOfItsWashroom) {
    const std::set<std::string> common = {"ItemController",        "WasteController",
                                          "WebCleanerController",  "DirtCleanerController",
                                          "WaterCleanerController", "WallDirtCleanerController"};
    const std::set<std::string> tools = {"WaterSprayerController", "StainRemoverController", "InsectKillerController",
                                         "ToiletCleaner",          "ToiletBrushCleaner",     "ChainController",
                                         "PlasterController",      "BrickController",        "PaintRollerController"};
    const std::set<std::string> cloths = {"ClothController", "TubPartController", "ComodePartController"};
    const std::set<std::string> flood = {"FloatingWasteController", "FloatingItemController", "SuctionController"};
    const std::set<std::string> mirrors = {"MirrosController"};
    auto join = [](std::initializer_list<std::set<std::string>> parts) {
        std::set<std::string> out;
        for (auto& p : parts) out.insert(p.begin(), p.end());
        return out;
    };
    // What each scene is expected to hear. Washrooms 6 to 8 hear all 22 events, while washroom 1
    // hears only the six common ones and the mirrors. The last five rows hear nothing: a ninth
    // washroom, a decoration scene, the selection, a clean-up name with a space at its end, and an
    // empty name.
    const std::vector<std::pair<std::string, std::set<std::string>>> scenes = {
        {"Washroom1CleanUp", join({common, mirrors})},
        {"Washroom2CleanUp", join({common, tools, cloths})},
        {"Washroom3CleanUp", join({common, tools})},
        {"Washroom4CleanUp", join({common, tools, cloths, flood})},
        {"Washroom5CleanUp", join({common, tools, cloths, flood})},
        {"Washroom6CleanUp", join({common, tools, cloths, flood, mirrors})},
        {"Washroom7CleanUp", join({common, tools, cloths, flood, mirrors})},
        {"Washroom8CleanUp", join({common, tools, cloths, flood, mirrors})},
        {"Washroom9CleanUp", {}},
        {"Washroom3DressUp", {}},
        {"WashroomSelection", {}},
        {"Washroom3CleanUp ", {}},
        {"", {}},
    };
    // Ties the table of effects to the list of controller classes, so that a new class without a
    // row here is noticed.
    ASSERT_EQ(Effects().size(), ControllerClasses().size());
    for (auto& [name, heard] : scenes) {
        SCOPED_TRACE("scene \"" + name + "\"");
        eng::FrameLoop::EndRun();
        eng::FrameLoop::StartRun(1);
        // The objects that live as long as the run went with the old one, so they are made again
        // before the scene is entered.
        MakeRunLongObjects();
        EnterEmptyScene(name);
        // No frame runs between this and the raises below, so the subscriptions must already be in
        // place once the component is added, and the stage script hasn't had a step.
        auto* gm = eng::World::Create("GameManager")->AddComponent<GameManager>();
        for (const Effect& e : Effects()) {
            trace.clear();
            const int before = ValueOf(*gm, e);
            CompletionEvent(e.controller).Raise();
            const bool changed = ValueOf(*gm, e) != before;
            EXPECT_EQ(changed, heard.count(e.controller) == 1) << e.controller;
            if (changed) {
                EXPECT_EQ(ValueOf(*gm, e), before + 1) << e.controller;
            }
            const bool cue = !SoundsPlayed().empty();
            // Checks both ways: an event the scene doesn't hear must be silent, and one it hears
            // may play the cue only if its row says so.
            EXPECT_EQ(cue, changed && e.cue) << e.controller;
            if (cue) {
                EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"TaskDoneSound"}) << e.controller;
            }
        }
        // The totals count every raise.
        if (heard.count("ItemController")) {
            CompletionEvent("ItemController").Raise();
            // The loop above raised this event once already, so the second raise brings the total
            // to 2.
            EXPECT_EQ(gm->TotalItemsRepositioned, 2);
        }
    }
}

TEST_F(GameManagerTest, LeavingItsSceneOrSwitchingOffLeavesNoHandlerOnAnyEvent) {
    // Washroom 8 is one of the scenes that hear every completion event, so a handler left behind
    // on any of them would show.
    StartStage(8);
    for (auto& c : ControllerClasses()) EXPECT_EQ(CompletionEvent(c).Count(), 1) << c;

    stage.gm->gameObject().SetActive(false);
    for (auto& c : ControllerClasses()) EXPECT_EQ(CompletionEvent(c).Count(), 0) << c;
    stage.gm->gameObject().SetActive(true);
    // One again and not two: switching off and on must take away as many handlers as it adds.
    for (auto& c : ControllerClasses()) EXPECT_EQ(CompletionEvent(c).Count(), 1) << c;

    // A copy of the object subscribes for itself and takes only its own handlers away.
    eng::GameObject* copy = eng::World::Instantiate(stage.gm->gameObject());
    for (auto& c : ControllerClasses()) EXPECT_EQ(CompletionEvent(c).Count(), 2) << c;
    eng::World::Destroy(copy);
    // The destroyed copy is gone after this frame, and only then can its handlers be counted as
    // removed.
    Frame();
    for (auto& c : ControllerClasses()) EXPECT_EQ(CompletionEvent(c).Count(), 1) << c;

    // The new scene is already the active one while the stage's objects are disabled.
    ASSERT_TRUE(eng::SceneManager::LoadScene("WashroomSelection"));
    // At this point the active scene's name is one that hears nothing. Choosing the handlers to
    // remove by that name would leave all those of washroom 8 in place.
    Frame();
    ASSERT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
    for (auto& c : ControllerClasses()) {
        EXPECT_EQ(CompletionEvent(c).Count(), 0) << c;
        // Raised with nobody listening. A handler left over from the old scene would run here on a
        // manager that is already gone.
        CompletionEvent(c).Raise();
    }
    Frame();
}

TEST_F(GameManagerTest, StartPlaysTheStageMusicAndOpensItsScriptOnlyInTheEightCleanUpScenes) {
    struct Case {
        std::string scene;
        std::vector<std::string> music;
        std::vector<std::string> broadcasts;
        std::string hint;
        bool effectMoved;
    };
    // Only washrooms 5 to 8 call the basket at the start, and only 7 and 8 move the effect object
    // to its marker. The last two rows have neither music nor a hint, since they aren't clean-up
    // scenes.
    const std::vector<Case> cases = {
        {"Washroom1CleanUp", {"Stage1Sound"}, {}, "ItemsAndTrashAndCloth", false},
        {"Washroom2CleanUp", {"Stage2Sound"}, {}, "ItemsAndTrashAndCloth", false},
        {"Washroom3CleanUp", {"Stage3Sound"}, {}, "ItemsAndTrashAndCloth", false},
        {"Washroom4CleanUp", {"Stage4Sound"}, {}, "ItemsAndTrashAndCloth", false},
        {"Washroom5CleanUp", {"Stage5Sound"}, {"Basket"}, "ItemsAndTrashAndCloth", false},
        {"Washroom6CleanUp", {"Stage6Sound"}, {"Basket"}, "ItemsAndTrashAndCloth", false},
        {"Washroom7CleanUp", {"Stage7Sound"}, {"Basket"}, "ItemsAndTrashAndCloth", true},
        {"Washroom8CleanUp", {"Stage8Sound"}, {"Basket"}, "ItemsAndTrashAndCloth", true},
        {"Washroom7DressUp", {}, {}, "", false},
        {"MainMenu", {}, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        StartScene(c.scene);
        EXPECT_EQ(SoundsPlayed(), c.music);
        EXPECT_EQ(EventArgs("GameManager.NewTool"), c.broadcasts);
        EXPECT_EQ(stage.gm->CurrentlyActiveToolName, c.hint);
        const eng::Vec3 effect = Object("PSObj")->transform().position();
        const eng::Vec3 marker = Object("POPOS")->transform().position();
        // The positions are compared exactly: a moved effect sits on the marker itself and not
        // just near it.
        EXPECT_EQ(effect == marker, c.effectMoved);
        // No piece is completed in these five seconds, so a stage that left its opening by itself
        // would be caught here.
        StepSeconds(5);
        EXPECT_EQ(eng::SceneManager::activeSceneName(), c.scene);
    }
}

TEST_F(GameManagerTest, HoldingEscapeLeavesForTheWashroomSelectionInThatFrameFromAnyStep) {
    struct Case {
        // The moment names the point in the stage for failure messages; reach takes a freshly
        // started washroom 1 there and stops, and the key is pressed in the next frame.
        const char* moment;
        std::function<void(GameManagerTest&)> reach;
    };
    const auto alpha = [](GameManagerTest& t) { return t.stage.cover->color.a; };
    const std::vector<Case> cases = {
        {"in the first frames", [](GameManagerTest&) {}},
        {"while the cover closes",
         [alpha](GameManagerTest& t) {
             auto batches = Washroom1UpToTheMirrors();
             for (size_t i = 0; i + 1 < batches.size(); ++i) t.Drive({batches[i]});
             t.Complete("WallDirtCleanerController", 1);
             // The first scene view is still on although the cover is already above 0.3, so the
             // cover is on its way to closed.
             t.FramesUntil([&] { return alpha(t) > 0.3f; });
             EXPECT_TRUE(t.Object("Scene1")->activeSelf());
         }},
        {"while the cover opens",
         [alpha](GameManagerTest& t) {
             auto batches = Washroom1UpToTheMirrors();
             for (size_t i = 0; i + 1 < batches.size(); ++i) t.Drive({batches[i]});
             t.Complete("WallDirtCleanerController", 1);
             // The third view is switched on only behind a closed cover. With that view on and the
             // cover below 0.7, it must be on its way back to open.
             t.FramesUntil([&] { return t.Object("Scene3")->activeSelf() && alpha(t) < 0.7f; });
             EXPECT_GT(alpha(t), 0);
         }},
        {"while the mirrors are set", [](GameManagerTest& t) { t.Drive(Washroom1UpToTheMirrors()); }},
        // The cover is closed and the script finds it so at the end of the next frame. Left
        // running, it would reach its Finish in the frame of the key, and the scene changer would
        // load the decoration scene over the washroom selection a second later.
        {"in the frame the last cover is found closed",
         [alpha](GameManagerTest& t) {
             t.Drive(Washroom1UpToTheMirrors());
             t.Complete("MirrosController", 5);
             // All five mirrors are set, and this is the last cover of the stage. Scene3 stays on
             // behind it, because what follows is the load of the next scene and not another view.
             t.FramesUntil([&] { return alpha(t) >= 1; });
             EXPECT_TRUE(t.Object("Scene3")->activeSelf());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        StartStage(1);
        c.reach(*this);
        // Drops the cues and loads from the way here, so the records found below belong to the key
        // alone.
        trace.clear();
        input.KeyDown(eng::Key::Escape);
        Frame();
        // Read right after the frame that saw the key. The load and the click cue must both carry
        // this number, so neither may be put off by even one frame.
        const long long frame = eng::Time::frameCount();
        const eng::Json load = DirectLoad();
        ASSERT_TRUE(load.is_object());
        EXPECT_EQ(load.value("name", ""), "WashroomSelection");
        EXPECT_EQ(load.value("frame", -1LL), frame);
        EXPECT_EQ(FrameOfSound("ClickSound"), frame);
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
        // The key stays down for three more seconds. Neither the held key nor what was left of the
        // stage script may start another load.
        Frames(3);
        input.KeyUp(eng::Key::Escape);
        Frame();
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
        int loads = 0;
        // Counts loads of all kinds, not only direct ones, so a load started by the script through
        // the scene changer would make it two.
        for (auto& r : Records("scene")) loads += r.value("event", "") == "load_start";
        EXPECT_EQ(loads, 1);
    }
}

TEST_F(GameManagerTest, EscapeHeldWhileTheSceneChangerIsChangingWaitsWithoutClicking) {
    StartStage(1);
    // Starts a change that is still under way when the key goes down, so the way out meets a scene
    // changer that is busy.
    game::SceneChangeController::Live()->LoadLevel("Washroom1DressUp", false);
    trace.clear();
    input.KeyDown(eng::Key::Escape);
    Frames(0.5);
    EXPECT_TRUE(game::SceneChangeController::Live()->IsChanging());
    EXPECT_EQ(FrameOfSound("ClickSound"), -1);
    EXPECT_FALSE(DirectLoad().is_object());
    // Released while the change is still running, as checked above. The request therefore has no
    // later frame in which the changer is free and the key is down, and the scene asked for first
    // arrives.
    input.KeyUp(eng::Key::Escape);
    Frames(3);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Washroom1DressUp");
}

TEST_F(GameManagerTest, ABackButtonBoundToOnMainMenuLeavesLikeEscape) {
    StartStage(3);
    eng::GameObject* back = eng::World::Create("Back", &stage.canvas->gameObject(), true);
    back->rectTransform()->SetSizeDelta({120, 120});
    // The position is counted from the middle of a 1920 by 1080 screen: 960 - 860 = 100 and 540 +
    // 440 = 980, which is the point tapped below.
    back->rectTransform()->SetAnchoredPosition({-860, 440});
    back->AddComponent<eng::Image>();
    // Bound by component and method name, as buttons in scene content are, so the method must be
    // registered under this name.
    back->AddComponent<eng::Button>()->onClick.push_back(
        {.target = &stage.gm->gameObject(), .component = "GameManager", .method = "OnMainMenu"});
    Frame();
    input.Tap({100, 980});
    Frame();
    Frame();
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
    EXPECT_NE(FrameOfSound("ClickSound"), -1);
    EXPECT_TRUE(DirectLoad().is_object());
}

// At 1/8 s a frame the cover moves by a quarter in each step, so every value is exact.
TEST_F(GameManagerTest, TheCoverClosesAndOpensByTwiceTheFrameTimeAndTheScriptGoesOnInTheSameStep) {
    // The cover moves by twice the frame time, 2 x 0.125 = 0.25 a step, and the 1 s pause is
    // exactly 8 frames. Both are exact in binary, so the texts below can be compared without a
    // tolerance.
    StartStage(1, 0.125f);
    auto batches = Washroom1UpToTheMirrors();
    for (size_t i = 0; i + 1 < batches.size(); ++i) Drive({batches[i]});
    Complete("WallDirtCleanerController", 1);
    // Empties the log of what the earlier steps wrote, so the first line of the timeline starts
    // clean.
    TakeLog();
    std::vector<std::string> timeline;
    for (int k = 0; k < 17; ++k) {
        Frame();
        // Four characters keep two decimals: 0.750000 becomes 0.75.
        std::string line = std::to_string(k) + ": " + std::to_string(stage.cover->color.a).substr(0, 4);
        for (auto& entry : TakeLog()) line += " " + entry;
        timeline.push_back(line);
    }
    // In frame 8 the cover takes two steps, 0 + 0.25 + 0.25 = 0.50, and then one a frame up to
    // 1.00 in frame 10. The script finds that out only after its next wait, in frame 11, and opens
    // from there. In the same way the cover is at 0.00 in frame 14, but the mirrors come on in
    // frame 15.
    const std::vector<std::string> expected = {
        "0: 0.00 hint:",  // the wall dirt is done; the 1 s pause begins at the end of this frame
        "1: 0.00", "2: 0.00", "3: 0.00", "4: 0.00", "5: 0.00", "6: 0.00", "7: 0.00",
        // The pause ends in the routine phase; the cover closes a step there and one at the end of
        // every frame, testing its alpha after each wait.
        "8: 0.50", "9: 0.75", "10: 1.00",
        // Found closed: the views switch and the uncover takes its first step in the same step.
        "11: 0.75 Scene1 off@dark Scene3 on@dark", "12: 0.50", "13: 0.25", "14: 0.00",
        "15: 0.00 Mirror on x6", "16: 0.00"};
    EXPECT_EQ(timeline, expected);
}

TEST_F(GameManagerTest, TheOpeningTotalsAreTestedForEquality) {
    struct Case {
        std::vector<Pieces> batches;
        bool passes;
    };
    // The opening of washroom 1 waits for exactly 2 items and 4 pieces of waste. One item too many
    // before the wait passes blocks the stage just as one too few does, because 3 is not equal to
    // 2. Pieces may come in several batches, since the totals add up.
    const std::vector<Case> cases = {
        {{{{"ItemController", 2}, {"WasteController", 4}}}, true},
        {{{{"ItemController", 2}}, {{"WasteController", 3}}, {{"WasteController", 1}}}, true},
        {{{{"ItemController", 3}, {"WasteController", 4}}}, false},
        {{{{"ItemController", 2}, {"WasteController", 5}}}, false},
        {{{{"ItemController", 1}, {"WasteController", 4}}}, false},
        // An extra piece put away after the wait has passed changes nothing.
        {{{{"ItemController", 2}, {"WasteController", 4}}, {{"ItemController", 1}}}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        StartStage(1);
        Drive(cases[i].batches);
        // Five more seconds show that a blocked opening doesn't pass later by itself, and that the
        // last case brings no second tool.
        Frames(5);
        EXPECT_EQ(EventArgs("GameManager.NewTool"),
                  cases[i].passes ? std::vector<std::string>{"WebCleaner"} : std::vector<std::string>{});
    }
}

TEST_F(GameManagerTest, FourClothsAwayBeforeTheOpeningWaitEndsSwitchTheBasketOffTwoSecondsLater) {
    struct Case {
        const char* name;
        // Pieces completed before frames 0, 4 and 8 of the run that follows.
        std::vector<Pieces> atFrames;
        int basketOffAt;  // -1: the basket stays on
    };
    // This is what the opening of washroom 2 needs besides the cloths. In all four cases it is
    // completed in the end, so the stage always goes on to the web cleaner.
    const Pieces rest = {{"ItemController", 2}, {"WasteController", 5}};
    const Pieces restAndCloths = {{"ItemController", 2}, {"WasteController", 5}, {"ClothController", 4}};
    // At 1/8 s a frame, the three sets come at 0, 0.5 and 1 s. Four cloths before frame 0 start
    // the two seconds, so the basket goes off in frame 16. In the second case the opening passes
    // at 0.5 s, and the basket still goes off at 16. Cloths that come with the other pieces or
    // after them are too late.
    const std::vector<Case> cases = {
        {"the cloths a second before the other pieces", {{{"ClothController", 4}}, {}, rest}, 16},
        {"the cloths half a second before the other pieces", {{{"ClothController", 4}}, rest, {}}, 16},
        {"the cloths together with the other pieces", {restAndCloths, {}, {}}, -1},
        {"the last cloth after the other pieces", {{{"ClothController", 3}}, rest, {{"ClothController", 1}}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartStage(2, 0.125f);
        int offAt = -1;
        for (int k = 0; k < 40; ++k) {
            // Frames 0, 4 and 8 take the sets 0, 1 and 2; the later multiples of four find no set
            // and add nothing.
            if (k % 4 == 0 && k / 4 < static_cast<int>(c.atFrames.size()))
                for (auto& [controller, count] : c.atFrames[k / 4]) Complete(controller, count);
            Frame();
            // Keeps the first frame in which the basket is off; -1 remains when it is still on
            // after all 40 frames, or 5 s.
            if (offAt < 0 && !Object("Basket")->activeSelf()) offAt = k;
        }
        EXPECT_EQ(offAt, c.basketOffAt);
        EXPECT_EQ(EventArgs("GameManager.NewTool"), std::vector<std::string>{"WebCleaner"});
    }
}

TEST_F(GameManagerTest, ScriptFourMakesTheClothsDraggableWhenItCallsTheBasket) {
    StartStage(4);
    // Clears the floating pieces, which is all the opening of washroom 4 waits for, so the stage
    // stands at the suction step.
    Drive({{{"FloatingItemController", 3}, {"FloatingWasteController", 4}}});
    for (auto& cloth : stage.gm->Cloths) {
        // Until the basket is called, the cloths are locked and drawn half transparent.
        EXPECT_FALSE(cloth->GetComponent<eng::Button>()->interactable);
        EXPECT_EQ(cloth->GetComponent<eng::Image>()->color.a, 0.5f);
    }
    Complete("SuctionController", 1);
    Frame();
    // Both calls are listed because the trace isn't cleared in between: the suction pipe came
    // after the opening, the basket in the frame after the suction was done.
    EXPECT_EQ(EventArgs("GameManager.NewTool"), (std::vector<std::string>{"SuctionPipe", "Basket"}));
    for (auto& cloth : stage.gm->Cloths) {
        EXPECT_TRUE(cloth->GetComponent<eng::Button>()->interactable);
        EXPECT_EQ(cloth->GetComponent<eng::Image>()->color, (eng::Color{1, 1, 1, 1}));
    }
}

TEST_F(GameManagerTest, ScriptFiveLoadsItsDecorationSceneInTheFrameOfTheEighthTileWithoutACover) {
    StartStage(5);
    // Takes washroom 5 through its whole script but for the eighth tile, so the last step can be
    // watched on its own.
    Drive({{{"ItemController", 3}, {"WasteController", 4}, {"ClothController", 4}},
           {{"WebCleanerController", 1}}, {{"DirtCleanerController", 1}}, {{"WaterCleanerController", 1}},
           {{"WaterSprayerController", 1}}, {{"StainRemoverController", 1}}, {{"WallDirtCleanerController", 1}},
           {{"PlasterController", 1}}, {{"BrickController", 7}}});
    auto* changer = game::SceneChangeController::Live();
    // Seven tiles are not enough; the script must still be waiting.
    EXPECT_FALSE(changer->IsChanging());
    Complete("BrickController", 1);
    Frame();
    EXPECT_TRUE(changer->IsChanging());
    // The scene changer is already busy in the same frame while the stage's cover is fully open,
    // so this script ends without closing it.
    EXPECT_LE(stage.cover->color.a, 0);
}

TEST_F(GameManagerTest, AStageWithoutItsContentStillRunsItsScriptToTheEnd) {
    eng::FrameLoop::EndRun();
    eng::FrameLoop::StartRun(1);
    MakeRunLongObjects();
    EnterEmptyScene("Washroom3CleanUp");
    // The manager stands alone in its scene: no cover, no views, no tools and no hint button. The
    // script must pass over each missing object and still keep its order.
    eng::World::Create("GameManager")->AddComponent<GameManager>();
    Frame();
    const std::vector<Pieces> batches = {
        {{"ItemController", 3}, {"WasteController", 8}}, {{"WebCleanerController", 1}}, {{"DirtCleanerController", 1}},
        {{"WaterCleanerController", 1}}, {{"WaterSprayerController", 1}}, {{"StainRemoverController", 1}},
        {{"WallDirtCleanerController", 1}}, {{"InsectKillerController", 1}}, {{"ToiletCleaner", 1}},
        {{"ToiletBrushCleaner", 1}}, {{"ChainController", 1}}, {{"BrickController", 6}}, {{"PlasterController", 1}},
        {{"PaintRollerController", 1}}};
    for (auto& batch : batches) {
        // There are no pieces to complete, so the events are raised directly, as often as the
        // totals of washroom 3 ask.
        for (auto& [controller, count] : batch)
            for (int i = 0; i < count; ++i) CompletionEvent(controller).Raise();
        // Two seconds let the script get through the pauses between steps before the next batch is
        // raised.
        StepSeconds(2);
    }
    StepSeconds(3);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Washroom3DressUp");
    EXPECT_EQ(EventArgs("GameManager.NewTool").size(), 12u);
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(GameManagerTest, TheHintButtonShowsWhileTheTaskOffersAHintAndBroadcastsItWithTheClickCue) {
    StartStage(6);
    eng::Image* image = Object("HintButton")->GetComponent<eng::Image>();
    // The hint button's place counted from the middle of the screen, 860 to the right and 440 up,
    // gives the point (1820, 980).
    const eng::Vec2 button{960 + 860, 540 + 440};
    struct Case {
        std::string hint;
        bool shown;
    };
    // The empty hint stands between two others, so the button is seen to disappear and to come
    // back.
    for (const Case& c : std::vector<Case>{{"ItemsAndTrashAndCloth", true}, {"", false}, {"Dirt", true}}) {
        SCOPED_TRACE("hint \"" + c.hint + "\"");
        // Set by hand in place of the script, so the button can be tested without playing the
        // stage forward.
        stage.gm->CurrentlyActiveToolName = c.hint;
        Frame();
        EXPECT_EQ(image->enabled(), c.shown);
        trace.clear();
        input.Tap(button);
        Frame();
        Frame();
        // With an empty hint the tap at the same place must do nothing: no broadcast and no click
        // cue.
        EXPECT_EQ(EventArgs("GameManager.Hint"), c.shown ? std::vector<std::string>{c.hint} : std::vector<std::string>{});
        EXPECT_EQ(FrameOfSound("ClickSound") != -1, c.shown);
    }
    // The pieces of the opening hear their hint; the others do not.
    for (StandIn* item : stage.Of("ItemController")) EXPECT_EQ(item->hintsHeard.size(), 1u);
    for (StandIn* trash : stage.Of("WasteController")) EXPECT_EQ(trash->hintsHeard.size(), 1u);
    EXPECT_EQ(stage.Instrument("DirtCleaner")->hintsHeard.size(), 1u);
    EXPECT_TRUE(stage.Instrument("WebCleaner")->hintsHeard.empty());
}

TEST_F(GameManagerTest, InWashroomSixTheSprayerHintStaysOfferedThroughTheStainRemoverStep) {
    StartStage(6);
    Drive({{{"ItemController", 3}, {"WasteController", 4}, {"ClothController", 4}},
           {{"WebCleanerController", 1}}, {{"DirtCleanerController", 1}}, {{"WaterCleanerController", 1}},
           {{"WaterSprayerController", 1}}});
    // Makes sure the stage has moved on to the stain remover before the button is tapped, since
    // the sprayer hint would be no surprise one step earlier.
    ASSERT_EQ(EventArgs("GameManager.NewTool").back(), "StainRemover");
    EXPECT_TRUE(Object("HintButton")->GetComponent<eng::Image>()->enabled());
    trace.clear();
    input.Tap({960 + 860, 540 + 440});
    Frames(0.1);
    // The offered hint lags one step behind the tool that was called last; this is how washroom 6
    // runs its script, and the test holds it to that.
    EXPECT_EQ(EventArgs("GameManager.Hint"), std::vector<std::string>{"WaterSprayer"});
    // The sprayer has finished and ignores it.
    EXPECT_TRUE(stage.Instrument("WaterSprayer")->hintsHeard.empty());
}

TEST_F(GameManagerTest, TheContentCheckerReportsACoverThatIsMissingOrCatchesPresses) {
    const eng::TypeInfo* type = eng::Registry::Find("GameManager");
    ASSERT_NE(type, nullptr);
    StartStage(1);
    struct Case {
        bool cover;
        bool raycast;
        size_t problems;
    };
    // One problem is expected for a cover that takes presses and one for a cover that isn't set.
    // In the third row the image still exists but the manager no longer points to it.
    for (const Case& c : std::vector<Case>{{true, false, 0}, {true, true, 1}, {false, false, 1}}) {
        stage.gm->FadingImage = c.cover ? stage.cover : nullptr;
        stage.cover->raycastTarget = c.raycast;
        // A list of its own for each case, hiding the fixture's list of logged problems: the
        // checks write their findings here and not to the log.
        std::vector<std::string> problems;
        for (auto& check : type->requirements) check(*stage.gm, problems);
        EXPECT_EQ(problems.size(), c.problems) << c.cover << c.raycast;
    }
}

}  // namespace
}  // namespace stagetest
