// The automatic instruments: the insect killer, the toilet-cleaner bottle, the toilet brush, the
// plaster trowel, the paint roller and the suction pipe, one design told apart by their profiles;
// the bugs, the flush chain with the bowl water, and the flood water.
#include <cmath>

#include "engine/time/clock.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "game/instruments/bug_movement_controller.h"
#include "game/instruments/chain_controller.h"
#include "game/instruments/flood_animation_controller.h"
#include "game/instruments/flush_animation_controller.h"
#include "game/instruments/insect_killer_controller.h"
#include "game/instruments/paint_roller_controller.h"
#include "game/instruments/plaster_controller.h"
#include "game/instruments/suction_controller.h"
#include "game/instruments/toilet_brush_cleaner.h"
#include "game/instruments/toilet_cleaner.h"
#include "game/shell/ui_element_tweener.h"
#include "game/stage/game_manager.h"
#include "tests/game/instruments/instrument_test_support.h"

namespace instrtest {
namespace {

using game::AutomaticInstrument;

// Runs six self-working instruments through the same table-driven checks, then tests what is
// special to each, along with the bugs, the flush and the flood. A rig holds one instrument wired
// to its target, markers and sprites; a test calls it in by name, picks it up, moves its tip onto
// the target and samples the scene at chosen moments. Times are counted from the frame on which
// the work started, and completion is seen through static events that outlive a rig. Several rigs
// can follow one another in one test, so each table row is closed by stopping tweens and switching
// its objects off before the next is built.
enum class Kind { Insect, Toilet, Brush, Plaster, Roller, Suction };

// One row of the shared tests. The reach is a factor and not a distance: multiplied by kSize it
// gives the radius around the target in which the tip starts the work, so 1.3 means 130 units.
struct KindInfo {
    Kind kind;
    const char* name;       // the instrument name
    float reach;            // k
    // The event is static, one for the whole class and not for an instance, so a listener left on
    // it would also hear instruments built later.
    eng::StaticEvent<>* event;
    float workTime;         // from the tip's reach to the completion event
};

// The order matters, because the test of cancelled returns picks rows 2, 3 and 0 by index. The
// work times follow the steps tested further down: the plaster's 1.4 s is 0.4 s before the fill
// plus 1 s of filling, the pipe's 3.5 s is 0.5 s plus a 3 s fade, and the can's 3.53 s comes half
// a second after the third bug is killed at 3.03 s.
const std::vector<KindInfo> kTimed = {
    {Kind::Insect, "InsectKiller", 1.3f, &game::InsectKillerController::DelegateObject, 3.53f},
    {Kind::Toilet, "ToiletCleaner", 2.0f, &game::ToiletCleaner::DelegateObject, 1.51f},
    {Kind::Plaster, "Plaster", 1.2f, &game::PlasterController::DelegateObject, 1.4f},
    {Kind::Roller, "Roller", 1.2f, &game::PaintRollerController::DelegateObject, 5.3f},
    {Kind::Suction, "SuctionPipe", 2.0f, &game::SuctionController::DelegateObject, 3.5f},
};
// Kept out of the timed table because its 5 s are seconds of contact while held. The timed tests
// let the finger go or hold still and expect the work to finish by itself, which the brush does
// not do.
const KindInfo kBrush{Kind::Brush, "ToiletBrushCleaner", 1.7f, &game::ToiletBrushCleaner::DelegateObject, 5.0f};

// Records when an event is raised.
class EventTimes {
public:
    // The listener is registered under this object's address, the same key the destructor removes
    // it by.
    explicit EventTimes(eng::StaticEvent<>& e) : m_event(e) {
        m_event.Add(this, [this] { times.push_back(eng::Time::time()); });
    }
    // Without this the static event would keep a callback into a destroyed object and call it on
    // the next raise.
    ~EventTimes() { m_event.Remove(this); }
    // The callback captures the original's address, so a copy would record nothing itself and
    // would remove a key that was never added.
    EventTimes(const EventTimes&) = delete;
    EventTimes& operator=(const EventTimes&) = delete;
    std::vector<double> times;

private:
    eng::StaticEvent<>& m_event;
};

// The instrument parks out of view at (-1100, -300) and in view at (-700, -300); its tip sits 30
// right of and 40 above its centre. Its target stands at (300, 100) with its markers 100 apart,
// so the tip reaches it within k x 100. The working places are above the target.
constexpr Vec3 kOut{-1100, -300, 0};
constexpr Vec3 kIn{-700, -300, 0};
// TipTo subtracts this offset: to bring the tip to (300, 100) the instrument's centre goes to
// (270, 60).
constexpr Vec3 kTipOffset{30, 40, 0};
constexpr Vec3 kTarget{300, 100, 0};
constexpr float kSize = 100;
constexpr Vec3 kWork{300, 300, 0};
// Far outside every reach. With the centre here the tip is at (-270, 440), 570 and 340 units from
// the target along the axes, about 664 in all, while the longest reach is 200.
constexpr Vec3 kFar{-300, 400, 0};
// Entry k is the place from which bug k is sprayed, so this list and the rig's bugs must stay
// equally long and in the same order.
const std::vector<Vec3> kSprayPlaces = {{-200, 250, 0}, {0, 250, 0}, {200, 250, 0}};

// The pieces one test needs to look at. Only those that belong to the kind are filled in: bugs for
// the insect killer, patches for the trowel and the roller, harpic for the bottle, blue for the
// brush. The rest stay null or empty. The object pointers do not own anything; the sprites are
// held by shared pointers.
struct Rig {
    Kind kind{};
    AutomaticInstrument* c = nullptr;
    GameObject* go = nullptr;
    GameObject* target = nullptr;
    std::vector<GameObject*> bugs;
    std::vector<GameObject*> patches;  // the cement, or the roller's three stripes
    GameObject* harpic = nullptr;
    GameObject* blue = nullptr;
    std::vector<std::shared_ptr<eng::Sprite>> sprites;
    // The instrument's resting picture. It is not among the frames, so while it shows Frame()
    // returns -1, which the tests read as "no animation".
    std::shared_ptr<eng::Sprite> own;

    eng::Image* image() const { return go->GetComponent<eng::Image>(); }
    bool interactable() const { return go->GetComponent<eng::Button>()->interactable; }
    // The painted share of patch i, from 0 to 1. The index is not checked, so this may be called
    // only for the trowel (patch 0) and the roller (patches 0 to 2).
    float Fill(size_t i) const { return patches[i]->GetComponent<eng::Image>()->fillAmount; }
    // The index of the shown sprite among the instrument's frames, or -1.
    int Frame() const {
        // Sprites are compared by pointer and not by content, so the frames need to be distinct
        // objects for the index to mean anything.
        for (size_t i = 0; i < sprites.size(); ++i)
            if (image()->sprite == sprites[i]) return static_cast<int>(i);
        return -1;
    }
};

// The lengths of the runs of one value in a sequence of samples, the first and last runs left out
// (they are cut by the window).
std::vector<int> InnerRuns(const std::vector<int>& shown) {
    // For 0 0 1 1 1 2 the value changes at the third and the sixth sample, which stores runs of 2
    // and 3; dropping the first leaves just 3, the one run known to be whole.
    std::vector<int> runs;
    int run = 1;
    for (size_t i = 1; i < shown.size(); ++i) {
        if (shown[i] == shown[i - 1]) {
            ++run;
            continue;
        }
        // A run is stored only when the value changes, so the run still open at the end is never
        // stored. That is how the last one is left out.
        runs.push_back(run);
        run = 1;
    }
    // With a constant sequence nothing was stored, and erasing from an empty vector would be
    // undefined.
    if (!runs.empty()) runs.erase(runs.begin());
    return runs;
}

// Builds rigs and moves them about. The usual order is Make, then BringIn or Grab, then TipTo or
// DragTo, and EndCase when another rig follows in the same test.
class AutomaticInstruments : public InstrumentTest {
public:
    GameObject* Place(const std::string& name, Vec3 at) { return Ui(name, nullptr, at, {20, 20}); }
    // An image that starts unpainted, so the share an instrument has filled can be read straight
    // from its fill amount.
    GameObject* FilledImage(const std::string& name, Vec3 at) {
        GameObject* go = Ui(name, nullptr, at, {200, 100}, true);
        auto* image = go->GetComponent<eng::Image>();
        image->type = eng::ImageType::Filled;
        image->fillAmount = 0;
        return go;
    }
    // A bug walking from `from` to `to`, whose place in the toilet is `final`.
    GameObject* Bug(const std::string& name, Vec3 from, Vec3 to, Vec3 final, float delay,
                    const std::vector<std::shared_ptr<eng::Sprite>>& sprites) {
        GameObject* path = Ui(name + "Path", nullptr, {0, 0, 0}, {10, 10});
        Ui("Departure", path, from, {4, 4});
        Ui("Destination", path, to, {4, 4});
        Ui("Final", path, final, {4, 4});
        GameObject* bug = Ui(name, nullptr, from, {60, 60}, true);
        // The object stays switched off while the component is added and given its path, angles,
        // delay and sprites. Switching it on at the end therefore starts the bug with everything
        // in place, and its starting delay counts from there.
        bug->SetActive(false);
        auto* b = bug->AddComponent<game::BugMovementController>();
        b->Path = path;
        b->ForwardAngle = 20;
        b->ReverseAngle = 200;
        b->StartingDelay = delay;
        b->AnimatedSprites = sprites;
        bug->SetActive(true);
        return bug;
    }

    // Builds the scene around one instrument class. The component types have different fields, so
    // the branches are chosen with if constexpr: the ones for other classes are discarded and need
    // not compile for T. Everything the wiring creates is noted in the rig as it goes.
    template <class T>
    Rig Build(Kind kind) {
        Rig rig;
        rig.kind = kind;
        rig.own = MakeSprite();
        for (int i = 0; i < 4; ++i) rig.sprites.push_back(MakeSprite());
        // The two markers stand 50 units either side of the centre, which gives the 100 units that
        // kSize stands for in the reach calculations.
        rig.target = Target("Target", kTarget, kTarget + Vec3{-50, 0, 0}, kTarget + Vec3{50, 0, 0});
        GameObject* dummy = Place("Dummy", kIn);
        // The starting delay of 100 s keeps these bugs from walking during a test, so a tween on
        // one of them can only come from its being killed. Each one's place in the toilet is 10
        // units below its start, a sweep of 2 s at 5 units a second.
        if (kind == Kind::Insect)
            for (int i = 0; i < 3; ++i)
                rig.bugs.push_back(Bug("Bug" + std::to_string(i), {-400.0f + 100 * i, -100, 0},
                                       {-400.0f + 100 * i, 0, 0}, {-400.0f + 100 * i, -110, 0}, 100, rig.sprites));
        auto fill = [&](T& c) {
            // The tip is a child of the instrument, so it keeps its offset from the centre as the
            // instrument is dragged or slides.
            Ui("Tip", &c.gameObject(), kOut + kTipOffset, {10, 10});
            c.gameObject().template GetComponent<eng::Image>()->sprite = rig.own;
            if constexpr (std::is_same_v<T, game::InsectKillerController>) {
                c.FlushCenter = rig.target->rectTransform();
                for (Vec3 p : kSprayPlaces) c.Target.emplace_back(Place("SprayPlace", p)->rectTransform());
                for (GameObject* b : rig.bugs) c.Bugs.emplace_back(b);
                c.InsectKillerDummy = dummy->rectTransform();
                c.AnimatedSprites = rig.sprites;
                c.DefaultSprite = rig.own;
            } else if constexpr (std::is_same_v<T, game::ToiletCleaner>) {
                c.Waste = rig.target->rectTransform();
                c.CleanerDummy = dummy->rectTransform();
                c.Target = Place("PourPlace", kWork)->rectTransform();
                c.AnimatedSprites = rig.sprites;
                rig.harpic = Ui("Harpic", nullptr, kTarget, {100, 100}, true);
                // The liquid starts fully transparent, so any alpha above 0 later on was put there
                // by the pouring.
                rig.harpic->GetComponent<eng::Image>()->color = {1, 1, 1, 0};
                c.HarpicSprite = rig.harpic->template GetComponent<eng::Image>();
            } else if constexpr (std::is_same_v<T, game::ToiletBrushCleaner>) {
                c.GreenWater = rig.target->rectTransform();
                // The blue water lies exactly over the green and starts just as opaque; the brush
                // test compares the two alphas after every step.
                rig.blue = Ui("BlueWater", nullptr, kTarget, {100, 100}, true);
                c.BlueWater = rig.blue->rectTransform();
                c.BrushCleanerDummy = dummy->rectTransform();
                c.AnimatedSprites = rig.sprites;
            } else if constexpr (std::is_same_v<T, game::PlasterController>) {
                c.DamagedArea = rig.target->rectTransform();
                c.PlasterDummy = dummy->rectTransform();
                rig.patches.push_back(FilledImage("Cement", kTarget));
                c.CementedArea = rig.patches[0]->template GetComponent<eng::Image>();
                // The stroke begins at x = 100, dips to y = 250 at x = 300 and ends at x = 500,
                // back at y = 300.
                c.PathStartingPos = Place("StrokeStart", {100, 300, 0})->rectTransform();
                c.Path = {Place("P0", {300, 250, 0})->rectTransform(), Place("P1", {500, 300, 0})->rectTransform()};
            } else if constexpr (std::is_same_v<T, game::PaintRollerController>) {
                c.PaintingArea = rig.target->rectTransform();
                c.RollerDummy = dummy->rectTransform();
                for (int i = 0; i < 3; ++i) {
                    // The stripes stand at x = 100, 300 and 500, and each stroke runs straight
                    // down from y = 400 to y = -100.
                    const float x = 100.0f + 200 * i;
                    const std::string n = std::to_string(i + 1);
                    rig.patches.push_back(FilledImage("Stripe" + n, {x, 300, 0}));
                    // Only element 0 of a stroke's path is its end; the second element is never used.
                    std::vector<eng::Handle<eng::RectTransform>> path = {
                        Place("End" + n, {x, -100, 0})->rectTransform(), Place("Unused" + n, {x + 500, 500, 0})->rectTransform()};
                    auto start = Place("Start" + n, {x, 400, 0})->rectTransform();
                    auto patch = rig.patches.back()->template GetComponent<eng::Image>();
                    // The component has separately named fields for its three strokes and no
                    // array, so the loop index is matched to them by hand.
                    if (i == 0) c.Path1 = path, c.Path1StartingPos = start, c.PaintPatch1Area = patch;
                    if (i == 1) c.Path2 = path, c.Path2StartingPos = start, c.PaintPatch2Area = patch;
                    if (i == 2) c.Path3 = path, c.Path3StartingPos = start, c.PaintPatch3Area = patch;
                }
                c.AnimatedSprites = rig.sprites;
            } else if constexpr (std::is_same_v<T, game::SuctionController>) {
                c.WaterCenter = rig.target->rectTransform();
                // With the pivot on the bottom edge a change of height moves only the top edge. A
                // centred pivot would lift the bottom as the water sinks.
                rig.target->rectTransform()->SetPivot({0.5f, 0});
                rig.target->rectTransform()->SetSize({800, 441.4f});
                c.Target = Place("SuckPlace", kWork)->rectTransform();
                c.SuctionPipeDummy = dummy->rectTransform();
                c.AnimatedSprites = rig.sprites;
                c.DefaultSprite = rig.own;
            }
        };
        // The kind's number goes into the object's name, so the insect killer's is "Instrument0".
        T* c = Draggable<T>(std::string("Instrument") + std::to_string(static_cast<int>(kind)), kOut, fill, {100, 100});
        rig.c = c;
        rig.go = &c->gameObject();
        return rig;
    }
    // Turns a kind known at run time into the class Build needs at compile time, which lets the
    // tables loop over all the instruments.
    Rig Make(Kind kind) {
        Rig rig;
        switch (kind) {
            case Kind::Insect: rig = Build<game::InsectKillerController>(kind); break;
            case Kind::Toilet: rig = Build<game::ToiletCleaner>(kind); break;
            case Kind::Brush: rig = Build<game::ToiletBrushCleaner>(kind); break;
            case Kind::Plaster: rig = Build<game::PlasterController>(kind); break;
            case Kind::Roller: rig = Build<game::PaintRollerController>(kind); break;
            case Kind::Suction: rig = Build<game::SuctionController>(kind); break;
        }
        Step();  // before the first frame: the places and the own sprite are recorded
        return rig;
    }
    // The 1.5 s cover the one second an instrument waits after its name is raised and the half
    // second of its slide, so it stands in view on return.
    void BringIn(const char* name) {
        game::GameManager::NewTool.Raise(name);
        StepSeconds(1.5);
    }
    void Grab(const Rig& rig, const char* name) { CallInAndPickUp(name, rig.go); }
    // The held pointer moves so that the tip stands on a world point.
    void TipTo(Vec3 at) { DragTo(at - kTipOffset); }
    // Clears the scene for the next case of a table.
    void EndCase(Rig& rig) {
        // A pointer still held down would carry its press into the next row, so it is let go while
        // this rig is still active.
        if (input.pressed()) Release();
        // Tweens left running would go on moving this rig's objects while the next row is being
        // tested.
        eng::Tweens::CancelAll();
        // The objects are switched off and not destroyed: the old instrument must not answer when
        // a later row raises a tool name or presses at the same place.
        rig.go->SetActive(false);
        rig.target->SetActive(false);
        for (GameObject* b : rig.bugs) b->SetActive(false);
        trace.clear();
        Step();
    }
};

// ---- the shared shape, row by row ----

TEST_F(AutomaticInstruments, EachSlidesIntoViewOnItsOwnNameOnlyAfterOneSecond) {
    std::vector<KindInfo> all = kTimed;
    all.push_back(kBrush);
    for (const KindInfo& info : all) {
        SCOPED_TRACE(info.name);
        Rig rig = Make(info.kind);
        // All the other instruments' names are raised before its own, so a component that reacted
        // to a wrong name would have left its parking place by the check 2 s later.
        for (const KindInfo& other : all)
            if (other.kind != info.kind) game::GameManager::NewTool.Raise(other.name);
        game::GameManager::NewTool.Raise("DirtCleaner");
        StepSeconds(2);
        EXPECT_TRUE(Near(rig.go->transform().position(), kOut)) << "another name is ignored";
        game::GameManager::NewTool.Raise(info.name);
        StepSeconds(1.0);
        EXPECT_TRUE(Near(rig.go->transform().position(), kOut)) << "the slide waits 1 s";
        StepSeconds(0.5);
        EXPECT_TRUE(Near(rig.go->transform().position(), kIn));
        EXPECT_EQ(SoundPlays("ToolCompletionSound"), 0) << "no arrival cue";
        EndCase(rig);
    }
}

TEST_F(AutomaticInstruments, WorkStartsWithTheTipJustInsideKTimesTheTargetsSizeAndNotJustOutside) {
    for (const KindInfo& info : kTimed) {
        SCOPED_TRACE(info.name);
        Rig rig = Make(info.kind);
        Grab(rig, info.name);
        // For the insect killer the edge is 1.3 x 100 = 130: a tip 130.5 to the right of the
        // target does nothing, and one 129.5 above it starts the work. Using a different axis for
        // each probe shows that both count.
        const float edge = info.reach * kSize;
        TipTo(kTarget + Vec3{edge + 0.5f, 0, 0});
        EXPECT_FALSE(rig.c->Working());
        EXPECT_EQ(Held(), rig.go);
        EXPECT_TRUE(rig.interactable());
        TipTo(kTarget + Vec3{0, edge - 0.5f, 0});
        EXPECT_TRUE(rig.c->Working());
        EXPECT_EQ(Held(), nullptr) << "the held element is cleared as the work starts";
        EXPECT_FALSE(rig.interactable()) << "the button goes off";
        // The finger lifts at once: the work goes on by itself, and a new press catches nothing.
        Release();
        Press(rig.go);
        EXPECT_EQ(Held(), nullptr);
        EndCase(rig);
    }
}

TEST_F(AutomaticInstruments, EachRaisesItsEventOnceAtItsMomentAndLeavesTheView) {
    for (const KindInfo& info : kTimed) {
        SCOPED_TRACE(info.name);
        Rig rig = Make(info.kind);
        // Declared inside the loop, so it stops listening at the end of each row and counts only
        // this rig's events.
        EventTimes events(*info.event);
        Grab(rig, info.name);
        TipTo(kTarget);
        const double start = eng::Time::time();
        ASSERT_TRUE(rig.c->Working());
        // The two steps bracket the moment. For the roller's 5.3 s the event must be missing at
        // 5.25 s and present at 5.35 s; the recorded time is then held to a frame and a half.
        StepSeconds(info.workTime - 0.05);
        EXPECT_TRUE(events.times.empty()) << "not before its moment";
        StepSeconds(0.1);
        ASSERT_EQ(events.times.size(), 1u);
        EXPECT_GE(events.times[0] - start, info.workTime - 1e-6);
        EXPECT_LE(events.times[0] - start, info.workTime + 1.5 * stagetest::kStep) << "at most one frame late";
        EXPECT_TRUE(rig.c->OperationDone);
        // Two more seconds leave time for the slide out of view, and would expose a second raise
        // on the way.
        StepSeconds(2);
        EXPECT_EQ(events.times.size(), 1u) << "raised once";
        EXPECT_TRUE(Near(rig.go->transform().position(), kOut)) << "out of view again";
        EXPECT_NEAR(rig.go->transform().localEulerAngles().z, 0, 1e-3) << "upright again";
        EndCase(rig);
    }
}

TEST_F(AutomaticInstruments, ReleasedBeforeReachTheySpringBackOrWaitASecondAndGlideBack) {
    struct Case {
        Kind kind;
        const char* name;
        float stillUntil;  // how long it stays where it was dropped
    };
    const std::vector<Case> cases = {{Kind::Insect, "InsectKiller", 0},  {Kind::Toilet, "ToiletCleaner", 0},
                                     {Kind::Suction, "SuctionPipe", 0},  {Kind::Brush, "ToiletBrushCleaner", 0},
                                     {Kind::Plaster, "Plaster", 1.0f},   {Kind::Roller, "Roller", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig = Make(c.kind);
        Grab(rig, c.name);
        DragTo(kFar);
        Release();
        EXPECT_FALSE(rig.c->Working());
        // The trowel and the roller are checked 0.95 s after the drop, still at rest, and then
        // stepped to the full second at which their glide begins. The others have no wait and
        // start back at once.
        if (c.stillUntil > 0) {
            StepSeconds(c.stillUntil - 0.05);
            EXPECT_TRUE(Near(rig.go->transform().position(), kFar)) << "it waits where it was dropped";
            StepSeconds(0.05);
        }
        // Half a second is the length of the return itself, the same for those that spring back
        // and those that glide.
        StepSeconds(0.5);
        EXPECT_TRUE(Near(rig.go->transform().position(), kIn));
        EXPECT_TRUE(rig.interactable());
        EXPECT_FALSE(rig.c->OperationDone);
        EndCase(rig);
    }
}

TEST_F(AutomaticInstruments, APressWhileAReturnIsPendingOrUnderWayCancelsIt) {
    // Rows 2 and 3 are the trowel and the roller, whose return has a one-second wait that can be
    // interrupted; row 0 is the insect killer, which springs back without waiting.
    for (const KindInfo& info : {kTimed[2], kTimed[3], kTimed[0]}) {
        SCOPED_TRACE(info.name);
        Rig rig = Make(info.kind);
        // For the two that wait, 0.5 s after the drop falls in the middle of the wait, and 1.2 s
        // falls 0.2 s into the glide, so both the pending and the running return get caught.
        for (float after : {0.5f, 1.2f}) {
            Grab(rig, info.name);
            DragTo(kFar);
            Release();
            StepSeconds(after);
            Press(rig.go);
            ASSERT_EQ(Held(), rig.go);
            const Vec3 at = rig.go->transform().position();
            // Longer than or equal to a whole wait and glide, so a return that had survived the
            // press would have moved the instrument by now.
            StepSeconds(1.5);
            EXPECT_TRUE(Near(rig.go->transform().position(), at)) << "caught " << after << " s after the drop";
            Release();
            StepSeconds(1.5);
            EXPECT_TRUE(Near(rig.go->transform().position(), kIn)) << "the next release returns it as usual";
        }
        EndCase(rig);
    }
}

TEST_F(AutomaticInstruments, CaughtWhileSlidingInTheSlideNoLongerPulls) {
    Rig rig = Make(Kind::Suction);
    game::GameManager::NewTool.Raise("SuctionPipe");
    // The slide runs from 1.0 to 1.5 s after the name is raised, so at 1.3 s the pipe is on its
    // way and not yet in view.
    StepSeconds(1.3);
    Press(rig.go);
    // Thirty frames are half a second, which carries the drag past the moment the slide would have
    // ended. A slide still alive would have pulled the pipe towards its parking place meanwhile.
    for (int f = 0; f < 30; ++f) DragTo(kFar);
    EXPECT_TRUE(Near(rig.go->transform().position(), kFar));
}

// ---- insects ----

TEST_F(AutomaticInstruments, ABugWaitsThenWalksThreeSecondsAndRestsThreeEachWayTurnedToItsAngle) {
    std::vector<std::shared_ptr<eng::Sprite>> walk = {MakeSprite(), MakeSprite(), MakeSprite()};
    const Vec3 from{0, 0, 0}, to{300, 0, 0};
    GameObject* bug = Bug("Bug", from, to, {0, -300, 0}, 0.5f, walk);
    const double t0 = eng::Time::time();
    struct Sample {
        double t;  // seconds after the start
        float x;
        float angle;
    };
    // The walk starts at 0.5 s: out at 0.5 to 3.5, rest to 6.5, back to 9.5, rest to 12.5, out again.
    const std::vector<Sample> samples = {{2.0, 150, 20},  {3.5, 300, 20}, {6.0, 300, 20},  {8.0, 150, 200},
                                         {9.5, 0, 200},   {12.0, 0, 200}, {14.0, 150, 20}};
    for (const Sample& s : samples) {
        // The step is worked out from the start time and not from the previous sample, so the
        // rounding to whole frames does not add up over the list. Many tests below use the same
        // form.
        StepSeconds(t0 + s.t - eng::Time::time());
        // A tween moves from the frame after it is made: one frame, 1.7 units, behind.
        EXPECT_NEAR(bug->transform().position().x, s.x, 2.0f) << "at " << s.t << " s";
        // Adding 360 before taking the remainder brings a negative angle into the range 0 to 360,
        // so -160 would compare as 200.
        EXPECT_NEAR(std::fmod(bug->transform().localEulerAngles().z + 360, 360), s.angle, 1e-3) << "at " << s.t;
    }
    // The walk cycle: entry 1 first, a new entry every sixth frame.
    auto* image = bug->GetComponent<eng::Image>();
    std::vector<int> shown;
    for (int f = 0; f < 30; ++f) {
        Step();
        for (size_t i = 0; i < walk.size(); ++i)
            if (image->sprite == walk[i]) shown.push_back(static_cast<int>(i));
    }
    // Thirty frames hold four whole runs of six; the other six frames are shared by the two cut
    // runs at the ends.
    EXPECT_EQ(InnerRuns(shown), (std::vector<int>{6, 6, 6, 6}));
}

TEST_F(AutomaticInstruments, AKilledBugIsSweptToTheToiletAtFiveUnitsASecondAndFadesInHalfASecond) {
    std::vector<std::shared_ptr<eng::Sprite>> walk = {MakeSprite()};
    GameObject* bug = Bug("Bug", {0, 0, 0}, {300, 0, 0}, {0, -300, 0}, 0, walk);
    StepSeconds(1.5);  // mid-walk, at x = 150
    const Vec3 from = bug->transform().position();
    ASSERT_NEAR(from.x, 150, 4.0f);
    bug->GetComponent<game::BugMovementController>()->KillThisBug();
    const double killed = eng::Time::time();
    // The sweep starts wherever the bug happens to be. From about (150, 0) to (0, -300) is some
    // 335 units, which at 5 units a second takes about 67 s.
    const float sweep = eng::Distance(from, {0, -300, 0}) / 5;
    // After 2 s the bug has covered just 10 units, so it must have left its path downwards and
    // still be far from the toilet.
    StepSeconds(2);
    EXPECT_GT(bug->transform().position().y, -300 + 1) << "not there yet: the walk's tween is gone, the sweep runs";
    EXPECT_LT(bug->transform().position().y, from.y - 1);
    // Runs the rest of the sweep plus one frame, because a tween first moves on the frame after it
    // is made.
    StepSeconds(killed + sweep - eng::Time::time() + stagetest::kStep);
    EXPECT_TRUE(Near(bug->transform().position(), {0, -300, 0}));
    EXPECT_TRUE(bug->activeSelf());
    StepSeconds(0.25);
    EXPECT_NEAR(bug->GetComponent<eng::Image>()->color.a, 0.5f, 0.1f);
    StepSeconds(0.3);
    EXPECT_FALSE(bug->activeSelf()) << "faded out in half a second and switched off";
}

TEST_F(AutomaticInstruments, ABugAlreadyTransparentWhenItReachesTheToiletGoesAtOnce) {
    std::vector<std::shared_ptr<eng::Sprite>> walk = {MakeSprite()};
    // The delay of 5 s keeps the bug at its start until it is killed, so the sweep is exactly 10
    // units long.
    GameObject* bug = Bug("Bug", {0, 0, 0}, {300, 0, 0}, {0, -10, 0}, 5, walk);
    Step();
    bug->GetComponent<eng::Image>()->color = {1, 1, 1, 0};
    bug->GetComponent<game::BugMovementController>()->KillThisBug();
    StepSeconds(2.0);  // 10 units at 5 a second
    // One frame beyond the 2 s sweep is allowed and no more, so a half-second fade before
    // switching off would fail the check.
    Step();
    EXPECT_FALSE(bug->activeSelf());
}

TEST_F(AutomaticInstruments, TheCanSpraysEachBugInTurnFromItsPlaceLeaningToMinusSixty) {
    Rig rig = Make(Kind::Insect);
    Grab(rig, "InsectKiller");
    TipTo(kTarget);
    const double start = eng::Time::time();
    EXPECT_EQ(SoundRecords("SpraySound", "play"), 1);
    // A tween on the bug stands for its having been killed. This works because the rig's bugs are
    // still waiting out their 100 s delay and have no walking tween.
    auto killed = [&](int k) { return eng::Tweens::IsTweening(rig.bugs[k]); };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Bug k is killed 1.01 s after the can set off for its place; the can stands there from 0.5 s.
        const double kill = 1.01 * (k + 1);
        // This is 0.56 s after the can set off for place k, just after it arrives: 0.56 s into the
        // work for the first bug and 1.57 s for the second.
        StepSeconds(start + kill - 0.45 - eng::Time::time());
        EXPECT_TRUE(Near(rig.go->transform().position(), kSprayPlaces[k]));
        EXPECT_NE(rig.Frame(), -1) << "the puff shows";
        EXPECT_FALSE(killed(k));
        StepSeconds(start + kill + 2 * stagetest::kStep - eng::Time::time());
        EXPECT_TRUE(killed(k));
        // Euler angles are read between 0 and 360, so a lean of -60 shows as 300. It is checked at
        // the first bug only.
        if (k == 0) EXPECT_NEAR(rig.go->transform().localEulerAngles().z, 300, 0.1) << "leaning at -60";
    }
    StepSeconds(start + 3.6 - eng::Time::time());
    EXPECT_EQ(rig.image()->sprite, rig.own) << "its own picture again";
    EXPECT_EQ(SoundRecords("SpraySound", "stop"), 1);
    // The last bug is killed at about 3.03 s and needs 2 s of sweep and half a second of fade, so
    // all three are gone well within this time.
    StepSeconds(6);
    for (GameObject* bug : rig.bugs) EXPECT_FALSE(bug->activeSelf()) << "every bug drowned";
}

TEST_F(AutomaticInstruments, APuffShowsEachSpriteForATenthOfASecondAndKeepsTheLast) {
    Rig rig = Make(Kind::Insect);
    Grab(rig, "InsectKiller");
    TipTo(kTarget);
    const double start = eng::Time::time();
    for (int i = 0; i < 4; ++i) {
        // The sprites change at 0.5, 0.6, 0.7 and 0.8 s. Sampling in the middle of each tenth
        // keeps an error of a frame from picking the neighbouring sprite.
        StepSeconds(start + 0.55 + 0.1 * i - eng::Time::time());
        EXPECT_EQ(rig.Frame(), i) << "at " << 0.55 + 0.1 * i;
    }
    // The last sprite's tenth ended at 0.9 s, yet it must still show shortly before the kill at
    // 1.01 s: the puff does not wrap round.
    StepSeconds(start + 0.98 - eng::Time::time());
    EXPECT_EQ(rig.Frame(), 3);
}

// ---- the toilet ----

TEST_F(AutomaticInstruments, TheBottleTipsOverAndTheLiquidFadesInFromHalfASecondToOne) {
    Rig rig = Make(Kind::Toilet);
    Grab(rig, "ToiletCleaner");
    TipTo(kTarget);
    const double start = eng::Time::time();
    auto liquid = [&] { return rig.harpic->GetComponent<eng::Image>()->color.a; };
    StepSeconds(0.45);
    EXPECT_EQ(liquid(), 0);
    EXPECT_EQ(rig.Frame(), -1) << "no pouring frames yet";
    EXPECT_TRUE(Near(rig.go->transform().position(), kWork, 5)) << "flying to the pouring place";
    // A quarter second into the half-second fade. Ease-out-expo gives 1 - 2^-5, about 0.97, at
    // half time, where a linear fade would have reached just 0.5.
    StepSeconds(start + 0.75 - eng::Time::time());
    EXPECT_GT(liquid(), 0.5f) << "ease-out-expo: most of the way at half time";
    EXPECT_LT(liquid(), 1);
    EXPECT_NE(rig.Frame(), -1);
    StepSeconds(start + 1.02 - eng::Time::time());
    EXPECT_EQ(liquid(), 1);
    EXPECT_NEAR(rig.go->transform().localEulerAngles().z, 270, 0.1) << "tipped to -90";
    EXPECT_EQ(SoundRecords("HarpicCleaner", "stop"), 0);
    // The event is due at 1.51 s, so by now the pouring sound must have stopped and the bottle
    // must have its own picture back.
    StepSeconds(start + 1.53 - eng::Time::time());
    EXPECT_EQ(SoundRecords("HarpicCleaner", "stop"), 1);
    EXPECT_EQ(rig.image()->sprite, rig.own);
}

TEST_F(AutomaticInstruments, TheBrushClearsTheWaterAfterFiveSecondsOfContactOverTwoHoldsWithOneEvent) {
    Rig rig = Make(Kind::Brush);
    EventTimes events(*kBrush.event);
    auto* green = rig.target->GetComponent<eng::Image>();
    auto* blue = rig.blue->GetComponent<eng::Image>();
    Grab(rig, kBrush.name);
    // Just outside 1.7 times the size nothing changes.
    for (int f = 0; f < 30; ++f) TipTo(kTarget + Vec3{kBrush.reach * kSize + 0.5f, 0, 0});
    EXPECT_EQ(green->color.a, 1);
    EXPECT_FALSE(game::SoundController::IsPlaying(&game::SoundController::DirtCleanerSound));
    // 150 frames at 60 a second are 2.5 s of contact, half of the 5 s needed, so the alpha falls
    // from 1 to 0.5.
    for (int f = 0; f < 150; ++f) {
        TipTo(kTarget + Vec3{kBrush.reach * kSize - 0.5f, 0, 0});
        ASSERT_EQ(blue->color.a, green->color.a) << "blue follows green after every step";
    }
    EXPECT_NEAR(green->color.a, 0.5f, 1e-4);
    EXPECT_TRUE(game::SoundController::IsPlaying(&game::SoundController::DirtCleanerSound));
    Release();
    EXPECT_FALSE(game::SoundController::IsPlaying(&game::SoundController::DirtCleanerSound));
    EXPECT_EQ(rig.image()->sprite, rig.own) << "dropped, it shows its own sprite";
    StepSeconds(1);
    EXPECT_NEAR(green->color.a, 0.5f, 1e-4) << "progress survives the drop";
    Press(rig.go);
    // With the 150 frames of the first hold this makes 299, one short of the full 5 s. The next
    // call supplies the 300th, on which the alpha must be exactly 0 and the event must come.
    for (int f = 0; f < 149; ++f) TipTo(kTarget);
    EXPECT_TRUE(events.times.empty());
    EXPECT_GT(green->color.a, 0);
    TipTo(kTarget);
    EXPECT_EQ(green->color.a, 0);
    EXPECT_EQ(blue->color.a, 0) << "both reach 0 on the same step";
    EXPECT_EQ(events.times.size(), 1u) << "300 frames of contact in all";
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(game::SoundController::IsPlaying(&game::SoundController::DirtCleanerSound));
    // A finished brush first returns to its place in view and then takes another half second to
    // leave, unlike a dropped one, which stays.
    StepSeconds(0.5);
    EXPECT_TRUE(Near(rig.go->transform().position(), kIn));
    // A further press as it leaves catches nothing, so the water is reported once.
    Release();
    Press(rig.go);
    EXPECT_EQ(Held(), nullptr);
    StepSeconds(0.5);
    EXPECT_TRUE(Near(rig.go->transform().position(), kOut));
    EXPECT_EQ(events.times.size(), 1u);
}

TEST_F(AutomaticInstruments, TheBrushScrubsWithANewFrameEverySixthFrameWhileHeld) {
    Rig rig = Make(Kind::Brush);
    Grab(rig, kBrush.name);
    EXPECT_EQ(rig.Frame(), 1) << "the first frame shown is entry 1";
    std::vector<int> shown;
    for (int f = 0; f < 24; ++f) {
        // Dragged far from the water, the brush still animates: its frames depend on being held
        // and not on contact.
        DragTo(kFar);
        shown.push_back(rig.Frame());
    }
    // 24 frames contain three whole runs of six and two cut ones that share the remaining six.
    EXPECT_EQ(InnerRuns(shown), (std::vector<int>{6, 6, 6}));
    Release();
    const int after = rig.Frame();
    StepSeconds(0.5);
    EXPECT_EQ(rig.Frame(), after) << "dropped, the frames stop";
}

// Adds the bowl water and the flush chain to the fixture. MakeFlush must run first in a test,
// since the object pointers are null until then; its argument sets how many sprites the flush has,
// which decides whether the bowl can turn blue.
class FlushRig : public AutomaticInstruments {
public:
    void MakeFlush(int flushFrames) {
        for (int i = 0; i < flushFrames; ++i) flushSprites.push_back(MakeSprite());
        for (int i = 0; i < 3; ++i) green.push_back(MakeSprite()), blue.push_back(MakeSprite());
        bowl = Ui("Bowl", nullptr, kTarget, {200, 100}, true);
        // Switched off while the water component gets its green and blue lists, so it does not
        // begin its loop before they are there.
        bowl->SetActive(false);
        water = bowl->AddComponent<game::FlushAnimationController>();
        water->GreenAnimatedSprites = green;
        water->BlueAnimatedSprites = blue;
        bowl->SetActive(true);
        display = Ui("FlushDisplay", nullptr, kTarget, {200, 200}, true)->GetComponent<eng::Image>();
        // The display starts hidden: the tap switches it on and the end of the flush switches it
        // off, and the tests use that to tell whether a flush is running.
        display->SetEnabled(false);
        GameObject* dummy = Place("ChainDummy", kIn);
        chain = Draggable<game::ChainController>("Chain", kOut, [&](game::ChainController& c) {
            auto* tweener = c.gameObject().AddComponent<game::UIElementTweener>();
            // The chain needs a tween at index 1, the rotation of 0.2 s set here. Index 0 keeps
            // its default values, but the list must have two entries for index 1 to exist.
            tweener->tweenProperties.resize(2);
            tweener->tweenProperties[1].tweenType = game::TweenType::rotation;
            tweener->tweenProperties[1].time = 0.2f;
            c.ChainDummy = dummy->rectTransform();
            c.AnimatedSprites = flushSprites;
            c.FlushWaterAnimationDisplayImage = display;
            c.FlushBaseWater = bowl->GetComponent<eng::Image>();
        });
        Step();
    }
    // Whether the bowl shows one of the blue sprites, found by pointer, whichever step of the loop
    // it is on.
    bool Blue() const {
        auto s = bowl->GetComponent<eng::Image>()->sprite;
        return std::find(blue.begin(), blue.end(), s) != blue.end();
    }
    std::vector<std::shared_ptr<eng::Sprite>> flushSprites, green, blue;
    GameObject* bowl = nullptr;
    game::FlushAnimationController* water = nullptr;
    eng::Image* display = nullptr;
    game::ChainController* chain = nullptr;
};

TEST_F(FlushRig, ATapFlushesEachFrameForSixFramesTurnsTheBowlBlueAfterFrameTwelveAndReportsOnce) {
    // Frames are numbered from 0, so frame 12 is the thirteenth. Fourteen sprites leave one more
    // frame to show after the bowl has turned blue.
    MakeFlush(14);
    EventTimes events(game::ChainController::DelegateObject);
    game::GameManager::NewTool.Raise("Plaster");
    StepSeconds(2);
    EXPECT_TRUE(Near(chain->transform().position(), kOut));
    BringIn("FlushOut");
    EXPECT_TRUE(Near(chain->transform().position(), kIn));
    Press(&chain->gameObject());
    const long long tapped = eng::Time::frameCount();
    EXPECT_EQ(Held(), nullptr) << "no drag or release follows";
    EXPECT_FALSE(chain->gameObject().GetComponent<eng::Button>()->interactable);
    EXPECT_TRUE(display->enabled());
    EXPECT_EQ(SoundRecords("FlushSound", "play"), 1);
    // The frames that draw each flush sprite. Looked at after each frame's end, the display shows
    // what the next frame draws; the tap's own frame, which started the flush in its update, drew
    // sprite 0 already.
    std::vector<int> framesOf(flushSprites.size(), 0);
    framesOf[0] = 1;
    long long blueFrom = -1;
    // Each pass looks at the state first and steps afterwards, leaving the loop on the event, so
    // the frames are counted up to the end of the flush and not beyond it.
    for (long long f = tapped; display->enabled(); ++f) {
        for (size_t i = 0; i < flushSprites.size(); ++i) framesOf[i] += display->sprite == flushSprites[i];
        if (blueFrom < 0 && Blue()) blueFrom = f - tapped;
        if (!events.times.empty()) break;
        Step();
    }
    for (size_t i = 0; i < flushSprites.size(); ++i) EXPECT_EQ(framesOf[i], 6) << "flush frame " << i;
    EXPECT_GE(blueFrom, 6 * 13 - 1);
    EXPECT_LE(blueFrom, 6 * 13 + 6) << "the bowl turns blue once frame 12 has had its six frames";
    ASSERT_EQ(events.times.size(), 1u);
    // Fourteen sprites of six frames make 84 frames. The tap's own frame is the first of them, so
    // the counter has advanced by 83 when the event comes.
    EXPECT_EQ(eng::Time::frameCount() - tapped, 6 * 14 - 1) << "the event comes as the last frame has had its six";
    EXPECT_FALSE(display->enabled());
    EXPECT_EQ(SoundRecords("FlushSound", "stop"), 1);
    StepSeconds(1.0);
    EXPECT_TRUE(Near(chain->transform().position(), kIn)) << "the chain leaves after 1 s";
    StepSeconds(0.5);
    EXPECT_TRUE(Near(chain->transform().position(), kOut));
    // A second tap after the chain has gone must not start another flush, which would raise the
    // event again.
    Release();
    Press(&chain->gameObject());
    StepSeconds(2);
    EXPECT_EQ(events.times.size(), 1u);
}

TEST_F(FlushRig, WithTwelveFlushFramesTheBowlStaysGreen) {
    // Twelve sprites are numbered 0 to 11, so the frame after which the water changes never comes.
    // The flush itself takes 72 frames, 1.2 s, and still ends normally.
    MakeFlush(12);
    BringIn("FlushOut");
    Press(&chain->gameObject());
    Release();
    StepSeconds(3);
    EXPECT_FALSE(Blue());
    EXPECT_FALSE(display->enabled());
}

TEST_F(FlushRig, TheBowlWaterLoopsEverySixthFrameAndTheBlueLoopGoesOnFromTheGreenCounter) {
    MakeFlush(1);
    // The counter may already have moved while the scene was built, so the checks use differences
    // from this value.
    const int before = water->Counter();
    Step(12);
    EXPECT_EQ(water->Counter(), before + 2);
    water->ChangeWater();
    // The change of water takes a step of its own at once, without waiting for the sixth frame,
    // and carries the count on. Restarting at 0 would make the loop jump.
    EXPECT_EQ(water->Counter(), before + 3);
    // The counter keeps growing, and the remainder by the list's length picks the sprite. With
    // three blue sprites, before + 3 gives the same index as before.
    EXPECT_EQ(bowl->GetComponent<eng::Image>()->sprite, blue[static_cast<size_t>(before + 3) % blue.size()]);
    Step(6);
    EXPECT_EQ(water->Counter(), before + 4);
    EXPECT_TRUE(Blue());
}

// ---- plaster and paint ----

TEST_F(AutomaticInstruments, TheCementRisesFromPointFourToOnePointFourSecondsAlongTheStroke) {
    Rig rig = Make(Kind::Plaster);
    Grab(rig, "Plaster");
    TipTo(kTarget);
    const double start = eng::Time::time();
    EXPECT_TRUE(rig.c->OperationDone) << "set as the work starts";
    StepSeconds(0.35);
    EXPECT_TRUE(Near(rig.go->transform().position(), {100, 300, 0})) << "at the stroke's start at 0.3 s";
    EXPECT_EQ(rig.Fill(0), 0);
    // The fill runs evenly from 0.4 to 1.4 s, so 0.9 s is its middle and half the cement shows.
    StepSeconds(start + 0.9 - eng::Time::time());
    EXPECT_NEAR(rig.Fill(0), 0.5f, 0.02f);
    // Two hundredths of a second before the end the trowel is only near x = 500, hence the
    // tolerance of 10 units.
    StepSeconds(start + 1.38 - eng::Time::time());
    EXPECT_NEAR(rig.go->transform().position().x, 500, 10) << "at the stroke's end";
    StepSeconds(start + 1.42 - eng::Time::time());
    EXPECT_EQ(rig.Fill(0), 1);
}

TEST_F(AutomaticInstruments, TheRollerPaintsItsThreeStripesInTurnAlongElementZeroOfEachPath) {
    Rig rig = Make(Kind::Roller);
    Grab(rig, "Roller");
    TipTo(kTarget);
    const double start = eng::Time::time();
    struct Sample {
        double t;
        float f1, f2, f3;
    };
    // Each stripe fills evenly in one second, the first from 0.7 to 1.7 s and the following ones
    // 1.8 s later each time: 2.5 to 3.5 s and 4.3 to 5.3 s. The samples sit just before, in the
    // middle of and just after each fill, so they also show that no two stripes fill together.
    const std::vector<Sample> samples = {{0.65, 0, 0, 0},   {1.2, 0.5f, 0, 0}, {1.75, 1, 0, 0},  {2.45, 1, 0, 0},
                                         {3.0, 1, 0.5f, 0}, {3.55, 1, 1, 0},   {4.25, 1, 1, 0},  {4.8, 1, 1, 0.5f},
                                         {5.35, 1, 1, 1}};
    for (const Sample& s : samples) {
        StepSeconds(start + s.t - eng::Time::time());
        EXPECT_NEAR(rig.Fill(0), s.f1, 0.02f) << "at " << s.t;
        EXPECT_NEAR(rig.Fill(1), s.f2, 0.02f) << "at " << s.t;
        EXPECT_NEAR(rig.Fill(2), s.f3, 0.02f) << "at " << s.t;
        if (s.t == 1.75) EXPECT_TRUE(Near(rig.go->transform().position(), {100, -100, 0})) << "stroke 1 ends at element 0";
    }
}

TEST_F(AutomaticInstruments, TheRollersFramesAdvanceEverySecondFrameUntilTheThirdStripeIsFull) {
    Rig rig = Make(Kind::Roller);
    Grab(rig, "Roller");
    std::vector<int> shown;
    for (int f = 0; f < 9; ++f) {
        DragTo(kFar);
        shown.push_back(rig.Frame());
    }
    // Nine frames hold three whole runs of two, and the two cut runs share the other three frames.
    EXPECT_EQ(InnerRuns(shown), (std::vector<int>{2, 2, 2}));
    TipTo(kTarget);
    StepSeconds(3);
    const int during = rig.Frame();
    // The sprite changes on every second frame, so two steps always contain one change, whichever
    // of the two frames the first reading fell on.
    Step();
    Step();
    EXPECT_NE(rig.Frame(), during) << "rolling on through the work";
    // This brings the work to a little over 5.5 s, past the end of the third stripe at 5.3 s.
    StepSeconds(2.5);
    const int last = rig.Frame();
    StepSeconds(0.5);
    EXPECT_EQ(rig.Frame(), last) << "stopped with the third stripe";
}

TEST_F(AutomaticInstruments, ADroppedRollerKeepsTheFrameItShowed) {
    Rig rig = Make(Kind::Roller);
    Grab(rig, "Roller");
    for (int f = 0; f < 5; ++f) DragTo(kFar);
    const int shown = rig.Frame();
    Release();
    StepSeconds(2);
    EXPECT_EQ(rig.Frame(), shown);
}

// ---- the suction pipe and the flood ----

TEST_F(AutomaticInstruments, TheWaterSinksFrom441To321AndFadesOutFromHalfASecondToThreeAndAHalf) {
    Rig rig = Make(Kind::Suction);
    EventTimes events(game::SuctionController::DelegateObject);
    Grab(rig, "SuctionPipe");
    TipTo(kTarget);
    const double start = eng::Time::time();
    auto* rt = rig.target->rectTransform();
    auto* image = rig.target->GetComponent<eng::Image>();
    // Remembered before the water sinks. The pivot is on the bottom edge, so the rectangle's
    // position is the height of that edge.
    const float bottom = rt->position().y;
    EXPECT_EQ(SoundRecords("WaterSuction", "play"), 1);
    for (double t : {0.4, 1.0, 2.0, 3.0}) {
        StepSeconds(start + t - eng::Time::time());
        // The value tweens start at 0.5 s, one frame's step ahead of the routine's wait.
        const float u = t < 0.5 ? 0.0f : eng::Clamp01(static_cast<float>(eng::Time::time() - start - 0.5) / 3.0f);
        // The expected curve comes from the engine's own ease function. At 2.0 s u is 0.5 and e
        // about 0.97, so the height is already near 325 and the alpha near 0.03, although half of
        // the time is still to come.
        const float e = eng::EvaluateEase(eng::Ease::EaseOutExpo, u);
        EXPECT_NEAR(rt->size().y, 441.4f + (321 - 441.4f) * e, 2.5f) << "at " << t;
        EXPECT_NEAR(image->color.a, 1 - e, 0.03f) << "at " << t;
        EXPECT_NEAR(rt->position().y, bottom, 1e-3) << "the bottom stays put: the water sinks from its surface";
    }
    StepSeconds(start + 3.45 - eng::Time::time());
    EXPECT_TRUE(events.times.empty());
    // A lean of -45 read as an angle between 0 and 360.
    EXPECT_NEAR(rig.go->transform().localEulerAngles().z, 315, 0.1) << "leaning at -45";
    StepSeconds(start + 3.52 - eng::Time::time());
    ASSERT_EQ(events.times.size(), 1u);
    EXPECT_NEAR(events.times[0] - start, 3.5, 1.5 * stagetest::kStep);
    EXPECT_NEAR(rt->size().y, 321, 1e-3);
    EXPECT_EQ(image->color.a, 0);
    EXPECT_EQ(rig.image()->sprite, rig.own);
    EXPECT_EQ(SoundRecords("WaterSuction", "stop"), 1);
}

TEST_F(AutomaticInstruments, ThePipesFramesChangeEveryTenthOfASecondWhileItSucks) {
    Rig rig = Make(Kind::Suction);
    Grab(rig, "SuctionPipe");
    TipTo(kTarget);
    const double start = eng::Time::time();
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        // The samples fall in the middle of the tenths that begin at 0.5 s. Four sprites are used
        // up after 0.9 s, so the fifth sample shows entry 0 again.
        StepSeconds(start + 0.55 + 0.1 * i - eng::Time::time());
        seen.push_back(rig.Frame());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0, 1})) << "from entry 0, wrapping round";
}

TEST_F(AutomaticInstruments, TheFloodShowsEntryZeroOnceThenANewEntryEveryQuarterSecondFromEntryOne) {
    struct Case {
        int sprites;
        std::vector<int> shown;  // at 0, 0.25, 0.5 ... s
    };
    // With three sprites entry 0 is shown once and the loop then alternates between 1 and 2. With
    // a single sprite there is no entry 1 to go on to, so entry 0 must stay.
    for (const Case& c : std::vector<Case>{{3, {0, 1, 2, 1, 2, 1}}, {1, {0, 0, 0}}}) {
        SCOPED_TRACE(c.sprites);
        std::vector<std::shared_ptr<eng::Sprite>> ripple;
        for (int i = 0; i < c.sprites; ++i) ripple.push_back(MakeSprite());
        GameObject* flood = Ui("Flood", nullptr, {0, 0, 0}, {800, 400}, true);
        flood->SetActive(false);
        flood->AddComponent<game::FloodAnimationController>()->AnimatedSprites = ripple;
        flood->SetActive(true);
        Step();
        const double start = eng::Time::time();
        auto* image = flood->GetComponent<eng::Image>();
        for (size_t k = 0; k < c.shown.size(); ++k) {
            // Looks 0.05 s after each quarter-second change, late enough for the new sprite to
            // have been set.
            StepSeconds(start + 0.25 * k + 0.05 - eng::Time::time());
            EXPECT_EQ(image->sprite, ripple[static_cast<size_t>(c.shown[k])]) << "at " << 0.25 * k;
        }
        flood->SetActive(false);
    }
}

// ---- content ----

TEST_F(AutomaticInstruments, CompleteContentMeetsEveryRequirementAndBareComponentsNameWhatIsMissing) {
    // Complete rigs must give an empty list of problems. Without this half, a check that always
    // complained would pass the half below.
    for (Kind kind : {Kind::Insect, Kind::Toilet, Kind::Brush, Kind::Plaster, Kind::Roller, Kind::Suction}) {
        Rig rig = Make(kind);
        EXPECT_EQ(Problems(*rig.c), std::vector<std::string>{}) << static_cast<int>(kind);
        for (GameObject* bug : rig.bugs) EXPECT_EQ(Problems(*bug->GetComponent<game::BugMovementController>()), std::vector<std::string>{});
        EndCase(rig);
    }
    // One object collects all the bare components; the problems are asked of each component
    // separately, so their messages do not mix.
    GameObject* bare = Ui("Bare", nullptr, {0, 0, 0});
    struct Case {
        eng::Component* c;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases = {
        {bare->AddComponent<game::InsectKillerController>(), {"tip", "Selectable", "target", "parking", "Bugs needs bug 2", "AnimatedSprites"}},
        {bare->AddComponent<game::SuctionController>(), {"tip", "target", "AnimatedSprites", "DefaultSprite"}},
        {bare->AddComponent<game::PaintRollerController>(), {"Path3", "PaintPatch2Area"}},
        {bare->AddComponent<game::ChainController>(), {"tween 1", "ChainDummy", "13 flush frames", "FlushBaseWater"}},
        {bare->AddComponent<game::BugMovementController>(), {"three markers", "walk cycle"}},
    };
    for (const Case& c : cases) {
        const auto problems = Problems(*c.c);
        // Only a part of the message is looked for, so the wording around it may change and
        // further problems may be listed.
        for (const std::string& m : c.mentions) EXPECT_TRUE(Mentions(problems, m)) << c.c->TypeName() << ": " << m;
    }
    GameObject* water = Ui("Water", nullptr, {0, 0, 0}, {100, 100}, true);
    // Just the water is assigned. The pipe's other fields are still missing, so the pivot message
    // has to appear among other problems.
    auto* suction = Ui("Pipe", nullptr, {0, 0, 0})->AddComponent<game::SuctionController>();
    suction->WaterCenter = water->rectTransform();
    EXPECT_TRUE(Mentions(Problems(*suction), "pivot")) << "a water centred on its middle would sink from both edges";
}

}  // namespace
}  // namespace instrtest
