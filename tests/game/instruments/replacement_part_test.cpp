// The replacement parts: tiles, mirror pieces, tub and commode parts, one family.
#include "engine/ui/button.h"
#include "game/instruments/brick_controller.h"
#include "game/instruments/comode_part_controller.h"
#include "game/instruments/mirros_controller.h"
#include "game/instruments/tub_part_controller.h"
#include "tests/game/instruments/instrument_test_support.h"

namespace instrtest {
namespace {

// Runs the same tests over four controllers that share the base ReplacementPart, driven by the
// scripted pointer: press a piece, drag it towards the target, let go. The enum picks the concrete
// type in Make and its static completion event in EventOf, while the tests themselves work through
// base pointers. Placement happens during a drag step, so the event count, the finished picture
// and the burst are checked before the release. Cases loop inside one fixture and share its
// target, picture and bursts, so a loop that presses pieces ends with EndCase.
enum class Part { Brick, Mirror, TubPart, ComodePart };

struct Family {
    Part part;
    const char* name;
    // Whether placing the piece is expected to play SmallTaskDoneSound once; where it is false the
    // expected count is 0.
    bool cue;
};
const std::vector<Family> kFamily = {
    {Part::Brick, "BrickController", true},
    {Part::Mirror, "MirrosController", true},
    {Part::TubPart, "TubPartController", false},
    {Part::ComodePart, "ComodePartController", false},
};

// The events are static members of unrelated names, so this maps the enum to a reference a counter
// can subscribe to. The return after the switch only gives a value for a number outside the four
// enumerators.
eng::StaticEvent<>& EventOf(Part p) {
    switch (p) {
        case Part::Brick: return game::BrickController::DelegateObject;
        case Part::Mirror: return game::MirrosController::DelegateObject;
        case Part::TubPart: return game::TubPartController::DelegateObject;
        case Part::ComodePart: return game::ComodePartController::DelegateObject;
    }
    return game::BrickController::DelegateObject;
}

// The target stands at (0, 0) with its markers 600 apart at height 100, so a piece is placed within
// 480 of the target's centre and its burst plays at (0, 100). Pieces rest at (-480, -270); screen
// point (1440, 540) is world point (480, 0) exactly.
class ReplacementParts : public InstrumentTest {
public:
    // The base set-up goes first because Target and Ui parent to the canvas it builds. The
    // picture's alpha of 0.4 tells the content's own colour apart from the white it takes on
    // placement.
    void SetUp() override {
        InstrumentTest::SetUp();
        target = Target("Target", {0, 0, 0}, {-300, 100, 0}, {300, 100, 0}, false);
        finished = Ui("Finished", nullptr, {0, 0, 0}, {200, 200}, true);
        finished->GetComponent<eng::Image>()->color = {1, 1, 1, 0.4f};
        finished->SetActive(false);
        bursts = Bursts();
    }
    // The fields are filled by Draggable while the object is still switched off, so the controller
    // has its target, picture and bursts by the time it is enabled.
    template <class C>
    game::ReplacementPart* MakeAs(Vec3 at, Vec2 size) {
        return Draggable<C>(
            "Piece", at,
            [this](C& c) {
                c.ReferenceItem = finished->rectTransform();
                c.ReferenceItemForDistance = target->rectTransform();
                c.CompletionParticlesUI = bursts;
            },
            size);
    }
    // One frame runs before the piece is handed over, so a press meets a piece that has already
    // been through its first frame.
    game::ReplacementPart* Make(Part p, Vec3 at = kRest, Vec2 size = {80, 80}) {
        game::ReplacementPart* piece = nullptr;
        switch (p) {
            case Part::Brick: piece = MakeAs<game::BrickController>(at, size); break;
            case Part::Mirror: piece = MakeAs<game::MirrosController>(at, size); break;
            case Part::TubPart: piece = MakeAs<game::TubPartController>(at, size); break;
            case Part::ComodePart: piece = MakeAs<game::ComodePartController>(at, size); break;
        }
        Step();
        return piece;
    }
    // Undoes what a played case leaves behind. The release comes first, since letting go out of
    // reach starts a spring home that CancelAll then has to end; the bursts are stopped so that
    // PlayingOf does not find two playing in the next case.
    void EndCase(game::ReplacementPart* piece) {
        if (input.pressed()) Release();
        eng::Tweens::CancelAll();
        piece->gameObject().SetActive(false);
        finished->SetActive(false);
        finished->GetComponent<eng::Image>()->color = {1, 1, 1, 0.4f};
        for (auto& b : bursts) {
            b->Stop();
            b->Clear();
        }
        // The tub part expects no cue right after two families that expect one, so the sound
        // record must start empty for each case.
        trace.clear();
        Step();
    }

    // Screen point (480, 270), a quarter of the screen each way, so it converts exactly. It lies
    // about 551 from the target's centre, outside the reach of 480, so a piece is not placed by
    // merely being picked up.
    static constexpr Vec3 kRest{-480, -270, 0};
    GameObject* target = nullptr;
    GameObject* finished = nullptr;
    std::vector<eng::Handle<eng::ParticleSystem>> bursts;
};

TEST_F(ReplacementParts, APieceExactlyAtEightTenthsOfTheMarkerDistanceStaysAndJustInsideIsPlacedAtOnce) {
    for (const Family& f : kFamily) {
        SCOPED_TRACE(f.name);
        game::ReplacementPart* piece = Make(f.part);
        // Subscribed inside the loop, so the count starts at 0 for each family and the listener is
        // removed when the iteration ends.
        EventCounter placed(EventOf(f.part));
        Press(&piece->gameObject());
        DragToScreen({1440, 540});
        ASSERT_EQ(piece->transform().position(), (Vec3{480, 0, 0}));
        EXPECT_EQ(placed.count, 0) << "at 0.8 x 600 exactly";
        EXPECT_EQ(Held(), &piece->gameObject());

        // One pixel is one world unit, so the piece is now 479 away and the strict comparison with
        // 480 holds.
        DragToScreen({1439, 540});
        EXPECT_EQ(placed.count, 1) << "placed on that drag step, without a release";
        EXPECT_TRUE(piece->OperationDone);
        EXPECT_EQ(Held(), nullptr);
        EXPECT_FALSE(piece->gameObject().activeSelf());
        EXPECT_TRUE(finished->activeSelf());
        EXPECT_EQ(finished->GetComponent<eng::Image>()->color, eng::Color::White());
        EXPECT_EQ(SoundPlays("SmallTaskDoneSound"), f.cue ? 1 : 0);
        // Which of the three bursts plays is left open; PlayingOf only insists that no two play
        // together.
        const int burst = PlayingOf(bursts);
        ASSERT_GE(burst, 0);
        EXPECT_EQ(bursts[burst]->transform().position(), (Vec3{0, 100, -9})) << "at the markers' midpoint, in front";

        // The pointer is still down although nothing is held any more, so this release must not
        // count the piece again or hide the picture.
        Release();
        EXPECT_EQ(placed.count, 1);
        EXPECT_TRUE(finished->activeSelf()) << "for good";
        EndCase(piece);
    }
}

TEST_F(ReplacementParts, OnlyThePiecesOwnPositionCountsNotHowFarItReaches) {
    // At 1400 wide the picture reaches 700 to either side: centred on x = 600 it spans -100 to
    // 1300 and covers the target's centre, yet the distance between the centres stays above 480.
    game::ReplacementPart* piece = Make(Part::Brick, kRest, {1400, 1400});
    EventCounter placed(EventOf(Part::Brick));
    Press(&piece->gameObject());
    DragToScreen({1560, 540});  // its centre 600 from the target, its picture well over it
    EXPECT_EQ(placed.count, 0);
    DragToScreen({960, 810});  // its centre 270 from the target
    EXPECT_EQ(placed.count, 1);
}

TEST_F(ReplacementParts, HeldThePieceShowsItsFinishedPictureInTheContentsColour) {
    for (const Family& f : kFamily) {
        SCOPED_TRACE(f.name);
        game::ReplacementPart* piece = Make(f.part);
        // The piece is still held at the end of the checks, so EndCase does the release here.
        Press(&piece->gameObject());
        EXPECT_TRUE(finished->activeSelf());
        EXPECT_EQ(finished->GetComponent<eng::Image>()->color, (eng::Color{1, 1, 1, 0.4f}));
        EndCase(piece);
    }
}

TEST_F(ReplacementParts, DroppedOutOfReachAPieceSpringsBackHidesThePictureAndCanBeTakenAgain) {
    for (const Family& f : kFamily) {
        SCOPED_TRACE(f.name);
        game::ReplacementPart* piece = Make(f.part);
        EventCounter placed(EventOf(f.part));
        Press(&piece->gameObject());
        // The screen's corner is world point (960, 540), about 1100 from the target.
        DragToScreen({1920, 1080});
        Release();
        EXPECT_FALSE(finished->activeSelf());
        // The piece returns from the right, so an x below the rest place's -480 can only come from
        // the overshoot. The 30 frames make up the 0.5 s of the spring.
        float furthest = 0;
        for (int frame = 0; frame < 30; ++frame) {
            Step();
            furthest = std::min(furthest, piece->transform().position().x);
        }
        EXPECT_LT(furthest, kRest.x) << "the spring overshoots";
        EXPECT_TRUE(Near(piece->transform().position(), kRest)) << "back over 0.5 s";
        EXPECT_FALSE(piece->OperationDone);
        Press(&piece->gameObject());
        DragToScreen({960, 540});
        EXPECT_EQ(placed.count, 1) << "nothing was lost";
        EndCase(piece);
    }
}

TEST_F(ReplacementParts, TwoPiecesOfAKindEachRaiseTheSharedEventOnce) {
    for (const Family& f : kFamily) {
        SCOPED_TRACE(f.name);
        game::ReplacementPart* first = Make(f.part);
        game::ReplacementPart* second = Make(f.part, {480, -270, 0});
        // Held by pointer because an EventCounter cannot be copied and is registered under its own
        // address. Counting all four events also shows that a piece does not raise another
        // family's.
        std::vector<std::unique_ptr<EventCounter>> counters;
        for (const Family& any : kFamily) counters.push_back(std::make_unique<EventCounter>(EventOf(any.part)));
        for (game::ReplacementPart* piece : {first, second}) {
            Press(&piece->gameObject());
            DragToScreen({960, 540});
            Release();
        }
        for (size_t i = 0; i < kFamily.size(); ++i)
            EXPECT_EQ(counters[i]->count, kFamily[i].part == f.part ? 2 : 0) << kFamily[i].name << "'s event";
        EndCase(first);
        EndCase(second);
    }
}

TEST_F(ReplacementParts, TheRequirementsNameWhatAPiecesContentLacks) {
    struct Case {
        const char* name;
        std::function<void(game::ReplacementPart&)> spoil;
        std::string problem;
    };
    GameObject* bare = Ui("Bare", nullptr, {0, 0, 0});
    const std::vector<Case> cases = {
        {"a complete piece", {}, ""},
        {"no finished picture", [](game::ReplacementPart& p) { p.ReferenceItem = nullptr; },
         "ReferenceItem is missing"},
        {"no target", [](game::ReplacementPart& p) { p.ReferenceItemForDistance = nullptr; },
         "ReferenceItemForDistance is missing"},
        {"a target without markers",
         [&](game::ReplacementPart& p) { p.ReferenceItemForDistance = bare->rectTransform(); }, "two markers"},
        {"no bursts", [](game::ReplacementPart& p) { p.CompletionParticlesUI.clear(); }, "CompletionParticlesUI"},
    };
    for (const Case& c : cases) {
        for (const Family& f : kFamily) {
            SCOPED_TRACE(std::string(c.name) + ", " + f.name);
            game::ReplacementPart* piece = Make(f.part);
            // The complete piece has an empty function here, and calling an empty std::function
            // would throw.
            if (c.spoil) c.spoil(*piece);
            // Problems climbs from the concrete type through its bases, so requirements registered
            // at either level are found.
            std::vector<std::string> problems = Problems(*piece);
            ExpectProblem(problems, c.problem);
            piece->gameObject().SetActive(false);
        }
    }
}

}  // namespace
}  // namespace instrtest
