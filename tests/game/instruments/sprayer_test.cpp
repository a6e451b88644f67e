// The water sprayer and the stain remover: the frame they share with every handed instrument, what
// each does with its spots, their single completion and their hints.
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/instruments/stain_remover_controller.h"
#include "game/instruments/water_sprayer_controller.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_pulse.h"
#include "tests/game/instruments/instrument_test_support.h"

namespace instrtest {
namespace {

// Picks the instrument for a whole rig: its name, its completion event, its content and which of
// the rig's casts is valid all follow from this value.
enum class Kind { Water, Stain };

const char* NameOf(Kind k) { return k == Kind::Water ? "WaterSprayer" : "StainRemover"; }
// Hands back the class's own static event by reference, so a counter built on it listens to the
// very event the instrument raises.
eng::StaticEvent<>& EventOf(Kind k) {
    return k == Kind::Water ? game::WaterSprayerController::DelegateObject
                            : game::StainRemoverController::DelegateObject;
}
const std::vector<Kind> kBoth = {Kind::Water, Kind::Stain};

// The sprayer is parked out of view at (-1100, -300) with its tip 30 right and 40 above its
// centre; in view at (-700, -300); its hand out of view at (-1100, -450) and in view at (-600,
// -420). Every spot is 100 wide between its markers, which sit 20 above it; a stain's picture
// (the spot's parent) has its own burst markers 30 below its centre.
constexpr Vec3 kOut{-1100, -300, 0};
constexpr Vec3 kIn{-700, -300, 0};
constexpr Vec3 kHandOut{-1100, -450, 0};
constexpr Vec3 kHandIn{-600, -420, 0};
constexpr Vec3 kTipOffset{30, 40, 0};
constexpr Vec3 kSpotA{200, 100, 0};
constexpr Vec3 kSpotB{600, 100, 0};
// About 583 units from kSpotA, well outside both reaches of 30 and 50, so a drag here moves the
// instrument without touching a spot.
constexpr Vec3 kFar{-300, 400, 0};

// Everything one case needs to drive and inspect an instrument. The raw pointers own nothing, and
// the objects stay in the scene after EndCase, merely inactive. The vectors spots and pictures run
// in step: pictures[i] is the parent of spots[i].
struct Rig {
    Kind kind;
    game::HandedInstrument* instrument = nullptr;
    GameObject* go = nullptr;
    GameObject* hand = nullptr;
    GameObject* cloud = nullptr;
    std::vector<GameObject*> spots;     // the listed targets
    std::vector<GameObject*> pictures;  // their parents: the stain pictures, or the bubble spots' holders
    std::vector<eng::Handle<eng::ParticleSystem>> bursts;
    std::shared_ptr<eng::Sprite> own, puff, mixture;

    // An unchecked cast, valid only when kind is Water; stain() likewise needs Stain. Code that
    // serves both kinds has to branch on kind first, as Remaining does.
    game::WaterSprayerController* water() const { return static_cast<game::WaterSprayerController*>(instrument); }
    game::StainRemoverController* stain() const { return static_cast<game::StainRemoverController*>(instrument); }
    // The bubble or overlay is the third child because Make creates it after the two markers.
    // Adding a child ahead of it in Make would shift this index and every check that goes through
    // it.
    GameObject* Child2(size_t i) const { return spots[i]->child(2); }
    eng::Image* Overlay(size_t i) const { return Child2(i)->GetComponent<eng::Image>(); }
    eng::Image* Picture(size_t i) const { return pictures[i]->GetComponent<eng::Image>(); }
    // Looks for the spot in the instrument's live list by object identity. The instrument takes
    // finished spots out of that list, so positions in it drift away from the rig's indices and
    // cannot be compared with them.
    bool Remaining(size_t i) const {
        const auto& list = kind == Kind::Water ? water()->Bubbles : stain()->Staines;
        for (auto& s : list)
            if (s.Get() == spots[i]->rectTransform()) return true;
        return false;
    }
};

class Sprayers : public InstrumentTest {
public:
    // Builds a full scene for one instrument. The spots, bursts, sprites and markers must exist
    // before the Draggable call, because its setup callback copies them into the instrument's
    // fields. An empty spotsAt is allowed and gives an instrument with nothing to do.
    Rig Make(Kind kind, const std::vector<Vec3>& spotsAt) {
        Rig rig;
        rig.kind = kind;
        for (size_t i = 0; i < spotsAt.size(); ++i) {
            const Vec3 at = spotsAt[i];
            const std::string name = std::string(NameOf(kind)) + "Spot" + std::to_string(i);
            GameObject* picture = Ui(name + "Picture", nullptr, at, {160, 160}, true);
            // The picture's burst markers stand at x -40 and +40 and at y -30, so their midpoint
            // is 30 below the centre. The spot's own markers are centred 20 above it, which lets a
            // test tell from a burst's place which pair was used.
            Ui(name + "Burst0", picture, at + Vec3{-40, -30, 0}, {4, 4});
            Ui(name + "Burst1", picture, at + Vec3{40, -30, 0}, {4, 4});
            GameObject* spot = Ui(name, picture, at);
            Ui(name + "Marker0", spot, at + Vec3{-50, 20, 0}, {4, 4});
            Ui(name + "Marker1", spot, at + Vec3{50, 20, 0}, {4, 4});
            GameObject* third = Ui(name + (kind == Kind::Water ? "Bubble" : "Overlay"), spot, at, {100, 100}, true);
            // Starts the bubble invisible, so that reaching unit scale later can only come from
            // the spraying. A stain's overlay keeps its full size, since it fades instead of
            // growing.
            if (kind == Kind::Water) third->transform().SetLocalScale(Vec3::Zero());
            rig.spots.push_back(spot);
            rig.pictures.push_back(picture);
        }
        rig.bursts = Bursts(std::string(NameOf(kind)) + "Burst");
        rig.own = MakeSprite();
        rig.puff = MakeSprite();
        rig.mixture = MakeSprite();
        GameObject* handDummy = Ui("HandDummy", nullptr, kHandIn);
        GameObject* dummy = Ui("SprayerDummy", nullptr, kIn);
        rig.hand = Ui("Hand", nullptr, kHandOut, {60, 60}, true);
        // Fills in the fields both controllers inherit. It runs inside each setup callback, when
        // the instrument's object exists and can take the tip as a child; the tip is placed
        // relative to kOut, where the instrument starts.
        auto common = [&](game::HandedInstrument& h) {
            Ui("Tip", &h.gameObject(), kOut + kTipOffset, {10, 10});
            h.gameObject().GetComponent<eng::Image>()->sprite = rig.own;
            h.Hand = rig.hand->rectTransform();
            h.HandDummy = handDummy->rectTransform();
            h.CompletionParticlesUI = rig.bursts;
        };
        if (kind == Kind::Water) {
            rig.instrument = Draggable<game::WaterSprayerController>(
                NameOf(kind), kOut,
                [&](game::WaterSprayerController& w) {
                    common(w);
                    rig.cloud = Ui("Cloud", &w.gameObject(), kOut + kTipOffset, {80, 80}, true);
                    rig.cloud->transform().SetLocalScale(Vec3::Zero());
                    w.SprayerDummy = dummy->rectTransform();
                    w.AnimatedSprites = {rig.puff};
                    for (GameObject* s : rig.spots) w.Bubbles.emplace_back(s->rectTransform());
                },
                {100, 100});
        } else {
            rig.instrument = Draggable<game::StainRemoverController>(
                NameOf(kind), kOut,
                [&](game::StainRemoverController& s) {
                    common(s);
                    s.StainRemoverDummy = dummy->rectTransform();
                    s.MixtureSp = rig.mixture;
                    for (GameObject* spot : rig.spots) s.Staines.emplace_back(spot->rectTransform());
                },
                {100, 100});
        }
        rig.go = &rig.instrument->gameObject();
        Step();  // before the first frame: the places and the default sprite
        return rig;
    }
    GameObject* Indication(Kind kind) const {
        return kind == Kind::Water ? registry->SprayIndication.Get() : registry->StainRemoverIndication.Get();
    }
    // Calls the instrument in and picks it up. The 1.5 s cover the 1 s wait and the slide into
    // view, so the press lands on a parked instrument. A failed ASSERT here returns only from this
    // helper, and the calling test carries on.
    void Grab(const Rig& rig) {
        game::GameManager::NewTool.Raise(NameOf(rig.kind));
        StepSeconds(1.5);
        Press(rig.go);
        ASSERT_EQ(Held(), rig.go);
    }
    // Drags so that the tip, not the centre, ends at the given place: for kSpotA at (200, 100) the
    // pointer goes to (170, 60). Each call also lasts one frame, which the fading tests use to
    // count frames of contact.
    void TipTo(Vec3 at) { DragTo(at - kTipOffset); }
    // Clears up between cases that share one test. The old objects stay in the scene, so they are
    // switched off and their tweens cancelled before the next rig is built under the same names.
    // The trace is emptied because each case counts its sounds from zero.
    void EndCase(Rig& rig) {
        if (input.pressed()) Release();
        eng::Tweens::CancelAll();
        rig.go->SetActive(false);
        rig.hand->SetActive(false);
        for (GameObject* p : rig.pictures) p->SetActive(false);
        Indication(rig.kind)->SetActive(false);
        trace.clear();
        Step();
    }
};

// ---- the shared frame ----

TEST_F(Sprayers, EachComesInOnItsOwnNameIsPickedUpAndSpringsBackWhenReleased) {
    for (Kind kind : kBoth) {
        SCOPED_TRACE(NameOf(kind));
        Rig rig = Make(kind, {kSpotA});
        // Raises the other sprayer's name first, since both kinds listen to the same NewTool event
        // and each must react only to its own.
        game::GameManager::NewTool.Raise(NameOf(kind == Kind::Water ? Kind::Stain : Kind::Water));
        game::GameManager::NewTool.Raise("WebCleaner");
        StepSeconds(2);
        EXPECT_TRUE(Near(rig.go->transform().position(), kOut)) << "other names are ignored";
        EXPECT_EQ(SoundPlays("ToolCompletionSound"), 0);

        game::GameManager::NewTool.Raise(NameOf(kind));
        // The cue is due at once with the event, before any time passes, whereas the slide starts
        // a second later.
        EXPECT_EQ(SoundPlays("ToolCompletionSound"), 1);
        StepSeconds(1.0);
        EXPECT_TRUE(Near(rig.go->transform().position(), kOut)) << "the slide waits 1 s";
        StepSeconds(0.5);
        EXPECT_TRUE(Near(rig.go->transform().position(), kIn));
        EXPECT_TRUE(Near(rig.hand->transform().position(), kHandIn));
        EXPECT_TRUE(Indication(kind)->activeSelf());

        Press(rig.go);
        EXPECT_FALSE(Indication(kind)->activeSelf());
        TipTo(kFar);
        EXPECT_TRUE(Near(rig.go->transform().position(), kFar - kTipOffset)) << "under the finger";
        // Half a second is enough for the hand to leave while the instrument is still held; the
        // same span after the release brings both back.
        StepSeconds(0.5);
        EXPECT_TRUE(Near(rig.hand->transform().position(), kHandOut));
        Release();
        EXPECT_TRUE(Indication(kind)->activeSelf());
        StepSeconds(0.5);
        EXPECT_TRUE(Near(rig.go->transform().position(), kIn));
        EXPECT_TRUE(Near(rig.hand->transform().position(), kHandIn));
        EndCase(rig);
    }
}

TEST_F(Sprayers, TheWaterSprayerReachesWithinThreeTenthsOfASpotTheStainRemoverWithinHalf) {
    struct Case {
        Kind kind;
        // Distance from the spot's centre along x. With markers 100 apart, three tenths is 30 and
        // half is 50. Measured from the markers' midpoint, 20 higher, a gap of 29.99 would come to
        // about 36 and miss, so the centre is what counts.
        float gap;
        bool reaches;
    };
    // The pointer's way through the camera leaves a few hundred-thousandths on the tip's place, so the
    // cases stand a hundredth either side of the boundary.
    const std::vector<Case> cases = {
        {Kind::Water, 30.01f, false}, {Kind::Water, 29.99f, true},
        {Kind::Stain, 50.01f, false}, {Kind::Stain, 49.99f, true},
        {Kind::Stain, 40.0f, true},  // within the stain remover's range, beyond the sprayer's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.kind)) + " at " + std::to_string(c.gap));
        Rig rig = Make(c.kind, {kSpotA, kSpotB});
        Grab(rig);
        TipTo(kSpotA + Vec3{c.gap, 0, 0});
        if (c.kind == Kind::Water) {
            EXPECT_EQ(!rig.Remaining(0), c.reaches);
            EXPECT_EQ(SoundPlays("SpraySound"), c.reaches ? 1 : 0);
        } else {
            // A single frame of contact takes only 0.5 / 60 off the alpha, leaving about 0.992, so
            // any drop below 1 is proof of reach.
            EXPECT_EQ(rig.Overlay(0)->color.a < 1.0f, c.reaches);
        }
        EndCase(rig);
    }
}

// ---- the water sprayer ----

TEST_F(Sprayers, SpotsReachedTogetherAllGetTheirBubblesWithTheSoundRestartedForEachAndOnePuff) {
    const Vec3 close = kSpotA + Vec3{10, 0, 0};
    Rig rig = Make(Kind::Water, {kSpotA, close, kSpotB});
    Grab(rig);
    // The tip lands 5 from each of the first two spots and 395 from the third, so one frame
    // reaches exactly two.
    TipTo(kSpotA + Vec3{5, 0, 0});
    EXPECT_FALSE(rig.Remaining(0));
    EXPECT_FALSE(rig.Remaining(1));
    EXPECT_TRUE(rig.Remaining(2));
    EXPECT_EQ(SoundPlays("SpraySound"), 2) << "started from its beginning for each spot";
    EXPECT_TRUE(rig.water()->IsCoroutineRunning);
    EXPECT_EQ(rig.go->GetComponent<eng::Image>()->sprite, rig.puff);
    EXPECT_TRUE(rig.spots[0]->activeSelf()) << "a sprayed spot stays with its bubble";

    StepSeconds(0.3);
    EXPECT_NEAR(rig.Child2(0)->transform().localScale().x, 1.0f, 0.1f) << "the bubble springs to unit scale";
    EXPECT_NEAR(rig.cloud->transform().localScale().x, 1.0f, 1e-3) << "the cloud grew in 0.3 s";
    EXPECT_EQ(rig.go->GetComponent<eng::Image>()->sprite, rig.own);
    // Reaches the last spot while the first puff is still under way, with the cloud at full size
    // and about to shrink.
    TipTo(kSpotB);
    EXPECT_FALSE(rig.Remaining(2));
    EXPECT_EQ(SoundPlays("SpraySound"), 3);
    // Long enough for the first puff to end, but not for a second one: a puff begun at kSpotB
    // would have only just passed its 0.3 s of growth and would still be running.
    StepSeconds(0.35);
    EXPECT_FALSE(rig.water()->IsCoroutineRunning) << "a spot reached during the puff starts none of its own";
    EXPECT_NEAR(rig.cloud->transform().localScale().x, 0.0f, 1e-3);
    EXPECT_EQ(rig.Child2(1)->transform().localScale(), Vec3::One());
}

TEST_F(Sprayers, TheHintPulsesTheSpotsStillToSprayAndNothingOnceTheTaskIsDone) {
    Rig rig = Make(Kind::Water, {kSpotA, kSpotB});
    Grab(rig);
    TipTo(kSpotA);
    Release();
    game::GameManager::Hint.Raise("Dirt");
    EXPECT_FALSE(game::IsHintPulsing(rig.pictures[1]));
    game::GameManager::Hint.Raise("WaterSprayer");
    EXPECT_FALSE(game::IsHintPulsing(rig.pictures[0])) << "the sprayed spot is not pointed at";
    EXPECT_TRUE(game::IsHintPulsing(rig.pictures[1]));
    // Gives the pulse time to move the scale away from 1, so that finding it at 1 right after the
    // second request shows a real reset.
    StepSeconds(0.15);
    game::GameManager::Hint.Raise("WaterSprayer");
    EXPECT_EQ(rig.pictures[1]->transform().localScale(), Vec3::One()) << "a new request starts the pulse afresh";

    EXPECT_TRUE(game::IsHintGlowShown(rig.pictures[1]));
    // Lets the released sprayer settle at its parking place before it is picked up again.
    StepSeconds(0.5);
    Press(rig.go);
    TipTo(kSpotB);
    ASSERT_TRUE(rig.instrument->OperationDone);
    EXPECT_TRUE(game::IsHintPulsing(rig.pictures[1])) << "the pulse of a sprayed spot goes on";
    EXPECT_FALSE(game::IsHintGlowShown(rig.pictures[1])) << "but it no longer glows as a spot still to do";
    // Ends the leftover pulse by hand; otherwise the last check could not tell it from one started
    // by the new request.
    game::StopHintPulse(rig.pictures[1]);
    game::GameManager::Hint.Raise("WaterSprayer");
    EXPECT_FALSE(game::IsHintPulsing(rig.pictures[1]));
}

// ---- the stain remover ----

TEST_F(Sprayers, AStainAndItsOverlayFadeTogetherTurnToTheMixtureAtSevenTenthsAndGoAtOneTenth) {
    // At 60 frames per second and 0.5 alpha per second from opaque: 0.7 after 36 frames, 0.1 after 108.
    struct Step {
        int frames;  // frames of contact in all
        bool mixture;
        bool gone;
    };
    // The pairs straddle each threshold by one frame. Alpha is 1 - frames / 120: 35 frames leave
    // 0.708 and 36 leave 0.7, while 107 leave 0.108 and 108 leave 0.1.
    const std::vector<Step> steps = {{30, false, false}, {35, false, false}, {36, true, false},
                                     {107, true, false}, {108, true, true}};
    Rig rig = Make(Kind::Stain, {kSpotA, kSpotB});
    Grab(rig);
    int done = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.frames) + " frames");
        // The count carries over between rows, so each row adds only the missing frames: 30 drags,
        // then 5, then 1, then 71, then 1.
        for (; done < s.frames; ++done) TipTo(kSpotA);
        if (s.frames == 30) {
            EXPECT_TRUE(Near(rig.Overlay(0)->color, {1, 1, 1, 0.75f}));
            EXPECT_TRUE(Near(rig.Picture(0)->color, {1, 1, 1, 0.75f})) << "the stain fades with its overlay";
        }
        EXPECT_EQ(rig.Overlay(0)->sprite == rig.mixture, s.mixture);
        EXPECT_EQ(!rig.Remaining(0), s.gone);
        // Hiding the picture takes the spot and its overlay out of view too, as they are its
        // descendants.
        EXPECT_EQ(rig.pictures[0]->activeSelf(), !s.gone);
    }
    EXPECT_EQ(SoundPlays("SmallTaskDoneSound"), 1);
    // The index of the burst that is playing; a negative value would mean none, hence the check
    // before it is used as an index.
    const int burst = PlayingOf(rig.bursts);
    ASSERT_GE(burst, 0);
    EXPECT_EQ(rig.bursts[burst]->transform().position(), (kSpotA + Vec3{0, -30, -9})) << "between the picture's markers";
    EXPECT_FALSE(rig.instrument->OperationDone) << "one stain is left";
    EXPECT_EQ(SoundPlays("SpraySound"), 0) << "the stain remover makes no spraying sound";
}

TEST_F(Sprayers, AStainLeftHalfFadedKeepsBothAlphasAndTheMixture) {
    Rig rig = Make(Kind::Stain, {kSpotA, kSpotB});
    Grab(rig);
    // 48 frames leave 1 - 48 / 120 = 0.6, under the 0.7 where the mixture appears and far above
    // the 0.1 where the stain goes.
    for (int f = 0; f < 48; ++f) TipTo(kSpotA);
    Release();
    // A second without contact would show any further fading or any recovery of the alpha.
    StepSeconds(1);
    EXPECT_TRUE(Near(rig.Overlay(0)->color, {1, 1, 1, 0.6f}));
    EXPECT_TRUE(Near(rig.Picture(0)->color, {1, 1, 1, 0.6f}));
    EXPECT_EQ(rig.Overlay(0)->sprite, rig.mixture);
}

TEST_F(Sprayers, TheStainRemoverAnswersNoHint) {
    Rig rig = Make(Kind::Stain, {kSpotA});
    for (const char* hint : {"WaterSprayer", "StainRemover", "ItemsAndTrashAndCloth"}) game::GameManager::Hint.Raise(hint);
    EXPECT_FALSE(game::IsHintPulsing(rig.pictures[0]));
    EXPECT_FALSE(game::IsHintPulsing(rig.spots[0]));
}

// ---- completion ----

TEST_F(Sprayers, EachReportsItsTaskOnceWithItsCueAndLeavesTheViewNoLongerDraggable) {
    for (Kind kind : kBoth) {
        SCOPED_TRACE(NameOf(kind));
        Rig rig = Make(kind, {kSpotA});
        EventCounter done(EventOf(kind));
        Grab(rig);
        // The sprayer finishes on the first contact and the stain remover after 108 frames. The
        // limit of 120 keeps the loop finite if completion never comes, and the assertion below
        // then reports it.
        for (int f = 0; f < 120 && !rig.instrument->OperationDone; ++f) TipTo(kSpotA);
        ASSERT_TRUE(rig.instrument->OperationDone);
        EXPECT_EQ(done.count, 1);
        EXPECT_EQ(SoundPlays("TaskDoneSound"), 1);
        EXPECT_EQ(Held(), nullptr) << "taken out of the player's hand";
        EXPECT_FALSE(rig.go->GetComponent<eng::Button>()->interactable);
        // For the sprayer, the contact that completes the task is also the one that starts this
        // sound, so it must not be left running afterwards.
        EXPECT_FALSE(game::SoundController::IsPlaying(&game::SoundController::SpraySound));
        TipTo(kFar);
        Release();
        EXPECT_FALSE(Indication(kind)->activeSelf()) << "a lift after completion does nothing";

        // Pressed again on its way back: it is not caught, and nothing is reported again.
        StepSeconds(0.2);
        Press(rig.go);
        EXPECT_EQ(Held(), nullptr);
        for (int f = 0; f < 5; ++f) TipTo(kSpotA);
        Release();
        EXPECT_EQ(done.count, 1);
        EXPECT_EQ(SoundPlays("TaskDoneSound"), 1);

        // The instrument only passes through its parking place on the way out, so the nearest
        // distance is tracked frame by frame. The first sample is taken before stepping, in case
        // it is already there.
        float closestToParking = eng::Distance(rig.go->transform().position(), kIn);
        for (int f = 0; f < 60; ++f) {
            Step();
            closestToParking = std::min(closestToParking, eng::Distance(rig.go->transform().position(), kIn));
        }
        EXPECT_LT(closestToParking, 1e-3f) << "back at its parking place first";
        EXPECT_TRUE(Near(rig.go->transform().position(), kOut)) << "then out of view";
        EXPECT_TRUE(Near(rig.hand->transform().position(), kHandOut));
        EndCase(rig);
    }
}

TEST_F(Sprayers, AnEmptyListCompletesOnTheFirstDraggedFrame) {
    // With no spots the tip's place is irrelevant: the list is judged during a dragged frame, so
    // picking the instrument up reports nothing and the first drag reports once.
    for (Kind kind : kBoth) {
        SCOPED_TRACE(NameOf(kind));
        Rig rig = Make(kind, {});
        EventCounter done(EventOf(kind));
        Grab(rig);
        EXPECT_EQ(done.count, 0) << "not at the pick-up";
        TipTo(kFar);
        EXPECT_EQ(done.count, 1);
        EndCase(rig);
    }
}

// ---- content ----

TEST_F(Sprayers, TheRequirementsNameWhatASprayersContentLacks) {
    struct Case {
        const char* name;
        Kind kind;
        // Damages one part of a complete rig; left null, the content stays whole. A function that
        // goes through water() or stain() must stand in a row of the matching kind.
        std::function<void(Rig&)> spoil;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"complete water sprayer", Kind::Water, {}, ""},
        {"complete stain remover", Kind::Stain, {}, ""},
        {"no parking marker", Kind::Water, [](Rig& r) { r.water()->SprayerDummy = nullptr; }, "SprayerDummy"},
        {"no hand", Kind::Stain, [](Rig& r) { r.instrument->Hand = nullptr; }, "Hand is missing"},
        {"no cloud", Kind::Water, [](Rig& r) { eng::World::Destroy(r.cloud); }, "cloud"},
        {"no puff picture", Kind::Water, [](Rig& r) { r.water()->AnimatedSprites.clear(); }, "AnimatedSprites"},
        {"a spot without its bubble", Kind::Water, [](Rig& r) { eng::World::Destroy(r.Child2(0)); }, "bubble"},
        {"a stain without its overlay", Kind::Stain, [](Rig& r) { eng::World::Destroy(r.Child2(0)); }, "overlay"},
        {"no mixture picture", Kind::Stain, [](Rig& r) { r.stain()->MixtureSp = nullptr; }, "MixtureSp"},
        {"two bursts", Kind::Stain, [](Rig& r) { r.instrument->CompletionParticlesUI.resize(2); }, "CompletionParticlesUI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig = Make(c.kind, {kSpotA});
        if (c.spoil) {
            c.spoil(rig);
            // Lets a frame pass after the damage, so the requirements judge the content as it
            // stands once a destroyed object has gone.
            Step();
        }
        std::vector<std::string> problems = Problems(*rig.instrument);
        ExpectProblem(problems, c.problem);
        EndCase(rig);
    }
}

}  // namespace
}  // namespace instrtest
