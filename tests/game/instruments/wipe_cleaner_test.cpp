// The four wipe cleaners: one design, told apart by their table of differences.
#include "engine/render/animator.h"
#include "engine/ui/button.h"
#include "game/instruments/dirt_cleaner_controller.h"
#include "game/instruments/wall_dirt_cleaner_controller.h"
#include "game/instruments/water_cleaner_controller.h"
#include "game/instruments/web_cleaner_controller.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_pulse.h"
#include "tests/game/instruments/instrument_test_support.h"

namespace instrtest {
namespace {

// Picks one of the four controllers for a table-driven test. The lookups below, the Rig accessors,
// Make and Indication each switch on it, so a new value needs a case in all of them: left out, the
// string lookups fall through to an empty string, EventOf to the dirt cleaner's event, and the
// pointer lookups to null.
enum class Kind { Web, Dirt, WallDirt, Water };

// This string does two jobs: Build names the instrument's object with it, and the tests broadcast
// it through NewTool to call the instrument in. The two have to stay the same string for BringIn
// to work.
const char* NameOf(Kind k) {
    switch (k) {
        case Kind::Web: return "WebCleaner";
        case Kind::Dirt: return "DirtCleaner";
        case Kind::WallDirt: return "WallDirtCleaner";
        case Kind::Water: return "WaterCleaner";
    }
    return "";
}
// The word a hint request carries, which is not the tool's name for three of the four: the web
// cleaner answers to "CobWebs", the dirt cleaner to "Dirt" and the wall-dirt cleaner to
// "WallDirt", while the mop answers to its own tool name.
const char* HintOf(Kind k) {
    switch (k) {
        case Kind::Web: return "CobWebs";
        case Kind::Dirt: return "Dirt";
        case Kind::WallDirt: return "WallDirt";
        case Kind::Water: return "WaterCleaner";
    }
    return "";
}
// Dirt and wall dirt share one sound, so a count of plays cannot tell those two cleaners apart;
// the tests work on one rig at a time and clear the trace between cases.
const char* SoundOf(Kind k) {
    switch (k) {
        case Kind::Web: return "WebCleanerSound";
        case Kind::Dirt:
        case Kind::WallDirt: return "DirtCleanerSound";
        case Kind::Water: return "WaterCleanerSound";
    }
    return "";
}
// Returns a reference to the controller class's static completion event, so an EventCounter hooks
// onto the real one. The event belongs to the class, not to an instance. The last line is there
// because a reference has to bind to something even for a value outside the enum.
eng::StaticEvent<>& EventOf(Kind k) {
    switch (k) {
        case Kind::Web: return game::WebCleanerController::DelegateObject;
        case Kind::Dirt: return game::DirtCleanerController::DelegateObject;
        case Kind::WallDirt: return game::WallDirtCleanerController::DelegateObject;
        case Kind::Water: return game::WaterCleanerController::DelegateObject;
    }
    return game::DirtCleanerController::DelegateObject;
}
const std::vector<Kind> kAll = {Kind::Web, Kind::Dirt, Kind::WallDirt, Kind::Water};
const std::vector<Kind> kBlinking = {Kind::Web, Kind::Dirt, Kind::WallDirt};

// The four controllers keep their spots under different field names. These overloads let the Build
// template pick the right list from the controller's type, and they return it by reference so that
// Build appends to the controller's own field.
std::vector<eng::Handle<eng::RectTransform>>& SpotsOf(game::WebCleanerController& c) { return c.CobWebs; }
std::vector<eng::Handle<eng::RectTransform>>& SpotsOf(game::DirtCleanerController& c) { return c.Dirts; }
std::vector<eng::Handle<eng::RectTransform>>& SpotsOf(game::WallDirtCleanerController& c) { return c.WallDirts; }
std::vector<eng::Handle<eng::RectTransform>>& SpotsOf(game::WaterCleanerController& c) { return c.Waters; }

// An instrument parked out of view at (-1100, -300) with its tip 30 right and 40 above its centre,
// its in-view place at (-700, -300), its hand out of view at (-1100, -450) and in view at (-600,
// -420). Each spot is 100 wide between its markers, which sit 20 above its centre, so a
// spot's burst plays 20 above it; the dirt-like cleaners reach 40 from a spot, the cobweb brush 80.
struct Rig {
    Kind kind;
    // Held as the shared base, which is enough for the hand, the markers, the bursts, Spots() and
    // OperationDone. What differs by controller goes through the casts below.
    game::WipeCleaner* cleaner = nullptr;
    GameObject* go = nullptr;
    GameObject* hand = nullptr;
    std::vector<GameObject*> spots;
    // Filled for the dirt cleaner alone, with effects[i] made for spots[i]. It keeps the original
    // order after a removal, so a test can compare it with the controller's shortened
    // DirtParticles.
    std::vector<eng::ParticleSystem*> effects;
    std::vector<eng::Handle<eng::ParticleSystem>> bursts;
    // Made for every rig but handed over to the cobweb brush alone, as its scrubbing frames. The
    // tests recognise a sprite by comparing the pointers, not the pixels.
    std::vector<std::shared_ptr<eng::Sprite>> sprites;
    // The sprite the instrument's image has before its first frame, to which the cobweb brush must
    // return when it stops scrubbing.
    std::shared_ptr<eng::Sprite> own;

    // These casts are unchecked, so each may be called only on a rig whose kind matches. Build
    // keeps that true by setting the kind and the controller together.
    game::WebCleanerController* web() const { return static_cast<game::WebCleanerController*>(cleaner); }
    game::DirtCleanerController* dirt() const { return static_cast<game::DirtCleanerController*>(cleaner); }
    game::WallDirtCleanerController* wall() const { return static_cast<game::WallDirtCleanerController*>(cleaner); }
    // Gives the controller's live list of hint copies, so its size shrinks as spots are wiped. The
    // mop has no copies and gives null, which a caller looping over all kinds has to test before
    // dereferencing.
    std::vector<eng::Handle<GameObject>>* copies() const {
        switch (kind) {
            case Kind::Web: return &web()->tempCobwebs;
            case Kind::Dirt: return &dirt()->tempDirts;
            case Kind::WallDirt: return &wall()->tempWallDirts;
            case Kind::Water: return nullptr;
        }
        return nullptr;
    }
    // Points at the controller's own handle field rather than copying it, so a test that reads it
    // again after some frames sees whether the blink has been started or cleared. Null for the
    // mop, whose hint is a tween and not a routine.
    eng::RoutineHandle* hintCoroutine() const {
        switch (kind) {
            case Kind::Web: return &web()->HintCoroutine;
            case Kind::Dirt: return &dirt()->HintCoroutine;
            case Kind::WallDirt: return &wall()->HintCoroutine;
            case Kind::Water: return nullptr;
        }
        return nullptr;
    }
    // The image that fades: the spot's own, or a puddle's water (its child 2).
    eng::Image* Fading(size_t i) const {
        // Children 0 and 1 of a spot are its two size markers, so the water image that Build adds
        // after them is child 2.
        GameObject* faded = kind == Kind::Water ? spots[i]->child(2) : spots[i];
        return faded->GetComponent<eng::Image>();
    }
    eng::Image* image() const { return go->GetComponent<eng::Image>(); }
    // A spot counts as remaining while the controller's list still has its transform. This is
    // checked apart from the spot's active state, since a removal has to change both.
    bool Remaining(size_t i) const {
        for (auto& s : cleaner->Spots())
            if (s.Get() == spots[i]->rectTransform()) return true;
        return false;
    }
};

constexpr Vec3 kOut{-1100, -300, 0};
constexpr Vec3 kIn{-700, -300, 0};
constexpr Vec3 kHandOut{-1100, -450, 0};
constexpr Vec3 kHandIn{-600, -420, 0};
constexpr Vec3 kTipOffset{30, 40, 0};
// Neither white nor grey, so that a cleaner that keeps the spot's colour while fading can be told
// from one that replaces it with white.
const eng::Color kSpotColour{0.6f, 0.4f, 0.2f, 1};

class WipeCleaners : public InstrumentTest {
public:
    // Makes the spots, hand and markers first, then the controller, whose fields the fill callback
    // wires to them. The rig it returns holds plain pointers and handles into the scene, so it can
    // be copied freely but is of use only while those objects live. Call it through Make, which
    // also runs the first frame the controller needs.
    template <class C>
    Rig Build(Kind kind, const std::vector<Vec3>& spotsAt, float alpha) {
        Rig rig;
        rig.kind = kind;
        for (size_t i = 0; i < spotsAt.size(); ++i) {
            const Vec3 at = spotsAt[i];
            const std::string name = std::string(NameOf(kind)) + "Spot" + std::to_string(i);
            // The markers stand 50 to either side, which gives the width of 100 the reach is
            // measured by. A puddle gets no image of its own, because what fades there is the
            // separate water image added as its child.
            GameObject* spot = Target(name, at, at + Vec3{-50, 20, 0}, at + Vec3{50, 20, 0}, kind != Kind::Water);
            eng::Color colour = kSpotColour;
            colour.a = alpha;
            GameObject* faded = kind == Kind::Water ? Ui(name + "Water", spot, at, {100, 60}, true) : spot;
            faded->GetComponent<eng::Image>()->color = colour;
            rig.spots.push_back(spot);
            if (kind == Kind::Dirt) rig.effects.push_back(Effect(name + "Effect", true));
        }
        rig.bursts = Bursts(std::string(NameOf(kind)) + "Burst");
        rig.own = MakeSprite();
        for (int i = 0; i < 4; ++i) rig.sprites.push_back(MakeSprite());
        GameObject* handDummy = Ui("HandDummy", nullptr, kHandIn);
        GameObject* dummy = Ui("CleanerDummy", nullptr, kIn);
        rig.hand = Ui("Hand", nullptr, kHandOut, {60, 60}, true);
        auto fill = [&](C& cl) {
            // Has to be the first child made: the tests read the tip as child(0) of the
            // instrument. It is placed in world terms, at (-1070, -260).
            Ui("Tip", &cl.gameObject(), kOut + kTipOffset, {10, 10});
            cl.gameObject().template GetComponent<eng::Image>()->sprite = rig.own;
            // Switched off from the start, so finding it enabled later shows that the wiping did
            // it.
            if (kind == Kind::Dirt) cl.gameObject().template AddComponent<eng::Animator>()->SetEnabled(false);
            cl.Hand = rig.hand->rectTransform();
            cl.HandDummy = handDummy->rectTransform();
            cl.CleanerDummy = dummy->rectTransform();
            cl.CompletionParticlesUI = rig.bursts;
            for (GameObject* s : rig.spots) SpotsOf(cl).emplace_back(s->rectTransform());
            // The fields named here exist in one controller class each. With a plain if the other
            // instantiations of Build would not compile; if constexpr drops the branch for them.
            if constexpr (std::is_same_v<C, game::DirtCleanerController>)
                for (auto* e : rig.effects) cl.DirtParticles.emplace_back(e);
            if constexpr (std::is_same_v<C, game::WebCleanerController>) cl.AnimatedSprites = rig.sprites;
        };
        C* c = Draggable<C>(NameOf(kind), kOut, fill, {100, 100});
        rig.cleaner = c;
        rig.go = &c->gameObject();
        return rig;
    }
    // Turns the run-time kind into the compile-time controller type that Build needs. An alpha of
    // 0.2 gives spots that go at the first frame of contact, which the later tests use to skip the
    // 48 or 96 frames of wiping.
    Rig Make(Kind kind, const std::vector<Vec3>& spotsAt, float alpha = 1) {
        Rig rig;
        switch (kind) {
            case Kind::Web: rig = Build<game::WebCleanerController>(kind, spotsAt, alpha); break;
            case Kind::Dirt: rig = Build<game::DirtCleanerController>(kind, spotsAt, alpha); break;
            case Kind::WallDirt: rig = Build<game::WallDirtCleanerController>(kind, spotsAt, alpha); break;
            case Kind::Water: rig = Build<game::WaterCleanerController>(kind, spotsAt, alpha); break;
        }
        Step();  // before the first frame: copies, default sprite, places
        return rig;
    }
    // Broadcasts the instrument's name and waits until it is in view with its indication shown.
    void BringIn(const Rig& rig) {
        game::GameManager::NewTool.Raise(NameOf(rig.kind));
        // One second of waiting and half a second of sliding: the moment at which the instrument
        // has arrived and its indication is shown.
        StepSeconds(1.5);
    }
    // The mouse pointer that puts the tip of a held cleaner on a world point: the tip itself.
    static Vec3 PointerForTip(Kind, Vec3 tipAt) { return tipAt; }
    // Brings the cleaner in and picks it up.
    void Grab(const Rig& rig) {
        BringIn(rig);
        Press(rig.go);
        // A fatal assertion in a helper leaves the helper, not the test, so after a failed pick-up
        // the test still runs on and may report further failures that follow from this one.
        ASSERT_EQ(Held(), rig.go);
    }
    // One call is one dragged frame. The tests count contact time in these calls, at 60 to the
    // second, so a loop of 30 means half a second on the spot.
    void TipTo(const Rig& rig, Vec3 at) { DragTo(PointerForTip(rig.kind, at)); }
    // The indications belong to the shared registry and not to the rig, so one left showing is
    // still showing in the next case unless the test hides it.
    GameObject* Indication(Kind kind) const {
        switch (kind) {
            case Kind::Web: return registry->WebCleanerIndication.Get();
            case Kind::Dirt: return registry->DirtCleanerIndication.Get();
            case Kind::WallDirt: return registry->WallDirtIndication.Get();
            case Kind::Water: return registry->WaterCleanerIndication.Get();
        }
        return nullptr;
    }
    // Clears the scene for the next case of a table.
    void EndCase(Rig& rig) {
        // Lets go only if the pointer is down, since some cases end holding the button and others
        // have already released it.
        if (input.pressed()) Release();
        eng::Tweens::CancelAll();
        // The old objects stay in the scene but switched off. A switched-off instrument does not
        // react to its name, so it cannot answer the broadcasts of the next case. The tweens are
        // cancelled first so that no slide or pulse carries over.
        rig.go->SetActive(false);
        for (GameObject* s : rig.spots) s->SetActive(false);
        // The sound counts are taken from the trace, so clearing it lets the next case expect
        // exact numbers starting from zero.
        trace.clear();
        Step();
    }
};

// The two spots are 400 apart, well beyond the longest reach of 80, so the tip on one can never
// touch the other. kFar is about 583 from the first spot, the nearer of the two.
constexpr Vec3 kSpotA{200, 100, 0};
constexpr Vec3 kSpotB{600, 100, 0};
constexpr Vec3 kFar{-300, 400, 0};  // beyond the reach of every spot

// ---- entrance, capture, release ----

TEST_F(WipeCleaners, EachComesIntoViewOnItsOwnNameAfterOneSecondWithItsIndicationAtOneAndAHalf) {
    for (Kind kind : kAll) {
        SCOPED_TRACE(NameOf(kind));
        Rig rig = Make(kind, {kSpotA});
        // The names of the other three tools and one that belongs to none of them. The sound is
        // the quickest sign of a reaction, since it plays at the broadcast itself, before any
        // frame has run.
        for (Kind other : kAll)
            if (other != kind) game::GameManager::NewTool.Raise(NameOf(other));
        game::GameManager::NewTool.Raise("Plaster");
        Step();
        EXPECT_EQ(SoundPlays("ToolCompletionSound"), 0) << "another name is ignored";
        game::GameManager::NewTool.Raise(NameOf(kind));
        EXPECT_EQ(SoundPlays("ToolCompletionSound"), 1);
        StepSeconds(1.0);
        EXPECT_TRUE(Near(rig.go->transform().position(), kOut)) << "the slide waits 1 s";
        EXPECT_TRUE(Near(rig.hand->transform().position(), kHandOut));
        // At 1.25 s the slide is half done and the indication must still be hidden; at 1.5 s both
        // the slide and the indication are due.
        StepSeconds(0.25);
        EXPECT_FALSE(Indication(kind)->activeSelf());
        StepSeconds(0.25);
        EXPECT_TRUE(Near(rig.go->transform().position(), kIn));
        EXPECT_TRUE(Near(rig.hand->transform().position(), kHandIn));
        EXPECT_TRUE(Indication(kind)->activeSelf());
        EXPECT_EQ(rig.cleaner->CleanerDefaultPositionOutCamera, kOut);
        EXPECT_EQ(rig.cleaner->CleanerDefaultPositionInCamera, kIn);
        EXPECT_EQ(rig.cleaner->HandDefaultPositionOutCamera, kHandOut);
        EXPECT_EQ(rig.cleaner->HandDefaultPositionInCamera, kHandIn);
        // EndCase does not hide indications, and here nobody picks the instrument up, which would
        // have hidden it.
        Indication(kind)->SetActive(false);
        EndCase(rig);
    }
}

TEST_F(WipeCleaners, AnInstrumentSwitchedOffWhenItsNameIsBroadcastStaysOutOfView) {
    Rig rig = Make(Kind::Dirt, {kSpotA});
    rig.go->SetActive(false);
    // Raised while the object is off and not repeated. Switching it on afterwards must not make up
    // for the missed call, and 2 s is longer than the 1.5 s an entrance takes.
    game::GameManager::NewTool.Raise("DirtCleaner");
    rig.go->SetActive(true);
    StepSeconds(2);
    EXPECT_TRUE(Near(rig.go->transform().position(), kOut));
}

TEST_F(WipeCleaners, APickUpHidesTheIndicationAndSendsTheHandAwayWithTheSpring) {
    Rig rig = Make(Kind::Dirt, {kSpotA});
    Grab(rig);
    EXPECT_FALSE(Indication(Kind::Dirt)->activeSelf());
    float lowest = kHandIn.y;
    // The overshoot exists only between the start and the end of the half second, so the lowest
    // point is sampled in each frame. The hand goes from -420 to -450, and a value below -450
    // shows that it went past its goal before settling.
    for (int f = 0; f < 30; ++f) {
        Step();
        lowest = std::min(lowest, rig.hand->transform().position().y);
    }
    EXPECT_TRUE(Near(rig.hand->transform().position(), kHandOut));
    EXPECT_LT(lowest, kHandOut.y) << "the spring overshoots";
}

TEST_F(WipeCleaners, CaughtWhileSlidingInTheIndicationStaysHiddenAndTheSlideNoLongerPulls) {
    Rig rig = Make(Kind::Web, {kSpotA});
    game::GameManager::NewTool.Raise("WebCleaner");
    // The slide runs from 1.0 s to 1.5 s, so the instrument is caught 0.3 s into it. The 30
    // dragged frames below then run past the 1.5 s mark, where an indication that had not been
    // called off would appear and a slide still alive would pull the tip off the pointer.
    StepSeconds(1.3);
    Press(rig.go);
    ASSERT_EQ(Held(), rig.go);
    for (int f = 0; f < 30; ++f) DragTo(kFar);
    EXPECT_FALSE(Indication(Kind::Web)->activeSelf());
    EXPECT_TRUE(Near(rig.go->child(0)->transform().position(), kFar));
}

TEST_F(WipeCleaners, AFingerKeepsTheToolInSightAndTheMouseHoldsItsTipUnderThePointer) {
    // Under a finger the dirt cleaner and the mop hang one unit below it and the others are at it;
    // with the mouse, which hides nothing, the tip is where the pointer is.
    struct Case {
        Kind kind;
        float below;
    };
    // More than 100 from the spot, so the tip stays out of reach throughout and no wiping mixes
    // with the check of the position.
    const Vec3 to{100, 200, 0};
    for (bool finger : {true, false})
        for (const Case& c : std::vector<Case>{{Kind::Web, 0}, {Kind::Dirt, 1}, {Kind::WallDirt, 0}, {Kind::Water, 1}}) {
            SCOPED_TRACE(std::string(NameOf(c.kind)) + (finger ? " under a finger" : " with the mouse"));
            Rig rig = Make(c.kind, {kSpotA});
            BringIn(rig);
            if (finger) {
                input.TouchDown(0, Screen(rig.go->transform().position()));
                Step();
                ASSERT_EQ(Held(), rig.go);
                input.TouchMove(0, Screen(to));
                Step();
                // Under a finger the instrument's own centre is compared, one unit lower where the
                // table says so; with the mouse below it is child(0), the tip, that must match.
                EXPECT_TRUE(Near(rig.go->transform().position(), to - Vec3{0, c.below, 0}));
                input.TouchUp(0);
                Step();
            } else {
                Press(rig.go);
                ASSERT_EQ(Held(), rig.go);
                // The offsets are 0, 10 and 20, so the tip must be 20 to the right at the end.
                // Several moves show that it follows the pointer and is not just placed once.
                for (int f = 0; f < 3; ++f) DragTo(to + Vec3{f * 10.0f, 0, 0});
                EXPECT_TRUE(Near(rig.go->child(0)->transform().position(), to + Vec3{20, 0, 0}));
            }
            EndCase(rig);
        }
}

TEST_F(WipeCleaners, ReleasedMidWipeTheSpotKeepsItsAlphaAndTheWipeGoesOnAtTheNextTouch) {
    Rig rig = Make(Kind::Dirt, {kSpotA, kSpotB});
    Grab(rig);
    // Half a second at 0.5 alpha per second takes the spot from 1 to 0.75, the value that must
    // still be there after the release and the spring back.
    for (int f = 0; f < 30; ++f) TipTo(rig, kSpotA);
    EXPECT_TRUE(rig.go->GetComponent<eng::Animator>()->enabled());
    Release();
    EXPECT_FALSE(rig.go->GetComponent<eng::Animator>()->enabled());
    EXPECT_FALSE(game::SoundController::IsPlaying(&game::SoundController::DirtCleanerSound));
    EXPECT_TRUE(Indication(Kind::Dirt)->activeSelf());
    StepSeconds(0.5);
    EXPECT_TRUE(Near(rig.go->transform().position(), kIn));
    EXPECT_TRUE(Near(rig.hand->transform().position(), kHandIn));
    EXPECT_NEAR(rig.Fading(0)->color.a, 0.75f, 1e-4);
    EXPECT_TRUE(rig.effects[0]->isPlaying()) << "the spot's effect plays on until a dragged frame finds the tip away";

    Press(rig.go);
    // Continues the count from the 30 frames before the release: 30 + 65 = 95 frames leave about
    // 0.208, just above the limit, and the single frame after the loop brings it to 0.2.
    for (int f = 0; f < 65; ++f) TipTo(rig, kSpotA);
    EXPECT_TRUE(rig.Remaining(0));
    TipTo(rig, kSpotA);
    EXPECT_FALSE(rig.Remaining(0)) << "96 frames of contact in all";
}

// ---- fading ----

TEST_F(WipeCleaners, ASpotFadesAtItsCleanersRateInItsCleanersColourAndGoesAtTwoTenths) {
    // Dirt keeps its own colour as it fades: tinted black it would look dirtier while it goes.
    struct Case {
        Kind kind;
        eng::Color afterHalfASecond;
        int framesToRemove;  // at 60 frames per second
    };
    const std::vector<Case> cases = {
        {Kind::Web, {1, 1, 1, 0.75f}, 96},
        {Kind::Dirt, {kSpotColour.r, kSpotColour.g, kSpotColour.b, 0.75f}, 96},
        {Kind::WallDirt, {kSpotColour.r, kSpotColour.g, kSpotColour.b, 0.5f}, 48},
        {Kind::Water, {1, 1, 1, 0.75f}, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.kind));
        Rig rig = Make(c.kind, {kSpotA, kSpotB});
        Grab(rig);
        for (int f = 0; f < 30; ++f) TipTo(rig, kSpotA);
        EXPECT_TRUE(Near(rig.Fading(0)->color, c.afterHalfASecond));
        // Stops one frame short of the removal: with the 30 frames already done, a limit of 96
        // brings the total to 95 and one of 48 brings it to 47.
        for (int f = 30; f < c.framesToRemove - 1; ++f) TipTo(rig, kSpotA);
        EXPECT_TRUE(rig.Remaining(0)) << "not gone one frame early";
        EXPECT_TRUE(rig.spots[0]->activeSelf());
        TipTo(rig, kSpotA);
        EXPECT_FALSE(rig.Remaining(0)) << "gone after " << c.framesToRemove / 60.0 << " s of contact";
        EXPECT_FALSE(rig.spots[0]->activeSelf());
        EXPECT_EQ(SoundPlays("SmallTaskDoneSound"), 1);
        // The index of the burst that plays, or a negative number if none does, so it has to be
        // checked before it is used to index the list.
        const int burst = PlayingOf(rig.bursts);
        ASSERT_GE(burst, 0);
        // The burst plays midway between the markers, 20 above the spot's centre, and 9 nearer in
        // z: (200, 120, -9) for this spot.
        EXPECT_EQ(rig.bursts[burst]->transform().position(), (kSpotA + Vec3{0, 20, -9}));
        // The second spot is there for this: with one spot in the list its removal would also
        // complete the instrument and mix that sequence into the checks.
        EXPECT_FALSE(rig.cleaner->OperationDone) << "one spot is left";
        EndCase(rig);
    }
}

// Starts exactly on the limit, so it also pins down that 0.2 itself counts as wiped.
TEST_F(WipeCleaners, ASpotAtTwoTenthsOrLessFromTheStartGoesInTheFirstFrameInRange) {
    for (Kind kind : kAll) {
        SCOPED_TRACE(NameOf(kind));
        Rig rig = Make(kind, {kSpotA, kSpotB}, 0.2f);
        Grab(rig);
        TipTo(rig, kSpotA);
        EXPECT_FALSE(rig.Remaining(0));
        EXPECT_TRUE(rig.Remaining(1));
        EndCase(rig);
    }
}

TEST_F(WipeCleaners, TheDirtCleanerFadesEveryOverlappingSpotTheOthersOnlyTheFirstInTheList) {
    struct Case {
        Kind kind;
        bool both;
    };
    // The tip at 207 is 7 from the first spot and 8 from the second, so both are within the reach
    // of each cleaner. The third spot, far away, keeps the list from running empty.
    const Vec3 second = kSpotA + Vec3{15, 0, 0};
    const Vec3 between = kSpotA + Vec3{7, 0, 0};
    for (const Case& c :
         std::vector<Case>{{Kind::Web, false}, {Kind::Dirt, true}, {Kind::WallDirt, false}, {Kind::Water, false}}) {
        SCOPED_TRACE(NameOf(c.kind));
        Rig rig = Make(c.kind, {kSpotA, second, kSpotB});
        Grab(rig);
        for (int f = 0; f < 20; ++f) TipTo(rig, between);
        const float faded = rig.Fading(0)->color.a;
        EXPECT_LT(faded, 1.0f);
        if (c.both) {
            EXPECT_FLOAT_EQ(rig.Fading(1)->color.a, faded) << "both fade in the same frames";
        } else {
            EXPECT_EQ(rig.Fading(1)->color.a, 1.0f) << "the later spot waits";
        }
        // Caps the loop, so a spot that never goes fails the assertion below instead of hanging
        // the test. At most 76 more frames are needed after the 20 already spent.
        int guard = 0;
        while (rig.Remaining(0) && guard++ < 200) TipTo(rig, between);
        ASSERT_FALSE(rig.Remaining(0));
        const float atRemoval = rig.Fading(1)->color.a;
        if (!c.both) {
            EXPECT_EQ(atRemoval, 1.0f) << "no further spot in the frame of a removal";
            TipTo(rig, between);
            EXPECT_LT(rig.Fading(1)->color.a, 1.0f) << "then the later one starts";
        } else {
            EXPECT_FALSE(rig.Remaining(1)) << "they went together";
        }
        EndCase(rig);
    }
}

// With the markers 100 apart the reach is 0.8 of that width for the cobweb brush and 0.4 for the
// others. The tip is moved straight up from the spot's centre, so the gap is the whole distance,
// and one dragged frame is enough to see whether the alpha dropped.
TEST_F(WipeCleaners, TheRangeIsMeasuredFromTheTipInThePlaneAgainstEachCleanersFactor) {
    struct Case {
        Kind kind;
        float gap;
        bool fades;
    };
    // The pointer's way through the camera leaves a few hundred-thousandths on the tip's place, so the
    // cases stand a hundredth either side of the boundary.
    const std::vector<Case> cases = {
        {Kind::Web, 80.01f, false},   {Kind::Web, 79.99f, true},       {Kind::Dirt, 40.01f, false},
        {Kind::Dirt, 39.99f, true},   {Kind::WallDirt, 40.01f, false}, {Kind::WallDirt, 39.99f, true},
        {Kind::Water, 40.01f, false}, {Kind::Water, 39.99f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.kind)) + " at " + std::to_string(c.gap));
        Rig rig = Make(c.kind, {kSpotA, kSpotB});
        Grab(rig);
        TipTo(rig, kSpotA + Vec3{0, c.gap, 0});
        EXPECT_EQ(rig.Fading(0)->color.a < 1.0f, c.fades);
        EndCase(rig);
    }
}

// ---- completion ----

TEST_F(WipeCleaners, AnEmptyListCompletesOnTheFirstDraggedFrame) {
    struct Case {
        Kind kind;
        int taskCues;
    };
    // The cobweb brush plays no cue of its own on completion, unlike the other three.
    for (const Case& c : std::vector<Case>{{Kind::Web, 0}, {Kind::Dirt, 1}, {Kind::WallDirt, 1}, {Kind::Water, 1}}) {
        SCOPED_TRACE(NameOf(c.kind));
        Rig rig = Make(c.kind, {});
        EventCounter done(EventOf(c.kind));
        Grab(rig);
        EXPECT_EQ(done.count, 0) << "not in the frame of the press";
        DragTo({0, 0, 0});
        EXPECT_EQ(done.count, 1);
        EXPECT_TRUE(rig.cleaner->OperationDone);
        // The pointer is still down here: completion itself makes the instrument let go, without
        // waiting for a release.
        EXPECT_EQ(Held(), nullptr);
        EXPECT_EQ(SoundPlays("TaskDoneSound"), c.taskCues);
        EXPECT_FALSE(rig.go->GetComponent<eng::Button>()->interactable);
        EndCase(rig);
    }
}

TEST_F(WipeCleaners, OnCompletionTheInstrumentAndHandSpringBackInViewThenLeaveTogether) {
    Rig rig = Make(Kind::WallDirt, {kSpotA}, 0.2f);
    EventCounter done(EventOf(Kind::WallDirt));
    Grab(rig);
    TipTo(rig, kSpotA);
    EXPECT_EQ(done.count, 1);
    // No frame is run here, so the half second that follows covers the spring back into view and
    // the next one the way out.
    input.Release();
    StepSeconds(0.5);
    EXPECT_TRUE(Near(rig.go->transform().position(), kIn));
    EXPECT_TRUE(Near(rig.hand->transform().position(), kHandIn));
    StepSeconds(0.5);
    EXPECT_TRUE(Near(rig.go->transform().position(), kOut));
    EXPECT_TRUE(Near(rig.hand->transform().position(), kHandOut));
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(WipeCleaners, CaughtAgainBeforeItHasLeftTheCompletedInstrumentReportsNothingMore) {
    for (Kind kind : kAll) {
        SCOPED_TRACE(NameOf(kind));
        Rig rig = Make(kind, {});
        EventCounter done(EventOf(kind));
        Grab(rig);
        DragTo({0, 0, 0});
        Release();
        // Still within the half second of the spring back, so the instrument is in view and can be
        // pressed, but the press must no longer take hold.
        StepSeconds(0.3);
        Press(rig.go);
        EXPECT_EQ(Held(), nullptr);
        for (int f = 0; f < 5; ++f) DragTo({0, 0, 0});
        // Calls the drag handler directly, past the refused pick-up, to show that the handler
        // itself does not report completion a second time.
        rig.go->SendMessage("InstrumentIsBeingDragged");
        EXPECT_EQ(done.count, 1);
        EXPECT_EQ(SoundPlays("TaskDoneSound"), kind == Kind::Web ? 0 : 1);
        EndCase(rig);
    }
}

TEST_F(WipeCleaners, ARemovalTakesAwayWhatEachCleanerKeepsForTheSpot) {
    for (Kind kind : kAll) {
        SCOPED_TRACE(NameOf(kind));
        Rig rig = Make(kind, {kSpotA, kSpotB}, 0.2f);
        eng::Handle<GameObject> copy;
        // Taken before the wiping, because after the removal index 0 of the list is the copy of
        // the other spot.
        if (rig.copies()) copy = (*rig.copies())[0];
        Grab(rig);
        TipTo(rig, kSpotA);
        ASSERT_FALSE(rig.Remaining(0));
        EXPECT_EQ(rig.cleaner->Spots().size(), 1u);
        if (rig.copies()) {
            EXPECT_EQ(rig.copies()->size(), 1u);
            // Gives the destruction a frame to take effect before the handle is asked.
            Step();
            EXPECT_FALSE(copy.IsLive()) << "the copy is destroyed";
        }
        if (kind == Kind::Dirt) {
            // The effects pair with the spots by index, so the entry has to leave the list
            // together with its spot. Otherwise the remaining spot would play the effect of the
            // one that is gone.
            ASSERT_EQ(rig.dirt()->DirtParticles.size(), 1u);
            EXPECT_EQ(rig.dirt()->DirtParticles[0].Get(), rig.effects[1]);
            EXPECT_TRUE(rig.effects[0]->isPlaying()) << "the removed spot's effect is not stopped";
        }
        EndCase(rig);
    }
}

// ---- sounds, animation ----

TEST_F(WipeCleaners, EachCleanerSoundsAsItsTableSaysWhileInRange) {
    struct Case {
        Kind kind;
        Vec3 tip;   // on the first spot, or on the second with the first out of range
        int plays;  // of the cleaner's sound over 10 dragged frames
        int playingLines;
    };
    const std::vector<Case> cases = {
        {Kind::Web, kSpotA, 10, 0},  {Kind::Web, kSpotB, 10, 0},     {Kind::Dirt, kSpotA, 1, 0},
        {Kind::Dirt, kSpotB, 1, 0},  {Kind::WallDirt, kSpotA, 1, 1}, {Kind::WallDirt, kSpotB, 10, 10},
        {Kind::Water, kSpotA, 1, 1}, {Kind::Water, kSpotB, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.kind)) + (c.tip == kSpotA ? " on the first spot" : " on the second spot"));
        Rig rig = Make(c.kind, {kSpotA, kSpotB});
        Grab(rig);
        // Drops what the entrance and the pick-up have played, so that the counts cover the 10
        // dragged frames alone.
        trace.clear();
        for (int f = 0; f < 10; ++f) TipTo(rig, c.tip);
        EXPECT_EQ(SoundPlays(SoundOf(c.kind)), c.plays);
        EXPECT_EQ(LogLines("Playing"), c.playingLines);
        EXPECT_TRUE(game::SoundController::IsPlaying(
            c.kind == Kind::Web ? &game::SoundController::WebCleanerSound
                                : (c.kind == Kind::Water ? &game::SoundController::WaterCleanerSound
                                                         : &game::SoundController::DirtCleanerSound)));
        TipTo(rig, kFar);
        EXPECT_FALSE(game::SoundController::IsPlaying(
            c.kind == Kind::Web ? &game::SoundController::WebCleanerSound
                                : (c.kind == Kind::Water ? &game::SoundController::WaterCleanerSound
                                                         : &game::SoundController::DirtCleanerSound)))
            << "out of range the sound stops";
        EndCase(rig);
    }
}

TEST_F(WipeCleaners, TheDirtCleanerPlaysEachSpotsEffectAndItsAnimatorOnlyWhileWiping) {
    Rig rig = Make(Kind::Dirt, {kSpotA, kSpotB});
    auto* animator = rig.go->GetComponent<eng::Animator>();
    Grab(rig);
    TipTo(rig, kSpotA);
    EXPECT_TRUE(rig.effects[0]->isPlaying());
    EXPECT_FALSE(rig.effects[1]->isPlaying());
    EXPECT_TRUE(animator->enabled());
    // Goes from one spot to the other in a single frame, with none out of range in between. The
    // effects have to change over while the animator stays on, because it depends on whether any
    // spot is in reach.
    TipTo(rig, kSpotB);
    EXPECT_FALSE(rig.effects[0]->isEmitting()) << "the tip left spot 0: its effect stops";
    EXPECT_TRUE(rig.effects[1]->isPlaying());
    EXPECT_TRUE(animator->enabled());
    TipTo(rig, kFar);
    EXPECT_FALSE(animator->enabled());
    EXPECT_FALSE(rig.effects[1]->isEmitting());
}

TEST_F(WipeCleaners, TheCobwebBrushShowsItsNextSpriteEverySixthFrameWhileWipingAndItsOwnOtherwise) {
    Rig rig = Make(Kind::Web, {kSpotA, kSpotB});
    Grab(rig);
    std::vector<int> shown;
    // Takes 24 frames because the change comes at the 6th, 12th, 18th and 24th: one full round of
    // the four sprites, ending on the one it began with. The spot is still at 0.8 by then, so it
    // cannot go in the middle of the count.
    for (int f = 0; f < 24; ++f) {
        TipTo(rig, kSpotA);
        const auto& sprite = rig.image()->sprite;
        int index = -1;
        for (size_t i = 0; i < rig.sprites.size(); ++i)
            if (rig.sprites[i] == sprite) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << "a scrubbing sprite while in range";
        EXPECT_EQ(index, rig.web()->AnimatedSpriteCounter % 4);
        if (shown.empty() || shown.back() != index) shown.push_back(index);
    }
    EXPECT_EQ(shown.size(), 5u) << "the first sprite, then a change every sixth of 24 frames";
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], (shown[i - 1] + 1) % 4);
    const int counter = rig.web()->AnimatedSpriteCounter;
    TipTo(rig, kFar);
    EXPECT_EQ(rig.image()->sprite, rig.own) << "out of range the own sprite is back";
    TipTo(rig, kSpotA);
    // The counter runs on across a pause and is reduced modulo the number of sprites only to pick
    // one, so the scrubbing resumes where it left off.
    EXPECT_GE(rig.web()->AnimatedSpriteCounter, counter) << "the counter is never reset";
    Release();
    EXPECT_EQ(rig.image()->sprite, rig.own);
}

// ---- hints ----

TEST_F(WipeCleaners, TheHintCopiesAreMadeUnderTheirSpotsBeforeTheFirstFrame) {
    struct Case {
        Kind kind;
        eng::Color colour;
    };
    for (const Case& c : std::vector<Case>{
             {Kind::Web, {1, 1, 1, 0}}, {Kind::Dirt, {1, 1, 1, 0}}, {Kind::WallDirt, {0.5f, 0.5f, 0.5f, 0}}}) {
        SCOPED_TRACE(NameOf(c.kind));
        Rig rig = Make(c.kind, {kSpotA, kSpotB});
        ASSERT_EQ(rig.copies()->size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            GameObject* copy = (*rig.copies())[i].Get();
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->parent(), rig.spots[i]);
            EXPECT_EQ(copy->siblingIndex(), 2) << "after the two markers";
            EXPECT_TRUE(Near(copy->transform().position(), rig.spots[i]->transform().position()));
            EXPECT_EQ(copy->GetComponent<eng::Image>()->color, c.colour);
            EXPECT_EQ(copy->childCount(), 2) << "the copy has the spot's markers under it";
        }
        EndCase(rig);
    }
    // Two markers and the water image, with nothing added.
    Rig water = Make(Kind::Water, {kSpotA});
    EXPECT_EQ(water.spots[0]->childCount(), 3) << "a puddle gets no copy";
}

TEST_F(WipeCleaners, TheBlinkingCleanersBlinkTheirCopiesTenTimesAndIgnoreRequestsWhileTheyBlink) {
    struct Case {
        Kind kind;
        // The off and the final colour are both transparent, but they differ for the cobweb brush:
        // black between the blinks and white once the blink has ended.
        eng::Color on, off, final;
    };
    const std::vector<Case> cases = {
        {Kind::Web, {0, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 1, 0}},
        {Kind::Dirt, {1, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 1, 0}},
        {Kind::WallDirt, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.kind));
        Rig rig = Make(c.kind, {kSpotA, kSpotB});
        // Looks at the second copy, so the test also shows that the blink reaches beyond the first
        // spot in the list.
        auto copyColour = [&] { return (*rig.copies())[1]->GetComponent<eng::Image>()->color; };
        // The glow around the copy blinks with it.
        auto glows = [&] { return game::IsHintGlowShown((*rig.copies())[1].Get()); };
        for (Kind other : kAll)
            if (other != c.kind) game::GameManager::Hint.Raise(HintOf(other));
        EXPECT_FALSE(*rig.hintCoroutine()) << "another hint name is ignored";
        game::GameManager::Hint.Raise(HintOf(c.kind));
        ASSERT_TRUE(*rig.hintCoroutine());
        const eng::RoutineHandle first = *rig.hintCoroutine();
        EXPECT_EQ(copyColour(), c.on);
        EXPECT_TRUE(glows());
        // A blink lasts 1 s, on for the first half and off for the second, so the checks fall in
        // the middle of a half: 0.75 s is off, 2.25 s on, 2.75 s off and 9.75 s the off half of
        // the tenth. The tenth ends at 10 s. Had the request at 2.25 s started the blink again, it
        // would still be running at 10.25 s.
        StepSeconds(0.75);
        EXPECT_EQ(copyColour(), c.off);
        EXPECT_FALSE(glows());
        StepSeconds(1.5);
        game::GameManager::Hint.Raise(HintOf(c.kind));  // 2.25 s into the blink
        EXPECT_EQ(*rig.hintCoroutine(), first);
        EXPECT_EQ(copyColour(), c.on);
        StepSeconds(0.5);
        EXPECT_EQ(copyColour(), c.off) << "still in the first blink's rhythm";
        StepSeconds(7.0);  // 9.75 s
        EXPECT_EQ(copyColour(), c.off);
        EXPECT_TRUE(*rig.hintCoroutine());
        StepSeconds(0.5);
        EXPECT_EQ(copyColour(), c.final);
        EXPECT_FALSE(glows());
        EXPECT_FALSE(*rig.hintCoroutine()) << "the handle is cleared when the blink ends";
        game::GameManager::Hint.Raise(HintOf(c.kind));
        EXPECT_TRUE(*rig.hintCoroutine()) << "a new request after the blink starts another";
        EndCase(rig);
    }
}

TEST_F(WipeCleaners, AHintAfterCompletionDoesNothing) {
    for (Kind kind : kAll) {
        SCOPED_TRACE(NameOf(kind));
        Rig rig = Make(kind, {kSpotA}, 0.2f);
        Grab(rig);
        TipTo(rig, kSpotA);
        ASSERT_TRUE(rig.cleaner->OperationDone);
        game::GameManager::Hint.Raise(HintOf(kind));
        // The mop has no routine to look at; for it the tween check below is the one that counts.
        if (rig.hintCoroutine()) {
            EXPECT_FALSE(*rig.hintCoroutine());
        }
        EXPECT_FALSE(eng::Tweens::IsTweening(rig.spots[0], "HintTween"));
        EndCase(rig);
    }
}

TEST_F(WipeCleaners, ReleasingTheDirtCleanerEndsItsBlinkHidesTheCopiesAndFreesTheHint) {
    Rig rig = Make(Kind::Dirt, {kSpotA, kSpotB});
    BringIn(rig);
    game::GameManager::Hint.Raise("Dirt");
    ASSERT_TRUE(*rig.hintCoroutine());
    Press(rig.go);
    Release();
    EXPECT_FALSE(*rig.hintCoroutine());
    // The blink is cut short in its on half, so the release has to put the copies and their glow
    // back itself; left alone they would stay visible.
    for (auto& copy : *rig.copies()) {
        EXPECT_EQ(copy->GetComponent<eng::Image>()->color, (eng::Color{1, 1, 1, 0}));
        EXPECT_FALSE(game::IsHintGlowShown(copy.Get()));
    }
    game::GameManager::Hint.Raise("Dirt");
    EXPECT_TRUE(*rig.hintCoroutine()) << "the hint can be asked for again";
    // White at full alpha is the on colour, so the new blink has begun from its start.
    EXPECT_EQ((*rig.copies())[0]->GetComponent<eng::Image>()->color, eng::Color::White());
}

TEST_F(WipeCleaners, ReleasingTheOtherBlinkingCleanersLeavesTheirBlinkRunning) {
    for (Kind kind : {Kind::Web, Kind::WallDirt}) {
        SCOPED_TRACE(NameOf(kind));
        Rig rig = Make(kind, {kSpotA, kSpotB});
        BringIn(rig);
        game::GameManager::Hint.Raise(HintOf(kind));
        // Keeps the handle's value from before the press. Comparing it shows that the blink was
        // not replaced, and IsRunning that it was not stopped with its handle left behind.
        const eng::RoutineHandle blink = *rig.hintCoroutine();
        Press(rig.go);
        Release();
        EXPECT_EQ(*rig.hintCoroutine(), blink);
        EXPECT_TRUE(eng::Routines::IsRunning(blink));
        EndCase(rig);
    }
}

TEST_F(WipeCleaners, TheMopsHintPulsesEveryRemainingPuddleAndEachRequestStartsThePulseAgain) {
    // The alpha of 0.2 lets one frame of contact wipe a puddle. The third is 300 below the second,
    // out of the mop's reach, so wiping one leaves the other alone.
    Rig rig = Make(Kind::Water, {kSpotA, kSpotB, kSpotB + Vec3{0, -300, 0}}, 0.2f);
    game::GameManager::Hint.Raise("Dirt");
    EXPECT_FALSE(eng::Tweens::IsTweening(rig.spots[0], "HintTween"));
    Grab(rig);
    TipTo(rig, kSpotA);
    ASSERT_FALSE(rig.Remaining(0));
    Release();
    game::GameManager::Hint.Raise("WaterCleaner");
    EXPECT_FALSE(eng::Tweens::IsTweening(rig.spots[0], "HintTween")) << "a wiped puddle does not pulse";
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(eng::Tweens::IsTweening(rig.spots[i], "HintTween"));
        EXPECT_TRUE(game::IsHintGlowShown(rig.spots[i]));
    }
    // Half of the 0.3 s the pulse takes to grow, so the scale is midway between 1 and its peak.
    StepSeconds(0.15);
    EXPECT_NEAR(rig.spots[1]->transform().localScale().x, (1 + game::kHintPulseScale) / 2, 1e-4);
    // Asked for in the middle of the growth. The scale has to be back at 1 at once, or the new
    // pulse would take the half-grown size as its base and end up too large.
    game::GameManager::Hint.Raise("WaterCleaner");
    EXPECT_EQ(rig.spots[1]->transform().localScale(), Vec3::One()) << "started again from unit scale";
    StepSeconds(0.3);
    EXPECT_NEAR(rig.spots[1]->transform().localScale().x, game::kHintPulseScale, 1e-4) << "one pulse, not two on one scale";
    Grab(rig);
    TipTo(rig, kSpotB);
    ASSERT_FALSE(rig.Remaining(1));
    EXPECT_FALSE(game::IsHintGlowShown(rig.spots[1])) << "a wiped puddle's glow goes with its pulse";
}

// ---- content ----

TEST_F(WipeCleaners, TheRequirementsNameWhatACleanersContentLacks) {
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(Rig&)> spoil;
        std::string problem;
    };
    // The first four rows leave the rig complete and expect no problem, which shows that the rig
    // itself meets the requirements. Each of the others spoils one thing and names a word the
    // reported problem should have.
    const std::vector<Case> cases = {
        {"complete cobweb brush", Kind::Web, {}, ""},
        {"complete dirt cleaner", Kind::Dirt, {}, ""},
        {"complete wall-dirt cleaner", Kind::WallDirt, {}, ""},
        {"complete mop", Kind::Water, {}, ""},
        {"no tip", Kind::WallDirt, [](Rig& r) { eng::World::Destroy(r.go->child(0)); }, "tip"},
        {"no hand", Kind::Water, [](Rig& r) { r.cleaner->Hand = nullptr; }, "Hand is missing"},
        {"no parking marker", Kind::Web, [](Rig& r) { r.cleaner->CleanerDummy = nullptr; }, "CleanerDummy"},
        {"two bursts", Kind::Dirt, [](Rig& r) { r.cleaner->CompletionParticlesUI.resize(2); }, "CompletionParticlesUI"},
        {"a spot without its markers", Kind::Dirt,
         [](Rig& r) {
             // Children 0 and 1 are the markers; the hint copy that the first frame added is child
             // 2 and stays.
             eng::World::Destroy(r.spots[0]->child(0));
             eng::World::Destroy(r.spots[0]->child(1));
         },
         "size markers"},
        {"a puddle without its water", Kind::Water, [](Rig& r) { eng::World::Destroy(r.spots[0]->child(2)); },
         "water image"},
        {"fewer effects than spots", Kind::Dirt, [](Rig& r) { r.dirt()->DirtParticles.pop_back(); }, "DirtParticles"},
        {"no animator", Kind::Dirt, [](Rig& r) { eng::World::Destroy(r.go->GetComponent<eng::Animator>()); },
         "Animator"},
        {"no scrubbing sprites", Kind::Web, [](Rig& r) { r.web()->AnimatedSprites.clear(); }, "AnimatedSprites"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig = Make(c.kind, {kSpotA, kSpotB});
        // The complete rows carry an empty function, and calling one would throw.
        if (c.spoil) {
            c.spoil(rig);
            // Lets the destroyed objects go before the requirements are read.
            Step();
        }
        std::vector<std::string> problems = Problems(*rig.cleaner);
        ExpectProblem(problems, c.problem);
        EndCase(rig);
    }
}

}  // namespace
}  // namespace instrtest
