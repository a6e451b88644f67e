// The sorting tasks that open every stage: items put back in place, waste thrown into the bin,
// their floating variants in the flooded washroom, and the bobbing of the floating pieces.
#include "engine/core/random.h"
#include "engine/ui/button.h"
#include "game/stage/floating_animation_controller.h"
#include "game/stage/floating_item_controller.h"
#include "game/stage/floating_waste_controller.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_pulse.h"
#include "game/stage/item_controller.h"
#include "game/stage/waste_controller.h"
#include "tests/game/instruments/instrument_test_support.h"

namespace instrtest {
namespace {

// Plays the sorting tasks through the scripted pointer and checks positions, tweens, sounds and
// completion events at set times. The Sorting fixture supplies one place for items and one bin for
// waste, and its Item and Waste templates build either the lying or the floating controller on
// them. An item is done when it snaps to its place, while a thrown piece goes on moving and
// shrinking after its event and a delayed routine later decides whether the bin returns. Tests
// that loop over cases therefore cancel tweens, switch pieces off or put the bin back before the
// next one. The Floating fixture tries the bobbing alone, without any dragging.
const std::string kSortingHint = "ItemsAndTrashAndCloth";

// An item at (-400, -200) whose place is at (400, 200), 100 wide between its markers, so it snaps
// within 80 of the place. The waste pieces lie at (-400, -200) and (-200, -200); their bin rests at
// (700, -400) with its opening 80 high; the floating waste's bin marker is at (600, -300).
class Sorting : public InstrumentTest {
public:
    // The place starts switched off because it is the ghost that a pick-up or a hint brings up;
    // its alpha of 0.5 tells the content's colour from the white of a placed item. The bin's
    // markers are 80 apart, which gives a reach of 0.8 x 80 = 64.
    void SetUp() override {
        InstrumentTest::SetUp();
        place = Target("Place", {400, 200, 0}, {350, 200, 0}, {450, 200, 0});
        place->GetComponent<eng::Image>()->color = {1, 1, 1, 0.5f};
        place->SetActive(false);
        bin = Target("Bin", {700, -400, 0}, {700, -440, 0}, {700, -360, 0});
        binDummy = Ui("BinDummy", nullptr, {600, -300, 0});
        bursts = Bursts();
    }

    // The floating controller gets its FloatingAnimationController inside the fill function,
    // before the object is enabled; the requirements report a floating item without one. The
    // default position is about 894 from the place, far outside the snapping distance of 80.
    template <class T>
    T* Item(const std::string& name = "Item", Vec3 at = kItemAt) {
        return Draggable<T>(name, at, [this](T& c) {
            c.ReferenceItem = place->rectTransform();
            c.CompletionParticlesUI = bursts;
            if constexpr (std::is_same_v<T, game::FloatingItemController>)
                c.gameObject().template AddComponent<game::FloatingAnimationController>();
        });
    }
    // The object has to be named "Trash", as the requirements demand. Both kinds receive the bin
    // marker, but only the floating kind is expected to send the bin there; the lying kind sends
    // it to kBinOut.
    template <class T>
    T* Waste(Vec3 at = kItemAt) {
        return Draggable<T>("Trash", at, [this](T& c) {
            c.DustBin = bin->rectTransform();
            c.DustBinTargetDummy = binDummy->rectTransform();
            if constexpr (std::is_same_v<T, game::FloatingWasteController>)
                c.gameObject().template AddComponent<game::FloatingAnimationController>();
        });
    }
    Vec3 BinAt() const { return bin->transform().position(); }
    // Where the bin goes while a piece lying about is held: screen point (38, 54).
    static constexpr Vec3 kBinOut{38 - 960, 54 - 540, 0};
    // Must equal the position SetUp gives the bin, since the tests compare the returned bin with
    // it.
    static constexpr Vec3 kBinHome{700, -400, 0};
    static constexpr Vec3 kItemAt{-400, -200, 0};

    GameObject* place = nullptr;
    GameObject* bin = nullptr;
    GameObject* binDummy = nullptr;
    std::vector<eng::Handle<eng::ParticleSystem>> bursts;
};

// ---- items ----

TEST_F(Sorting, AnItemSnapsIntoPlaceWhileDraggedAndTheFollowingReleaseSendsNothing) {
    // A place 600 wide at (0, 270): the item snaps within 480 of it. Screen point (1440, 810) is
    // world point (480, 270) exactly.
    GameObject* wide = Target("WidePlace", {0, 270, 0}, {-300, 270, 0}, {300, 270, 0});
    wide->GetComponent<eng::Image>()->color = {1, 1, 1, 0.5f};
    wide->SetActive(false);
    auto* item = Item<game::ItemController>();
    // Replaces the fixture's narrow place before the first frame, so that the wide one sets the
    // snapping distance.
    item->ReferenceItem = wide->rectTransform();
    Step();
    EventCounter placed(game::ItemController::DelegateObject);
    Press(&item->gameObject());
    EXPECT_TRUE(wide->activeSelf()) << "the ghost shows where the item belongs";
    EXPECT_TRUE(Near(wide->GetComponent<eng::Image>()->color, {1, 1, 1, 0.5f})) << "in the content's colour";

    DragToScreen({1440, 810});  // exactly 0.8 times the marker distance away: not yet
    ASSERT_EQ(item->transform().position(), (Vec3{480, 270, 0}));
    EXPECT_EQ(placed.count, 0);
    EXPECT_TRUE(item->gameObject().activeSelf());

    // Now 479 away, one unit inside the limit of 480.
    DragToScreen({1439, 810});
    EXPECT_EQ(placed.count, 1);
    EXPECT_TRUE(item->OperationDone);
    EXPECT_FALSE(item->gameObject().activeSelf()) << "the dragged item is switched off";
    EXPECT_TRUE(wide->activeSelf());
    EXPECT_EQ(wide->GetComponent<eng::Image>()->color, eng::Color::White());
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(SoundPlays("SmallTaskDoneSound"), 1);
    const int burst = PlayingOf(bursts);
    ASSERT_GE(burst, 0);
    EXPECT_EQ(bursts[burst]->transform().position(), (Vec3{0, 270, -9}));

    // The spring home takes 0.5 s, so waiting 0.6 s after the release would reveal one that had
    // been started by mistake.
    const Vec3 placedAt = item->transform().position();
    Release();
    StepSeconds(0.6);
    EXPECT_EQ(placed.count, 1);
    EXPECT_TRUE(wide->activeSelf());
    EXPECT_EQ(item->transform().position(), placedAt) << "no spring home after the release";
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(Sorting, AnItemReleasedShortOfItsPlaceSpringsHomeWithAnOvershootAndHidesTheGhost) {
    auto* item = Item<game::ItemController>();
    Step();
    Press(&item->gameObject());
    // About 447 from the place, well outside the reach of 80.
    DragTo({0, 0, 0});
    Release();
    EXPECT_FALSE(place->activeSelf());
    // The item comes back from x = 0 towards -400, so only an overshoot takes it below; the extra
    // unit in the check keeps rounding from passing as one.
    float furthest = 0;
    for (int f = 0; f < 30; ++f) {
        Step();
        furthest = std::min(furthest, item->transform().position().x);
    }
    EXPECT_LT(furthest, kItemAt.x - 1) << "the spring overshoots the rest place";
    EXPECT_TRUE(Near(item->transform().position(), kItemAt)) << "home after 0.5 s";
    EXPECT_FALSE(item->OperationDone);
}

TEST_F(Sorting, APieceCaughtAgainWhileSpringingHomeFollowsTheFinger) {
    auto* item = Item<game::ItemController>();
    Step();
    Press(&item->gameObject());
    DragTo({0, 0, 0});
    Release();
    // Six frames are 0.1 s of the 0.5 s spring, so the piece is caught in flight.
    Step(6);
    const Vec3 caughtAt = item->transform().position();
    Press(&item->gameObject());
    // The first move holds the piece where it was caught and the tenth ends 90 to the right. The
    // wait that follows is as long as the whole spring, so a tween left alive would have dragged
    // the piece home.
    for (int f = 0; f < 10; ++f) DragTo(caughtAt + Vec3{10.0f * f, 0, 0});
    EXPECT_TRUE(Near(item->transform().position(), caughtAt + Vec3{90, 0, 0}));
    StepSeconds(0.5);
    EXPECT_TRUE(Near(item->transform().position(), caughtAt + Vec3{90, 0, 0})) << "the old tween no longer pulls it";
}

// ---- hints ----

TEST_F(Sorting, TheHintPulsesAPieceNamedHintTweenStopsOnPickUpAndComesBackOnRelease) {
    struct Case {
        const char* name;
        std::function<game::InstrumentBaseController*()> make;
    };
    const std::vector<Case> cases = {
        {"item", [this] { return Item<game::ItemController>(); }},
        {"waste", [this] { return Waste<game::WasteController>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::InstrumentBaseController* piece = c.make();
        GameObject* go = &piece->gameObject();
        Step();
        game::GameManager::Hint.Raise(kSortingHint);
        EXPECT_TRUE(eng::Tweens::IsTweening(go, "HintTween"));
        EXPECT_FALSE(game::IsHintGlowShown(go)) << "a piece swells; only where it goes glows";
        StepSeconds(0.15);
        // Half of the 0.3 s swell has gone by, so the scale is halfway between 1 and the peak.
        EXPECT_NEAR(go->transform().localScale().x, (1 + game::kHintPulseScale) / 2, 1e-4);
        game::GameManager::Hint.Raise(kSortingHint);  // a further request leaves the pulse as it is
        // Had the second request restarted the pulse, the scale would be only halfway up now
        // instead of at its peak.
        StepSeconds(0.15);
        EXPECT_NEAR(go->transform().localScale().x, game::kHintPulseScale, 1e-4);
        EXPECT_NEAR(go->transform().localScale().y, game::kHintPulseScale, 1e-4);
        StepSeconds(0.3);
        EXPECT_NEAR(go->transform().localScale().x, 1.0f, 1e-4) << "ping-pong, back at unit scale";
        // Runs a third of the way into the next swell, so that the unit scale checked after the
        // press is a reset and not the natural low point of the pulse.
        StepSeconds(0.1);

        Press(go);
        EXPECT_FALSE(eng::Tweens::IsTweening(go, "HintTween"));
        EXPECT_EQ(go->transform().localScale(), Vec3::One());
        // A spot out of reach of both the item's place and the bin, so that the release leaves
        // either kind of piece undone.
        DragTo({-100, 300, 0});
        Release();
        EXPECT_TRUE(eng::Tweens::IsTweening(go, "HintTween")) << "it pulses again whenever it lies released";
        StepSeconds(0.6);
        // The pulse is endless and the next case uses the same rest place, so the piece has to be
        // stopped and taken out of the way.
        eng::Tweens::Cancel(go);
        go->SetActive(false);
    }
}

TEST_F(Sorting, TheHintAlsoShowsWhereThePiecesGoForAFewSeconds) {
    // An item: its ghost comes up at its place, glowing, and goes again; held by then, it stays.
    auto* item = Item<game::ItemController>();
    Step();
    game::GameManager::Hint.Raise(kSortingHint);
    EXPECT_TRUE(place->activeSelf());
    EXPECT_TRUE(game::IsHintGlowShown(place));
    // The extra 0.1 s carries the check past the moment the hint puts the ghost away.
    StepSeconds(game::kHintPlaceSeconds + 0.1f);
    EXPECT_FALSE(place->activeSelf());
    EXPECT_FALSE(game::IsHintGlowShown(place));
    // The press follows the hint, so the hint's time runs out while the item is held; the hint
    // must then leave the ghost to the hold.
    game::GameManager::Hint.Raise(kSortingHint);
    Press(&item->gameObject());
    StepSeconds(game::kHintPlaceSeconds + 0.1f);
    EXPECT_TRUE(place->activeSelf()) << "the ghost of a held item shows";
    DragTo({400, 200, 0});
    ASSERT_TRUE(item->OperationDone);
    EXPECT_FALSE(game::IsHintGlowShown(place)) << "the item at its place no longer glows";
    // Snapping ends the hold but not the pointer's press, which has to be lifted before the waste
    // can be pressed.
    Release();

    // A piece of waste: the bin comes to where it stands while a piece is held, glowing, and goes
    // back to its rest place, unless a piece of waste is held by then.
    auto* waste = Waste<game::WasteController>();
    Step();
    game::GameManager::Hint.Raise(kSortingHint);
    // The bin needs 0.3 s for its way, so it stands still by now. The same 0.4 s offset carries
    // over to the next wait and leaves room for the way back.
    StepSeconds(0.4f);
    EXPECT_TRUE(Near(BinAt(), kBinOut));
    EXPECT_TRUE(game::IsHintGlowShown(bin));
    StepSeconds(game::kHintPlaceSeconds);
    EXPECT_TRUE(Near(BinAt(), kBinHome));
    EXPECT_FALSE(game::IsHintGlowShown(bin));
    game::GameManager::Hint.Raise(kSortingHint);
    Press(&waste->gameObject());
    // As long as the two waits above together, after which the bin was home again; only the held
    // piece makes the difference.
    StepSeconds(game::kHintPlaceSeconds + 0.4f);
    EXPECT_TRUE(Near(BinAt(), kBinOut)) << "the bin waits for the held piece";
    Release();
}

TEST_F(Sorting, OnlyTheSortingHintReachesAPieceAndNeverAFloatingOne) {
    struct Case {
        const char* piece;
        std::string hint;
        bool pulses;
    };
    const std::vector<Case> cases = {
        {"item", kSortingHint, true},
        {"item", "Dirt", false},
        {"item", "", false},
        {"waste", kSortingHint, true},
        {"waste", "CobWebs", false},
        {"floating item", kSortingHint, false},
        {"floating waste", kSortingHint, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.piece) + " hearing \"" + c.hint + "\"");
        game::InstrumentBaseController* piece = nullptr;
        // Made a std::string so that the comparisons below look at the text and not at pointers. A
        // table entry with an unknown kind would leave the piece null and crash at the check.
        const std::string kind = c.piece;
        if (kind == "item") piece = Item<game::ItemController>();
        if (kind == "waste") piece = Waste<game::WasteController>();
        if (kind == "floating item") piece = Item<game::FloatingItemController>();
        if (kind == "floating waste") piece = Waste<game::FloatingWasteController>();
        Step();
        game::GameManager::Hint.Raise(c.hint);
        EXPECT_EQ(eng::Tweens::IsTweening(&piece->gameObject(), "HintTween"), c.pulses);
        // A pulsing piece left active would stay among the listeners of the next row's hint.
        eng::Tweens::Cancel(&piece->gameObject());
        piece->gameObject().SetActive(false);
    }
}

TEST_F(Sorting, APiecePutAwayAnswersNoLaterHint) {
    auto* item = Item<game::ItemController>();
    // Placed 200 from the item; both are 80 wide, so a press on one cannot land on the other.
    auto* waste = Waste<game::WasteController>({-200, -200, 0});
    Step();
    Press(&item->gameObject());
    DragTo({400, 200, 0});
    Release();
    Press(&waste->gameObject());
    // Gives the bin time to arrive, since the reach is measured to where the bin is.
    StepSeconds(0.3);
    DragTo(kBinOut);
    Release();
    ASSERT_TRUE(item->OperationDone);
    ASSERT_TRUE(waste->OperationDone);
    game::GameManager::Hint.Raise(kSortingHint);
    EXPECT_FALSE(item->HintIsClicked);
    EXPECT_FALSE(waste->HintIsClicked);
    // Only the waste is checked for a tween because it stays switched on after its throw, while
    // the placed item is switched off.
    EXPECT_FALSE(eng::Tweens::IsTweening(&waste->gameObject(), "HintTween"));
}

// ---- waste ----

TEST_F(Sorting, TheBinsPlaceWhileAPieceIsHeldFollowsTheScreenSizeInWholePixels) {
    struct Case {
        int width, height;
        float x, y;  // the screen point
    };
    // The rows agree with a fiftieth of the width and a twentieth of the height, fractions
    // dropped: 999 / 50 = 19.98 gives 19 and 619 / 20 = 30.95 gives 30, where rounding would give
    // 20 and 31.
    const std::vector<Case> cases = {
        {1920, 1080, 38, 54},
        {1280, 720, 25, 36},
        {2340, 1080, 46, 54},
        {999, 619, 19, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Set before the piece is made, because the bin's place is read after that piece's first
        // frame; hence a new piece for each row.
        eng::Input::SetScreenSize(c.width, c.height);
        auto* waste = Waste<game::WasteController>();
        Step();
        // The camera does the conversion because a pixel is one world unit only at a height of
        // 1080; at 720 it is 1.5 units. The z is then flattened to the canvas plane, 10 in front
        // of the camera at -10.
        Vec3 expected = camera->ScreenToWorldPoint({c.x, c.y, 0});
        expected.z = 0;
        EXPECT_TRUE(Near(waste->DustBinPosition, expected));
        EXPECT_EQ(waste->DustBinDefaultPosition, kBinHome);
        waste->gameObject().SetActive(false);
    }
}

TEST_F(Sorting, OnA1920By1080ScreenTheBinComesToScreenPoint38And54) {
    auto* waste = Waste<game::WasteController>();
    Step();
    // The position is worked out before any press; the press only sets the bin moving towards it.
    EXPECT_EQ(waste->DustBinPosition, kBinOut);
    Press(&waste->gameObject());
    StepSeconds(0.3);
    EXPECT_TRUE(Near(BinAt(), kBinOut));
    const Vec2 screen = Screen(BinAt());
    EXPECT_NEAR(screen.x, 38, 1e-3);
    EXPECT_NEAR(screen.y, 54, 1e-3);
}

TEST_F(Sorting, AThrownPieceRisesAboveTheOpeningThenDropsInAndShrinksAway) {
    auto* waste = Waste<game::WasteController>();
    Step();
    EventCounter thrown(game::WasteController::DelegateObject);
    Press(&waste->gameObject());
    StepSeconds(0.3);
    DragTo(kBinOut + Vec3{0, 63, 0});  // within 0.8 of the opening's 80
    EXPECT_EQ(thrown.count, 1);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(SoundPlays("DustBinSound"), 1);
    // The button is switched off so that the piece cannot be taken again, while the object stays
    // active to play its fall.
    EXPECT_FALSE(waste->gameObject().GetComponent<eng::Button>()->interactable);
    EXPECT_TRUE(waste->gameObject().activeSelf());

    // The rise takes 0.3 s. The upper marker is 40 above the bin's centre and half the opening
    // adds 40 more, hence the 80 expected below.
    StepSeconds(0.3);
    EXPECT_TRUE(Near(waste->transform().position(), kBinOut + Vec3{0, 80, 0}))
        << "above the upper marker by half the opening";
    EXPECT_NEAR(waste->transform().localScale().x, 1.0f, 1e-4) << "the shrink begins with the drop";
    StepSeconds(0.15);
    EXPECT_EQ(waste->transform().localScale(), Vec3::Zero()) << "shrunk away 0.15 s after the drop began";
    // The drop goes on for 0.45 s after the piece has shrunk to nothing, so its end shows only in
    // the position.
    StepSeconds(0.45);
    EXPECT_TRUE(Near(waste->transform().position(), kBinOut)) << "in the middle of the opening";
    Release();
    EXPECT_EQ(thrown.count, 1);
}

TEST_F(Sorting, ThePieceOutOfReachOfTheBinIsNotThrown) {
    auto* waste = Waste<game::WasteController>();
    Step();
    EventCounter thrown(game::WasteController::DelegateObject);
    Press(&waste->gameObject());
    StepSeconds(0.3);
    // One unit more than the throw at 63 in the test above; the limit itself does not count as
    // within reach.
    DragTo(kBinOut + Vec3{0, 64, 0});  // exactly 0.8 of the opening's 80
    EXPECT_EQ(thrown.count, 0);
    EXPECT_EQ(Held(), &waste->gameObject());
}

TEST_F(Sorting, NineTenthsOfASecondAfterAThrowTheBinGoesBackUnlessAnotherTrashIsHeld) {
    struct Case {
        const char* name;
        std::string held;  // "" nothing, "Trash" a second piece, "Item" an item
        bool binBack;
    };
    const std::vector<Case> cases = {
        {"nothing held", "", true},
        {"a second piece of waste held", "Trash", false},
        {"an item held", "Item", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* first = Waste<game::WasteController>();
        auto* second = Waste<game::WasteController>({-200, -200, 0});
        auto* item = Item<game::ItemController>("Item", {-300, 100, 0});
        Step();
        Press(&first->gameObject());
        StepSeconds(0.3);
        DragTo(kBinOut);
        ASSERT_TRUE(first->OperationDone);
        Release();
        // Puts the second press well before the 0.9 s are up, so the piece is in the hand when the
        // bin's routine looks.
        StepSeconds(0.4);
        if (c.held == "Trash") Press(&second->gameObject());
        if (c.held == "Item") Press(&item->gameObject());
        StepSeconds(0.45);  // the routine has looked by now
        StepSeconds(0.35);
        // Both places are checked, so a bin stopped halfway fails in either kind of case.
        EXPECT_EQ(Near(BinAt(), kBinHome), c.binBack);
        EXPECT_EQ(Near(BinAt(), kBinOut), !c.binBack);
        if (!c.held.empty()) Release();
        // Lets a released piece spring home and the bin finish its way before the pieces are
        // switched off.
        StepSeconds(0.6);
        // The three pointers have two different types, so the list names their common base.
        for (auto* piece : std::initializer_list<game::InstrumentBaseController*>{first, second, item})
            piece->gameObject().SetActive(false);
        // In the case where a second trash is held the bin is out when the checks end; setting it
        // home gives the next case the same start.
        bin->transform().SetPosition(kBinHome);
        Step();
    }
}

TEST_F(Sorting, TwoPiecesThrownWithinNineTenthsOfASecondEachSendTheBinBackOnlyWhenNoTrashIsHeld) {
    auto* first = Waste<game::WasteController>();
    auto* second = Waste<game::WasteController>({-200, -200, 0});
    Step();
    Press(&first->gameObject());
    StepSeconds(0.3);
    DragTo(kBinOut);
    Release();
    StepSeconds(0.2);
    // The second piece is taken 0.2 s after the first throw, before the bin has begun its return,
    // and stays in the hand until its own throw.
    Press(&second->gameObject());
    StepSeconds(0.3);
    DragTo(kBinOut);  // thrown 0.55 s after the first
    ASSERT_TRUE(second->OperationDone);
    Release();
    StepSeconds(0.3);
    EXPECT_TRUE(Near(BinAt(), kBinOut)) << "the first piece's routine saw the second one held";
    // The second routine looks 0.9 s after its throw, 1.45 s after the first one, and the bin then
    // travels for 0.3 s. It is home at 1.75 s, just before this wait ends.
    StepSeconds(0.9);
    EXPECT_TRUE(Near(BinAt(), kBinHome)) << "the second piece's routine sends the bin back";
}

TEST_F(Sorting, APieceInTheBinCountsOnceEvenWhenPressedAgain) {
    auto* waste = Waste<game::WasteController>();
    Step();
    EventCounter thrown(game::WasteController::DelegateObject);
    Press(&waste->gameObject());
    StepSeconds(0.3);
    DragTo(kBinOut);
    Release();
    // Two frames into the rise the piece is still full size and active, so the press does land on
    // its picture.
    Step(2);
    Press(&waste->gameObject());
    EXPECT_EQ(Held(), nullptr) << "no longer draggable";
    for (int f = 0; f < 5; ++f) DragTo(kBinOut);
    Release();
    // Calls the drag handler by name, past the pointer and the button, so the piece itself must
    // refuse to be counted twice.
    waste->gameObject().SendMessage("InstrumentIsBeingDragged");
    EXPECT_EQ(thrown.count, 1);
}

TEST_F(Sorting, WasteReleasedShortOfTheBinSpringsHomeAndSendsTheBinBack) {
    auto* waste = Waste<game::WasteController>();
    Step();
    Press(&waste->gameObject());
    StepSeconds(0.3);
    DragTo({0, 0, 0});
    Release();
    // The bin's way takes 0.3 s and the piece's spring 0.5 s, which is why the piece is checked
    // 0.2 s later.
    StepSeconds(0.3);
    EXPECT_TRUE(Near(BinAt(), kBinHome));
    StepSeconds(0.2);
    EXPECT_TRUE(Near(waste->transform().position(), kItemAt));
    EXPECT_FALSE(waste->OperationDone);
}

// ---- floating pieces ----

TEST_F(Sorting, AFloatingItemStopsBobbingWhenPickedUpAndBobsAgainFromHomeAfterItsRelease) {
    auto* item = Item<game::FloatingItemController>("FloatingItem");
    GameObject* go = &item->gameObject();
    Step();
    EXPECT_EQ(item->DefaultPosition, kItemAt);
    // The first bob begins at a varying moment within 3 s, so after 3.1 s it is sure to be under
    // way.
    StepSeconds(3.1);
    EXPECT_TRUE(eng::Tweens::IsTweening(go)) << "bobbing";
    Press(go);
    EXPECT_FALSE(eng::Tweens::IsTweening(go));
    EXPECT_TRUE(place->activeSelf());
    DragTo({0, 0, 0});
    Release();
    EXPECT_FALSE(place->activeSelf());
    // The piece was picked up somewhere within its bob, yet it must return to DefaultPosition and
    // not to the height where it was caught.
    StepSeconds(0.5);
    EXPECT_TRUE(Near(go->transform().position(), kItemAt)) << "home where it floated at the start";
    EXPECT_TRUE(eng::Tweens::IsTweening(go)) << "ReachedOnDefault started the bobbing";
    // One full rise of 1.3 s. The height fits only if the bob began on arrival and from the rest
    // place, without a new waiting time.
    StepSeconds(1.3);
    EXPECT_TRUE(Near(go->transform().position(), kItemAt + Vec3{0, 0.3f, 0}));
}

TEST_F(Sorting, AFloatingItemPutBackCountsOnItsOwnEvent) {
    auto* item = Item<game::FloatingItemController>("FloatingItem");
    Step();
    EventCounter floating(game::FloatingItemController::DelegateObject);
    // Listens to the lying item's event as well, to show that the two kinds are counted apart.
    EventCounter lying(game::ItemController::DelegateObject);
    Press(&item->gameObject());
    // About 22 from the place, within the reach of 80, so the item snaps without being dropped
    // exactly on it.
    DragTo({420, 210, 0});
    EXPECT_EQ(floating.count, 1);
    EXPECT_EQ(lying.count, 0);
    EXPECT_FALSE(item->gameObject().activeSelf());
    EXPECT_EQ(SoundPlays("SmallTaskDoneSound"), 1);
    EXPECT_GE(PlayingOf(bursts), 0);
}

TEST_F(Sorting, FloatingWasteSendsTheBinToItsMarkerFallsInSilentlyAndShrinksOverThreeTenths) {
    auto* waste = Waste<game::FloatingWasteController>();
    GameObject* go = &waste->gameObject();
    Step();
    EventCounter thrown(game::FloatingWasteController::DelegateObject);
    EXPECT_EQ(waste->DustBinPosition, (Vec3{600, -300, 0}));
    StepSeconds(3.1);
    Press(go);
    EXPECT_FALSE(eng::Tweens::IsTweening(go)) << "the bobbing stopped";
    StepSeconds(0.3);
    EXPECT_TRUE(Near(BinAt(), {600, -300, 0}));
    DragTo({600, -300, 0});
    EXPECT_EQ(thrown.count, 1);
    EXPECT_EQ(SoundPlays("DustBinSound"), 0);
    // The rise takes 0.3 s and the shrink has run half of its 0.3 s, so something of the piece is
    // left; a lying piece is already gone at this point.
    StepSeconds(0.45);
    EXPECT_GT(go->transform().localScale().x, 0.0f);
    StepSeconds(0.15);
    EXPECT_EQ(go->transform().localScale(), Vec3::Zero());
    Release();
    // About 0.87 s after the throw, so the routine has not yet looked and the bin still waits.
    StepSeconds(0.25);
    EXPECT_TRUE(Near(BinAt(), {600, -300, 0})) << "0.9 s have not yet gone by";
    // Reaches about 1.2 s: the routine's 0.9 s plus the bin's 0.3 s on the way home.
    StepSeconds(0.35);
    EXPECT_TRUE(Near(BinAt(), kBinHome)) << "WaitingForNewSelectedReference sent it back";
}

TEST_F(Sorting, FloatingWasteReleasedShortSpringsHomeBobsAgainAndSendsTheBinBack) {
    auto* waste = Waste<game::FloatingWasteController>();
    GameObject* go = &waste->gameObject();
    Step();
    Press(go);
    DragTo({0, 0, 0});
    Release();
    // Covers the piece's spring home and the bin's shorter return; the bobbing must be running
    // again right on arrival.
    StepSeconds(0.5);
    EXPECT_TRUE(Near(go->transform().position(), kItemAt));
    EXPECT_TRUE(Near(BinAt(), kBinHome));
    EXPECT_TRUE(eng::Tweens::IsTweening(go)) << "bobbing again";
}

TEST_F(Sorting, APieceCaughtBeforeItsFirstBobDoesNotStartBobbingInTheHand) {
    auto* item = Item<game::FloatingItemController>("FloatingItem");
    GameObject* go = &item->gameObject();
    Step();
    Press(go);
    // 200 frames are about 3.3 s, longer than the 3 s within which the first bob would start.
    // Sending the same point each frame keeps the piece held still.
    for (int f = 0; f < 200; ++f) DragTo({-100, 300, 0});
    EXPECT_FALSE(eng::Tweens::IsTweening(go));
    EXPECT_TRUE(Near(go->transform().position(), {-100, 300, 0}));
}

// ---- the floating motion ----

class Floating : public InstrumentTest {
public:
    // Adds the motion to a plain UI element that is already active, so its delayed start is
    // pending after the first frame.
    game::FloatingAnimationController* Piece(Vec3 at) {
        GameObject* go = Ui("Floater", nullptr, at);
        return go->AddComponent<game::FloatingAnimationController>();
    }
};

TEST_F(Floating, PiecesStartBobbingAtDifferentMomentsWithinTheirFirstThreeSeconds) {
    std::vector<game::FloatingAnimationController*> pieces;
    for (int i = 0; i < 6; ++i) pieces.push_back(Piece({-500.0f + 200 * i, 0, 0}));
    // -1 marks a piece not yet seen bobbing; the loop writes the time of the first frame on which
    // it has a tween and leaves it alone afterwards.
    std::vector<double> started(pieces.size(), -1);
    for (int f = 0; f < 200; ++f) {
        Step();
        for (size_t i = 0; i < pieces.size(); ++i)
            if (started[i] < 0 && eng::Tweens::IsTweening(&pieces[i]->gameObject())) started[i] = eng::Time::time();
    }
    for (double t : started) {
        EXPECT_GE(t, 0) << "every piece bobs";
        EXPECT_LE(t, 3.0 + 2 * stagetest::kStep);
    }
    // std::unique drops only neighbouring duplicates, so the times must be sorted first; the
    // sorting also puts the earliest and the latest at the ends for the spread check.
    std::sort(started.begin(), started.end());
    // Two pieces may happen to start on the same frame, so four different moments out of six are
    // enough.
    EXPECT_GE(std::unique(started.begin(), started.end()) - started.begin(), 4) << "not in step";
    EXPECT_GT(started.back() - started.front(), 0.5);
}

TEST_F(Floating, ABobRisesThreeTenthsInOnePointThreeSecondsLinearlyAndComesBack) {
    auto* piece = Piece({100, 50, 0});
    Step();
    // Drops the start that is waiting for its varying moment, so that the bob begins exactly at
    // the call below and the times can be checked.
    piece->CancelCall("StartMove");
    piece->StartMove();
    // Half of the 1.3 s, so the piece is half of 0.3 up: 50 + 0.15.
    StepSeconds(0.65);
    EXPECT_NEAR(piece->transform().position().y, 50.15f, 1e-3);
    StepSeconds(0.65);
    EXPECT_TRUE(Near(piece->transform().position(), {100, 50.3f, 0}));
    StepSeconds(1.3);
    EXPECT_TRUE(Near(piece->transform().position(), {100, 50, 0}));
    StepSeconds(1.3);
    EXPECT_TRUE(Near(piece->transform().position(), {100, 50.3f, 0})) << "endless";
}

TEST_F(Floating, StoppedMidBobAPieceStaysAndStartedAgainBobsFromWhereItIs) {
    auto* piece = Piece({100, 50, 0});
    Step();
    piece->CancelCall("StartMove");
    piece->StartMove();
    StepSeconds(0.65);
    piece->StopMove();
    const Vec3 stoppedAt = piece->transform().position();
    StepSeconds(0.5);
    EXPECT_EQ(piece->transform().position(), stoppedAt);
    // Moved while stopped, so the next bob must take its base from here: -100 + 0.3 = -99.7. A
    // base remembered from the first start would pull it back to around y = 50.
    piece->transform().SetPosition({-300, -100, 0});
    piece->StartMove();
    StepSeconds(1.3);
    EXPECT_TRUE(Near(piece->transform().position(), {-300, -99.7f, 0}));
}

TEST_F(Floating, StopMoveBeforeTheFirstBobCancelsTheStartStillToCome) {
    auto* piece = Piece({100, 50, 0});
    Step();
    EXPECT_TRUE(piece->IsCallPending("StartMove"));
    piece->StopMove();
    EXPECT_FALSE(piece->IsCallPending("StartMove"));
    // Longer than the 3 s a first start can take, so a start that had survived the cancel would
    // show as a tween.
    StepSeconds(3.2);
    EXPECT_FALSE(eng::Tweens::IsTweening(&piece->gameObject()));
}

// ---- content ----

TEST_F(Sorting, TheRequirementsNameWhatThePiecesContentLacks) {
    struct Case {
        const char* name;
        std::function<eng::Component*()> make;
        std::string problem;  // "" for content that is complete
    };
    // Has child 0 but no child 1, so the distance between two markers cannot be formed.
    GameObject* oneMarker = Ui("OneMarker", nullptr, {0, 0, 0});
    Ui("Marker0", oneMarker, {0, 0, 0});
    const std::vector<Case> cases = {
        {"a complete item", [this] { return Item<game::ItemController>(); }, ""},
        {"an item with two bursts",
         [&] {
             auto* c = Item<game::ItemController>();
             // Leaves two of the three bursts, so the check must look at their number and not only
             // at whether the list is empty.
             c->CompletionParticlesUI.pop_back();
             return c;
         },
         "CompletionParticlesUI"},
        {"an item without its place",
         [&] {
             auto* c = Item<game::ItemController>();
             c->ReferenceItem = nullptr;
             return c;
         },
         "ReferenceItem is missing"},
        {"an item whose place has one marker",
         [&] {
             auto* c = Item<game::ItemController>();
             c->ReferenceItem = oneMarker->rectTransform();
             return c;
         },
         "two size markers"},
        {"a complete piece of waste", [this] { return Waste<game::WasteController>(); }, ""},
        {"waste not named Trash",
         [&] {
             auto* c = Waste<game::WasteController>();
             // Renamed after it was built, because Waste names its pieces "Trash" itself.
             c->gameObject().name = "Can";
             return c;
         },
         "\"Trash\""},
        {"waste without a bin",
         [&] {
             auto* c = Waste<game::WasteController>();
             c->DustBin = nullptr;
             return c;
         },
         "DustBin is missing"},
        {"a complete floating item", [this] { return Item<game::FloatingItemController>("F"); }, ""},
        {"a floating item that cannot bob",
         [&] {
             auto* c = Item<game::FloatingItemController>("F");
             eng::World::Destroy(c->gameObject().GetComponent<game::FloatingAnimationController>());
             // A frame runs after the Destroy, so the component is gone by the time the
             // requirements look for it.
             Step();
             return c;
         },
         "FloatingAnimationController"},
        {"a complete floating piece of waste", [this] { return Waste<game::FloatingWasteController>(); }, ""},
        {"floating waste without its bin marker",
         [&] {
             auto* c = Waste<game::FloatingWasteController>();
             c->DustBinTargetDummy = nullptr;
             return c;
         },
         "DustBinTargetDummy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The piece is built and spoiled only here, inside the trace of its case. Nothing is
        // pressed, so earlier pieces may stay in the scene: each check reads just the component it
        // is given.
        std::vector<std::string> problems = Problems(*c.make());
        ExpectProblem(problems, c.problem);
    }
}

}  // namespace
}  // namespace instrtest
