// The cloths and their basket: the reach from a cloth's centre, the throw into the basket, the
// basket's place from the screen size, its leaving after the fourth cloth, and the hint pulse.
#include "engine/core/screen.h"
#include "engine/ui/button.h"
#include "game/instruments/cloth_controller.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_pulse.h"
#include "tests/game/instruments/instrument_test_support.h"

namespace instrtest {
namespace {

// The basket is placed at (300, -200) in the scene with its markers 100 apart, child 1 (the upper)
// 50 above child 0, so a cloth is taken within 80 of the basket's centre. On the 1920 x 1080 screen
// of the test camera the basket's in-view place, screen point (1440, 180), is world (480, -360).
constexpr Vec3 kPlaced{300, -200, 0};
constexpr Vec3 kInView{480, -360, 0};
constexpr Vec3 kClothAt{-400, -300, 0};

class Cloths : public InstrumentTest {
public:
    // A basket and `count` cloths, laid out 200 apart from kClothAt.
    std::vector<game::ClothController*> Make(int count, bool comeOnEvent) {
        basket = Ui("Basket", nullptr, kPlaced, {300, 240}, true);
        // m0 (-30, -40) and m1 (30, 40) from the basket: 100 apart, midpoint at the basket.
        Ui("Marker0", basket, kPlaced + Vec3{-30, -40, 0}, {4, 4});
        Ui("Marker1", basket, kPlaced + Vec3{30, 40, 0}, {4, 4});
        GameObject* dummy = Ui("BasketDummy", nullptr, {12, 34, 0}, {4, 4});
        std::vector<game::ClothController*> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(Draggable<game::ClothController>(
                "Cloth" + std::to_string(i), kClothAt + Vec3{200.0f * i, 0, 0}, [&](game::ClothController& c) {
                    c.Basket = basket->rectTransform();
                    c.BasketDummy = dummy->rectTransform();
                    c.ComeOnEvent = comeOnEvent;
                }));
        }
        Step();  // before the first frame
        return out;
    }
    // Takes a cloth to a world point in one drag and lets go.
    void Throw(game::ClothController* cloth, Vec3 to) {
        Press(&cloth->gameObject());
        DragTo(to);
        Release();
    }
    Vec3 BasketAt() const { return basket->transform().position(); }

    GameObject* basket = nullptr;
};

TEST_F(Cloths, TheBasketsInViewPlaceIsThreeQuartersAcrossAndASixthUpInWholePixels) {
    struct Case {
        int width, height;
        float x, y;  // the screen point
    };
    const std::vector<Case> cases = {{1920, 1080, 1440, 180}, {1080, 1920, 810, 320}, {999, 619, 748, 103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        eng::Input::SetScreenSize(c.width, c.height);
        Step();
        Vec3 expected = camera->ScreenToWorldPoint({c.x, c.y, 0});
        expected.z = 0;
        EXPECT_TRUE(Near(game::ClothController::BasketPlaceOnScreen({}), expected));
    }
    eng::Input::SetScreenSize(1920, 1080);
    auto cloths = Make(1, true);
    EXPECT_TRUE(Near(cloths[0]->BasketDefaultPosition, kInView));
    EXPECT_EQ(cloths[0]->BasketPosition, kPlaced);
    EXPECT_EQ(LogLines("(12.000000, 34.000000, 0.000000)"), 1) << "BasketDummy's place goes to the log";
}

TEST_F(Cloths, ShownFromTheStartTheBasketSlidesFromItsInViewPlaceToWhereTheSceneSetsIt) {
    Make(1, false);
    EXPECT_GT(eng::Distance(BasketAt(), kPlaced), 100) << "it starts from its in-view place, 241 away";
    StepSeconds(0.3);
    EXPECT_TRUE(Near(BasketAt(), kPlaced));
}

TEST_F(Cloths, WithSeveralClothsShownFromTheStartTheBasketRestsAtItsInViewPlace) {
    // Each cloth takes the basket's place as the earlier ones have left it: from the second cloth
    // on, that is the in-view place, and there the basket stays.
    Make(4, false);
    StepSeconds(1);
    EXPECT_TRUE(Near(BasketAt(), kInView));
}

TEST_F(Cloths, CalledInTheBasketWaitsForItsNameThenComesToItsInViewPlace) {
    Make(4, true);
    StepSeconds(1);
    EXPECT_EQ(BasketAt(), kPlaced);
    game::GameManager::NewTool.Raise("WaterSprayer");
    StepSeconds(0.5);
    EXPECT_EQ(BasketAt(), kPlaced) << "another name is ignored";
    game::GameManager::NewTool.Raise("Basket");
    StepSeconds(0.3);
    EXPECT_TRUE(Near(BasketAt(), kInView));
    game::GameManager::NewTool.Raise("Basket");
    StepSeconds(0.3);
    EXPECT_TRUE(Near(BasketAt(), kInView)) << "called again it stays";
}

TEST_F(Cloths, ACentreJustOutsideEightTenthsGoesHomeJustInsideIsTakenIntoTheBasket) {
    struct Case {
        float gap;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{{80.01f, false}, {79.99f, true}}) {
        SCOPED_TRACE(c.gap);
        auto cloths = Make(1, true);
        game::ClothController* cloth = cloths[0];
        GameObject* go = &cloth->gameObject();
        EventCounter taken(game::ClothController::DelegateObject);
        Press(go);
        DragTo(kPlaced + Vec3{0, -c.gap, 0});
        EXPECT_EQ(taken.count, c.taken ? 1 : 0);
        EXPECT_EQ(Held() == nullptr, c.taken);
        Release();
        if (!c.taken) {
            StepSeconds(0.5);
            EXPECT_TRUE(Near(go->transform().position(), kClothAt)) << "back home";
            EXPECT_FALSE(cloth->OperationDone);
        } else {
            EXPECT_EQ(SoundPlays("ClouthSound"), 1);
            EXPECT_FALSE(go->GetComponent<eng::Button>()->interactable);
            StepSeconds(0.28);  // the tween's first step came with the drag's frame
            // Over the basket: half the markers' distance above the upper one.
            EXPECT_TRUE(Near(go->transform().position(), kPlaced + Vec3{0, 80, 0}));
            StepSeconds(0.6);
            EXPECT_TRUE(Near(go->transform().position(), kPlaced + Vec3{0, -0.5f, 0}))
                << "half a unit below the centre";
            EXPECT_EQ(go->parent(), basket) << "in the basket";
            EXPECT_FALSE(cloth->enabled());
            EXPECT_TRUE(cloth->OperationDone);
            EXPECT_EQ(taken.count, 1);
        }
        eng::Tweens::CancelAll();
        for (auto* c2 : cloths) c2->gameObject().SetActive(false);
        basket->SetActive(false);
        trace.clear();
    }
}

TEST_F(Cloths, AfterTheFourthClothTheTaskCuePlaysAndTheFullBasketSlidesDown) {
    auto cloths = Make(5, true);
    game::GameManager::NewTool.Raise("Basket");
    StepSeconds(0.3);
    for (int i = 0; i < 3; ++i) Throw(cloths[i], kInView);
    StepSeconds(1.5);
    EXPECT_EQ(SoundPlays("TaskDoneSound"), 0) << "three cloths are not a full basket";
    EXPECT_TRUE(Near(BasketAt(), kInView));

    Throw(cloths[3], kInView);
    EXPECT_EQ(game::ClothController::NumberOfRemovedCloths, 4);
    EXPECT_EQ(SoundPlays("TaskDoneSound"), 1);
    StepSeconds(0.85);
    EXPECT_TRUE(Near(BasketAt(), kInView)) << "it waits for the last cloth to land";
    StepSeconds(0.4);
    const Vec3 gone = kInView + Vec3{0, -game::ClothController::kBasketLeavesBy, 0};
    EXPECT_TRUE(Near(BasketAt(), gone));
    EXPECT_TRUE(Near(cloths[3]->BasketPosition, gone));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cloths[i]->gameObject().parent(), basket);
        EXPECT_FALSE(cloths[i]->enabled()) << "cloth " << i;
    }
    EXPECT_TRUE(Near(cloths[3]->transform().position(), gone + Vec3{0, -0.5f, 0})) << "the cloths go with it";

    // A fifth cloth is measured against the basket's new place.
    Throw(cloths[4], kInView);
    EXPECT_FALSE(cloths[4]->OperationDone);
    Throw(cloths[4], gone);
    EXPECT_TRUE(cloths[4]->OperationDone);
    EXPECT_EQ(SoundPlays("TaskDoneSound"), 1) << "the cue is for the fourth cloth only";
}

TEST_F(Cloths, AHintedClothPulsesStopsWhenCaughtAndPulsesAgainWhenLetGo) {
    auto cloths = Make(2, true);
    GameObject* go = &cloths[0]->gameObject();
    game::GameManager::Hint.Raise("WaterSprayer");
    EXPECT_FALSE(game::IsHintPulsing(go));
    game::GameManager::Hint.Raise("ItemsAndTrashAndCloth");
    EXPECT_TRUE(cloths[0]->HintIsClicked);
    EXPECT_TRUE(game::IsHintPulsing(go));
    EXPECT_TRUE(game::IsHintGlowShown(basket)) << "the basket, where the cloths go, glows with them";
    StepSeconds(0.1);
    Press(go);
    EXPECT_FALSE(game::IsHintPulsing(go));
    EXPECT_EQ(go->transform().localScale(), Vec3::One());
    DragTo({0, 300, 0});
    Release();
    EXPECT_TRUE(game::IsHintPulsing(go));

    StepSeconds(game::kHintPlaceSeconds);
    EXPECT_FALSE(game::IsHintGlowShown(basket)) << "for a few seconds";
    game::StopHintPulse(go);
    game::GameManager::NewTool.Raise("Basket");
    StepSeconds(0.5);
    Throw(cloths[0], kInView);
    game::GameManager::Hint.Raise("ItemsAndTrashAndCloth");
    EXPECT_FALSE(game::IsHintPulsing(go)) << "a cloth in the basket does not pulse";
    EXPECT_TRUE(game::IsHintPulsing(&cloths[1]->gameObject()));
}

TEST_F(Cloths, TheRequirementsAskForTheBasketWithItsMarkers) {
    auto cloths = Make(1, true);
    EXPECT_TRUE(Problems(*cloths[0]).empty());
    eng::World::Destroy(basket->child(1));
    Step();
    EXPECT_TRUE(Mentions(Problems(*cloths[0]), "two markers"));
    cloths[0]->Basket = nullptr;
    EXPECT_TRUE(Mentions(Problems(*cloths[0]), "Basket is missing"));
}

}  // namespace
}  // namespace instrtest
