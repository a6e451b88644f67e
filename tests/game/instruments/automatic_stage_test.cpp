// The automatic instruments in a stage: washroom 3's stage built by the stage support, its toilet
// and wall instruments replaced by the real controllers, played with the scripted pointer from the
// insect killer to the load of the decoration scene.
#include "engine/ui/button.h"
#include "game/instruments/bug_movement_controller.h"
#include "game/instruments/chain_controller.h"
#include "game/instruments/flush_animation_controller.h"
#include "game/instruments/insect_killer_controller.h"
#include "game/instruments/paint_roller_controller.h"
#include "game/instruments/plaster_controller.h"
#include "game/instruments/toilet_brush_cleaner.h"
#include "game/instruments/toilet_cleaner.h"
#include "game/shell/ui_element_tweener.h"
#include "tests/game/instruments/instrument_test_support.h"
#include "tests/game/stage/stage_run.h"

namespace instrtest {
namespace {

using stagetest::ScriptTest;

// Positions are world units of the stage's camera (10 units high). Every instrument is parked out
// of view at the left and in view at (-6, -3); its tip sits 0.3 above its centre.
constexpr Vec3 kOut{-12, -3, 0};
constexpr Vec3 kIn{-6, -3, 0};
constexpr Vec3 kTip{0, 0.3f, 0};
constexpr Vec3 kToilet{2, -1, 0};
constexpr Vec3 kWall{2, 2, 0};

class AutomaticStage : public ScriptTest {
public:
    // The parent is set at creation and the position afterwards through SetPosition, so callers
    // give world coordinates even for nested objects such as Tip or the path points.
    GameObject* Ui(const std::string& name, GameObject* parent, Vec3 at, Vec2 size = {100, 100}) {
        GameObject* go = eng::World::Create(name, parent, true);
        go->rectTransform()->SetSizeDelta(size);
        go->transform().SetPosition(at);
        return go;
    }
    // The two markers stand half a unit to either side of the centre, so they are 1 unit apart
    // with their midpoint exactly at the given place. For kToilet (2, -1) they are at (1.5, -1)
    // and (2.5, -1). The image takes no raycasts, which keeps it from catching the pointer meant
    // for an instrument.
    GameObject* Target(const std::string& name, GameObject* parent, Vec3 at) {
        GameObject* t = Ui(name, parent, at);
        t->AddComponent<eng::Image>()->raycastTarget = false;
        Ui("M0", t, at + Vec3{-0.5f, 0, 0}, {4, 4});
        Ui("M1", t, at + Vec3{0.5f, 0, 0}, {4, 4});
        return t;
    }
    std::vector<std::shared_ptr<eng::Sprite>> Sprites(int n) {
        std::vector<std::shared_ptr<eng::Sprite>> out;
        for (int i = 0; i < n; ++i) out.push_back(MakeSprite());
        return out;
    }
    // A real controller in place of the stage's stand-in for this instrument name.
    template <class T>
    T* Replace(const std::string& name, const std::string& view, const std::function<void(T&, GameObject*)>& fill) {
        stage.Instrument(name)->gameObject().SetActive(false);
        GameObject* parent = stage.objects.at(view);
        GameObject* go = Ui("Real" + name, parent, kOut);
        // The object stays inactive until fill has set the controller's references. Activating it
        // earlier would start the controller with empty fields.
        go->SetActive(false);
        go->tag = std::string(game::kSelectableTag);
        go->AddComponent<eng::Image>();
        go->AddComponent<eng::Button>();
        // The tip is a child, so it keeps its 0.3 offset above the centre wherever the instrument
        // is dragged.
        Ui("Tip", go, kOut + kTip, {10, 10});
        T* c = go->AddComponent<T>();
        // fill runs here, before Replace returns, so the test's lambdas may capture its locals by
        // reference. It also receives the view object, under which it builds the targets and
        // dummies.
        fill(*c, parent);
        c->gameObject().SetActive(true);
        instruments[name] = go;
        return c;
    }

    Vec2 Screen(Vec3 world) const {
        Vec3 s = stage.camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Picks the instrument up where it is parked and holds its tip on `at` for `seconds`.
    void Use(const std::string& name, Vec3 at, double seconds = 0.1) {
        GameObject* go = instruments.at(name);
        // The press lands on the instrument's present position, so the instrument must already
        // have come into view. That is why the test lets 1.6 seconds pass after a tool is
        // announced before calling Use.
        input.Press(Screen(go->transform().position()));
        Frame();
        // A failed ASSERT leaves Use but not the test that called it, and the pointer then stays
        // pressed, so later failures may only be consequences of this one.
        ASSERT_EQ(game::InputHandler::SelectedReference->Get(), go) << name << " is picked up";
        const double until = eng::Time::time() + seconds;
        // The epsilon absorbs rounding in the summed frame times, which could otherwise add one
        // more frame to the hold.
        while (eng::Time::time() + eng::kTimeEpsilon < until) {
            // The pointer carries the instrument's centre, so it aims 0.3 below the target to
            // bring the tip onto it. For kToilet (2, -1) the pointer goes to (2, -1.3). The move
            // is repeated every frame to hold the instrument there.
            input.MoveTo(Screen(at - kTip));
            Frame();
        }
        input.Release();
        Frame();
    }
    // The whole log is searched, so an entry written before the call ends the wait at once. This
    // suits entries that are expected once per run, such as a tool's arrival.
    void UntilLogged(const std::string& entry) {
        FramesUntil([&] { return std::find(log.begin(), log.end(), entry) != log.end(); });
    }
    int Raised(const std::string& event) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. A record without a name counts as an
        // empty string and so matches no real event name.
        for (auto& r : Records("event")) n += r.value("name", "") == event;
        return n;
    }

    std::map<std::string, GameObject*> instruments;
};

TEST_F(AutomaticStage, WashroomThreesToiletAndWallTasksPlayThroughTheRealInstrumentsToTheDecorationScene) {
    StartStage(3);
    AddInstrumentSounds();
    std::vector<GameObject*> bugs;
    auto* killer = Replace<game::InsectKillerController>("InsectKiller", "Scene2", [&](auto& c, GameObject* view) {
        GameObject* toilet = Target("FlushCenter", view, kToilet);
        c.FlushCenter = toilet->rectTransform();
        for (int i = 0; i < 3; ++i) {
            // The three bugs stand at x = -1, 1 and 3. Each has a spray place above it at y = 1.5
            // and a path of three points: its start at y = 0.5, a point half a unit higher, and
            // the toilet at (2, -1).
            const float x = -1.0f + 2 * i;
            c.Target.emplace_back(Ui("SprayPlace", view, {x, 1.5f, 0})->rectTransform());
            GameObject* path = Ui("BugPath", view, {0, 0, 0});
            Ui("From", path, {x, 0.5f, 0});
            Ui("To", path, {x, 1, 0});
            Ui("Bowl", path, kToilet);
            GameObject* bug = Ui("Bug", view, {x, 0.5f, 0}, {60, 60});
            bug->AddComponent<eng::Image>()->raycastTarget = false;
            auto* b = bug->AddComponent<game::BugMovementController>();
            b->Path = path;
            b->AnimatedSprites = Sprites(2);
            c.Bugs.emplace_back(bug);
            bugs.push_back(bug);
        }
        c.InsectKillerDummy = Ui("Dummy", view, kIn)->rectTransform();
        c.AnimatedSprites = Sprites(3);
        c.DefaultSprite = MakeSprite();
    });
    auto* bottle = Replace<game::ToiletCleaner>("ToiletCleaner", "Scene2", [&](auto& c, GameObject* view) {
        c.Waste = Target("Waste", view, kToilet)->rectTransform();
        c.CleanerDummy = Ui("Dummy", view, kIn)->rectTransform();
        c.Target = Ui("PourPlace", view, kToilet + Vec3{0, 1.5f, 0})->rectTransform();
        c.AnimatedSprites = Sprites(3);
        GameObject* liquid = Ui("Liquid", view, kToilet);
        c.HarpicSprite = liquid->AddComponent<eng::Image>();
        // The liquid starts fully transparent, so nothing of it shows before the bottle is used.
        c.HarpicSprite->color = {1, 1, 1, 0};
        c.HarpicSprite->raycastTarget = false;
    });
    // Declared outside the lambda because the test reads the green water's alpha halfway through
    // the brushing.
    GameObject* green = nullptr;
    auto* brush = Replace<game::ToiletBrushCleaner>("ToiletBrushCleaner", "Scene2", [&](auto& c, GameObject* view) {
        green = Target("GreenWater", view, kToilet);
        c.GreenWater = green->rectTransform();
        GameObject* blue = Ui("BlueWater", view, kToilet);
        blue->AddComponent<eng::Image>()->raycastTarget = false;
        c.BlueWater = blue->rectTransform();
        c.BrushCleanerDummy = Ui("Dummy", view, kIn)->rectTransform();
        c.AnimatedSprites = Sprites(3);
    });
    game::FlushAnimationController* bowlWater = nullptr;
    auto* chain = Replace<game::ChainController>("FlushOut", "Scene2", [&](auto& c, GameObject* view) {
        // c is a generic lambda parameter, so its type is dependent and the member template call
        // needs the template keyword.
        auto* tweener = c.gameObject().template AddComponent<game::UIElementTweener>();
        tweener->tweenProperties.resize(2);
        tweener->tweenProperties[1].tweenType = game::TweenType::rotation;
        tweener->tweenProperties[1].time = 0.2f;
        c.ChainDummy = Ui("Dummy", view, kIn)->rectTransform();
        c.AnimatedSprites = Sprites(14);
        GameObject* display = Ui("FlushDisplay", view, kToilet);
        c.FlushWaterAnimationDisplayImage = display->AddComponent<eng::Image>();
        c.FlushWaterAnimationDisplayImage->SetEnabled(false);
        c.FlushWaterAnimationDisplayImage->raycastTarget = false;
        GameObject* bowl = Ui("BowlWater", view, kToilet);
        // The bowl is held inactive while its flush controller is added and given both sprite
        // sets, for the same reason as the instruments in Replace.
        bowl->SetActive(false);
        c.FlushBaseWater = bowl->AddComponent<eng::Image>();
        c.FlushBaseWater->raycastTarget = false;
        bowlWater = bowl->AddComponent<game::FlushAnimationController>();
        bowlWater->GreenAnimatedSprites = Sprites(2);
        bowlWater->BlueAnimatedSprites = Sprites(2);
        bowl->SetActive(true);
    });
    GameObject* cement = nullptr;
    auto* trowel = Replace<game::PlasterController>("Plaster", "Scene3", [&](auto& c, GameObject* view) {
        c.DamagedArea = Target("Damage", view, kWall)->rectTransform();
        c.PlasterDummy = Ui("Dummy", view, kIn)->rectTransform();
        cement = Ui("Cement", view, kWall);
        c.CementedArea = cement->AddComponent<eng::Image>();
        c.CementedArea->type = eng::ImageType::Filled;
        // Starts empty. The plaster stroke runs from (1, 2) to (3, 2), and the test later expects
        // this image to be completely filled.
        c.CementedArea->fillAmount = 0;
        c.CementedArea->raycastTarget = false;
        c.PathStartingPos = Ui("StrokeStart", view, kWall + Vec3{-1, 0, 0})->rectTransform();
        c.Path = {Ui("StrokeEnd", view, kWall + Vec3{1, 0, 0})->rectTransform()};
    });
    std::vector<eng::Image*> stripes;
    auto* roller = Replace<game::PaintRollerController>("Roller", "Scene3", [&](auto& c, GameObject* view) {
        c.PaintingArea = Target("Wall", view, kWall)->rectTransform();
        c.RollerDummy = Ui("Dummy", view, kIn)->rectTransform();
        for (int i = 0; i < 3; ++i) {
            // The stripes are centred at x = 1, 2 and 3 on the wall. Their strokes, set up below,
            // run straight down at the same x from y = 3 to y = 1.
            GameObject* s = Ui("Stripe", view, kWall + Vec3{i - 1.0f, 0, 0});
            auto* image = s->AddComponent<eng::Image>();
            image->type = eng::ImageType::Filled;
            image->fillAmount = 0;
            image->raycastTarget = false;
            stripes.push_back(image);
        }
        c.PaintPatch1Area = stripes[0];
        c.PaintPatch2Area = stripes[1];
        c.PaintPatch3Area = stripes[2];
        for (int i = 0; i < 3; ++i) {
            auto start = Ui("Start", view, kWall + Vec3{i - 1.0f, 1, 0})->rectTransform();
            std::vector<eng::Handle<eng::RectTransform>> end = {Ui("End", view, kWall + Vec3{i - 1.0f, -1, 0})->rectTransform()};
            (i == 0 ? c.Path1StartingPos : i == 1 ? c.Path2StartingPos : c.Path3StartingPos) = start;
            (i == 0 ? c.Path1 : i == 1 ? c.Path2 : c.Path3) = end;
        }
        c.AnimatedSprites = Sprites(3);
    });
    for (eng::Component* c : std::vector<eng::Component*>{killer, bottle, brush, chain, trowel, roller}) {
        std::vector<std::string> problems;
        // The walk goes from the controller's own type up through its bases, so requirements
        // declared on a base class are checked too. An empty list shows that the hand-built setup
        // above gives the controllers what they ask for.
        for (const eng::TypeInfo* t = c->Type(); t; t = t->base)
            for (const auto& check : t->requirements) check(*c, problems);
        EXPECT_EQ(problems, std::vector<std::string>{}) << c->TypeName();
    }

    // The sorting and the cleaning chain, by the stand-ins.
    Complete("ItemController", 3);
    Complete("WasteController", 8);
    for (const char* c : {"WebCleanerController", "DirtCleanerController", "WaterCleanerController",
                          "WaterSprayerController", "StainRemoverController", "WallDirtCleanerController"}) {
        RunUntilQuiet();
        Complete(c, 1);
    }
    UntilLogged("tool:InsectKiller");
    Frames(1.6);
    EXPECT_TRUE(Near(instruments.at("InsectKiller")->transform().position(), kIn, 1e-3f)) << "parked in view";

    Use("InsectKiller", kToilet);
    UntilLogged("tool:ToiletCleaner");
    Frames(1.6);
    Use("ToiletCleaner", kToilet);
    UntilLogged("tool:ToiletBrushCleaner");
    Frames(1.6);
    // The first hold is deliberately too short. In 2.5 seconds the green water fades to about
    // half, and the event must not have been raised yet.
    Use("ToiletBrushCleaner", kToilet, 2.5);
    EXPECT_EQ(Raised("ToiletBrushCleaner.DelegateObject"), 0);
    EXPECT_NEAR(green->GetComponent<eng::Image>()->color.a, 0.5f, 0.01f);
    Frames(1.0);
    // Progress survives letting go: at 0.5 alpha per 2.5 seconds the remaining half needs another
    // 2.5, and the extra 0.1 leaves a margin. Were the fading to restart, this hold would not
    // finish it.
    Use("ToiletBrushCleaner", kToilet, 2.6);
    UntilLogged("tool:FlushOut");
    Frames(1.6);
    // The chain is worked by a press and release in place, without a drag, so Use is not needed
    // here.
    input.Press(Screen(instruments.at("FlushOut")->transform().position()));
    Frame();
    input.Release();
    Frame();
    FramesUntil([&] { return Raised("ChainController.DelegateObject") == 1; });
    FramesUntil([&] {
        // rfind with position 0 can match only at the start of the string, which makes this a
        // prefix test. Any brick's entry ends the wait.
        return std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("Brick on", 0) == 0; }) > 0;
    });
    Complete("BrickController", 6);
    UntilLogged("tool:Plaster");
    Frames(1.6);
    Use("Plaster", kWall);
    UntilLogged("tool:Roller");
    EXPECT_EQ(cement->GetComponent<eng::Image>()->fillAmount, 1);
    Frames(1.6);
    Use("Roller", kWall);
    FramesUntil([&] { return Raised("PaintRollerController.DelegateObject") == 1; });
    for (eng::Image* stripe : stripes) EXPECT_EQ(stripe->fillAmount, 1);
    for (GameObject* bug : bugs) EXPECT_FALSE(bug->activeSelf()) << "every bug swept away";
    // The sprite is looked up by pointer among the blue set, so this checks which set the bowl is
    // showing without depending on the animation frame reached.
    EXPECT_TRUE(std::find(bowlWater->BlueAnimatedSprites.begin(), bowlWater->BlueAnimatedSprites.end(),
                          bowlWater->gameObject().GetComponent<eng::Image>()->sprite) != bowlWater->BlueAnimatedSprites.end())
        << "the bowl water is blue";
    FramesUntil([&] { return eng::SceneManager::activeSceneName() == "Washroom3DressUp"; });

    // The order matters as well as the names. The item, waste and brick tasks completed above add
    // no entry, so Plaster directly follows FlushOut.
    EXPECT_EQ(EventArgs("GameManager.NewTool"),
              (std::vector<std::string>{"WebCleaner", "DirtCleaner", "WaterCleaner", "WaterSprayer", "StainRemover",
                                        "WallDirtCleaner", "InsectKiller", "ToiletCleaner", "ToiletBrushCleaner",
                                        "FlushOut", "Plaster", "Roller"}));
    // Each finishing event must come exactly once, even for the brush, which was picked up twice.
    for (const char* e : {"InsectKillerController.DelegateObject", "ToiletCleaner.DelegateObject",
                          "ToiletBrushCleaner.DelegateObject", "ChainController.DelegateObject",
                          "PlasterController.DelegateObject", "PaintRollerController.DelegateObject"})
        EXPECT_EQ(Raised(e), 1) << e;
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

}  // namespace
}  // namespace instrtest
