// The drain pipe, the completion with its progress rule, the furniture swap with its preview
// sprites, and stage content shorter than the flow expects.
#include "tests/game/mode3d/mode3d_test_support.h"

#include <fstream>

#include "engine/core/asset.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace mode3dtest {
namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// The pipe hangs at "0/0/0", the drain at "0/1/0/0", the water is the stage's child 1 and the
// floating objects are under "0/2".
class Drain : public Mode3DTest {
public:
    GameObject* Pipe() const { return At("0/0/0"); }
    game::DranagePipe* Component() const { return Pipe()->GetComponent<game::DranagePipe>(); }
    // Combines the pipe's own x with the drain's height, because the pipe moves only up and down.
    // The result is the screen point to which a finger must pull it.
    Vec2 DrainOnScreen() const {
        return ScreenOf(Vec3{Pipe()->transform().position().x, At("0/1/0/0")->transform().position().y, 10});
    }
};

TEST_F(Drain, ThePipeMovesOnlyUpAndDownAndReturnsToWhereItWasFirstTouched) {
    Enter(0);
    Seconds(0.6);
    GameObject* pipe = Pipe();
    const Vec3 first = pipe->transform().position();
    // The finger goes 300 pixels sideways and 80 down. Only the downward part may show in the
    // pipe's position, so x and z are compared exactly.
    Drag(pipe, ScreenOf(pipe) + Vec2{300, -80}, false);
    EXPECT_EQ(pipe->transform().position().x, first.x);
    EXPECT_EQ(pipe->transform().position().z, first.z);
    EXPECT_LT(pipe->transform().position().y, first.y);
    EXPECT_TRUE(Component()->isPipeTouched);
    // Unlike the floating objects, which grow to 1.5 in the hand, the pipe keeps its size.
    EXPECT_EQ(pipe->transform().localScale(), Vec3::One());
    input.Release();
    Step();
    Seconds(0.32);
    EXPECT_EQ(pipe->transform().position(), first);
    // A later touch keeps the first place to return to.
    Seconds(0.5);
    // Without the last argument Drag also lets go, so the way back starts at once.
    Drag(pipe, ScreenOf(pipe) + Vec2{0, -40});
    Seconds(0.32);
    EXPECT_EQ(Component()->initialPos, first);
    EXPECT_EQ(pipe->transform().position(), first);
    // Both drags end short of the drain, so neither may count as connecting the pipe.
    EXPECT_FALSE(Component()->isPipeCollided);
}

TEST_F(Drain, TheWaterDrainsInThreeSecondsThenTheCameraTakesTheWorkingView) {
    struct Case {
        int washroom;
        Vec3 camera;
    };
    // The stage is entered afresh for each row, and the camera column is the view expected once
    // the water is gone.
    for (Case c : {Case{0, {0, 0, 0}}, Case{1, {14, 5, 15}}, Case{2, {-5, 6.5f, 25}}}) {
        Enter(c.washroom);
        Seconds(0.6);
        Drag(Pipe(), DrainOnScreen(), false);
        // The contact is noticed during the drag, before the finger lifts, and the pipe then snaps
        // exactly onto the drain.
        ASSERT_TRUE(Component()->isPipeCollided) << c.washroom;
        EXPECT_EQ(Pipe()->transform().position(), At("0/1/0/0")->transform().position());
        input.Release();
        Step();
        // Released at the drain, the pipe stays.
        Seconds(0.5);
        EXPECT_EQ(Pipe()->transform().position().y, At("0/1/0/0")->transform().position().y);
        GameObject* water = At("1");
        auto* surface = At("1/0/0")->GetComponent<eng::MeshRenderer>();
        // This is 2 s after the release and the water stands at half height. At 3.6 s it is gone,
        // which fits a 3 s drain that begins about half a second after the release.
        Seconds(1.5);
        EXPECT_NEAR(water->transform().localScale().y, 0.5f, 0.03f);
        EXPECT_NEAR(surface->materialColor.a, 0.1f, 0.006f);
        EXPECT_TRUE(At("1/0/0")->activeInHierarchy());
        // Taken in the middle of the drain, to show at the end that the objects kept sinking after
        // the water had gone.
        const float floatingY = At("0/2")->transform().position().y;
        // The floating objects cannot be picked until the water is drained, so the collider is
        // checked on both sides of that moment.
        EXPECT_FALSE(At("0/2/0")->GetComponent<eng::BoxCollider>()->enabled());
        Seconds(1.6);
        EXPECT_FALSE(water->activeSelf());
        EXPECT_TRUE(At("0/2/0")->GetComponent<eng::BoxCollider>()->enabled()) << "floating objects are draggable";
        Seconds(1.1);
        EXPECT_LT(Distance(gp->transform().position(), c.camera), 1e-3f) << "washroom " << c.washroom;
        // The objects go on sinking for the full 8 s.
        EXPECT_LT(At("0/2")->transform().position().y, floatingY - 0.3f);
    }
}

TEST(Progress, CompletionUnlocksTheNextWashroomAndAReplayMarksAllCleaned) {
    struct Case {
        int cleanable, washroom;
        int cleanableAfter;
        bool all;
    };
    // Finishing the washroom that equals `cleanable` raises it by one, so 1 and 1 give 2. At 2
    // there is none left to unlock: the value stays and the flag is set. Where the two differ, as
    // with 1 and 0 or 0 and 2, only the flag changes.
    for (Case c : {Case{0, 0, 1, false}, Case{1, 1, 2, false}, Case{2, 2, 2, true}, Case{1, 0, 1, true},
                   Case{2, 1, 2, true}, Case{0, 2, 0, true}}) {
        game::GlobalValues::cleanablewashroom = c.cleanable;
        game::GlobalValues::allWashroomCleaned = false;
        game::GamePlay3D::AdvanceProgress(c.washroom);
        EXPECT_EQ(game::GlobalValues::cleanablewashroom, c.cleanableAfter) << c.cleanable << " " << c.washroom;
        EXPECT_EQ(game::GlobalValues::allWashroomCleaned, c.all) << c.cleanable << " " << c.washroom;
    }
    // These values are static and outlive the test, so they are put back for whichever test runs
    // next in the process.
    game::GlobalValues::cleanablewashroom = 0;
    game::GlobalValues::allWashroomCleaned = false;
}

class Swap : public Mode3DTest {
public:
    // The picture sits on the button's child 0. An image without a sprite yields the fallback
    // string, so callers can compare without a null check.
    std::string SpriteOf(const std::string& uiPath) const {
        auto* image = Ui(uiPath + "/0")->GetComponent<eng::Image>();
        return image->sprite ? image->sprite->assetPath : "";
    }
};

TEST_F(Swap, TheLowerBarShowsVariantZeroOfEveryCollectionOfItsWashroom) {
    struct Case {
        int washroom, collections, first;
    };
    // Each collection has three variants and the previews are numbered straight through: 9
    // collections take 0 to 26, so washroom 1 starts at 27. Its 7 take 21 numbers, so washroom 2
    // starts at 48.
    for (Case c : {Case{0, 9, 0}, Case{1, 7, 27}, Case{2, 8, 48}}) {
        Enter(c.washroom);
        gp->AfterCleaningCompletion(0);
        Seconds(1);
        for (int j = 0; j < 9; ++j) {
            GameObject* b = Ui("4/" + std::to_string(j));
            // The bar has nine buttons and those past the washroom's collections are hidden. In
            // washroom 1 that is buttons 7 and 8.
            EXPECT_EQ(b->activeSelf(), j < c.collections) << c.washroom << " " << j;
            // Variant 0 of collection j is numbered `first + 3 * j`, so button 2 of washroom 1
            // shows preview 33.
            if (j < c.collections) EXPECT_EQ(SpriteOf("4/" + std::to_string(j)), "Renders Sprite/" + std::to_string(c.first + 3 * j));
        }
    }
}

// The load of "3D Scene" makes the previews of its washroom ready (decoded, loaded, held), and
// the completion takes those and loads no other: 72 decodes in the completion frame were a hitch.
TEST_F(Swap, TheLoadMakesItsWashroomsPreviewsReadyAndTheCompletionLoadsNoOther) {
    struct Case {
        int washroom, first, count;
    };
    for (Case c : {Case{0, 0, 27}, Case{1, 27, 21}, Case{2, 48, 24}}) {
        Enter(c.washroom);
        // Asks the cache about all 72 numbers without loading any. The result is in rising order,
        // so it can be compared directly with the list built below.
        auto cachedPreviews = [] {
            std::vector<int> out;
            for (int i = 0; i < 72; ++i)
                if (eng::Assets::IsCached<eng::Picture>("Renders Sprite/" + std::to_string(i))) out.push_back(i);
            return out;
        };
        std::vector<int> own;
        for (int i = c.first; i < c.first + c.count; ++i) own.push_back(i);
        // The lists must be equal, so a preview still cached from the washroom before fails the
        // test just as a missing one does.
        EXPECT_EQ(cachedPreviews(), own) << "washroom " << c.washroom << " at its load";
        gp->AfterCleaningCompletion(0);
        Seconds(1);
        EXPECT_EQ(cachedPreviews(), own) << "washroom " << c.washroom << " after its completion";
    }
}

// Previews are found by their number, so one that cannot be read leaves its button as it was and
// every other button shows its own preview.
TEST_F(Swap, ABrokenPreviewLeavesOnlyItsButtonAsItWas) {
    // Number 30 is 27 + 3 * 1, variant 0 of collection 1 in washroom 1, so it belongs to button 1.
    // It must be broken before Enter, because the load is what decodes the previews.
    std::ofstream(scratch / "Renders Sprite/30.png", std::ios::binary | std::ios::trunc) << "not a picture";
    Enter(1);
    // Read after the load but before the completion, which is the step that fills the buttons.
    const std::string before = SpriteOf("4/1");
    gp->AfterCleaningCompletion(0);
    Seconds(1);
    EXPECT_TRUE(Logged("no preview sprite \"Renders Sprite/30\"")) << "no line named the missing preview";
    EXPECT_EQ(SpriteOf("4/1"), before);
    for (int j : {0, 2, 3, 6}) EXPECT_EQ(SpriteOf("4/" + std::to_string(j)), "Renders Sprite/" + std::to_string(27 + 3 * j)) << j;
}

TEST_F(Swap, AVariantReplacesItsCollectionsModelInPlaceAndThePanelsAlternate) {
    Enter(2);
    gp->AfterCleaningCompletion(0);
    Seconds(1);
    TapUi(Ui("4/4"));
    Seconds(1);
    EXPECT_EQ(Ui("4/0")->transform().localScale(), Vec3::Zero());
    for (int v = 0; v < 3; ++v) {
        // Collection 4 starts 12 numbers after the washroom's first, so its variants are 60, 61
        // and 62. Child 0 of this panel is the back button, hence `v + 1`.
        EXPECT_EQ(SpriteOf("5/" + std::to_string(v + 1)), "Renders Sprite/" + std::to_string(48 + 12 + v));
        EXPECT_EQ(Ui("5/" + std::to_string(v + 1))->transform().localScale(), Vec3::One());
    }
    // The fixture ships collection 4 of washroom 0 only; washroom 2 borrows it here.
    std::filesystem::create_directories(scratch / "3D_Levels/2/4");
    // Button 3 of the panel stands for variant 2, so this one file is enough. It has to be in
    // place before the tap that loads it.
    std::filesystem::copy_file(kFixtures / "3D_Levels/0/4/2.json", scratch / "3D_Levels/2/4/2.json");
    GameObject* furniture = At("4");
    std::vector<std::string> before;
    // The names are kept in child order. Afterwards only entry 4 may differ, which proves that the
    // new model took the old one's index and was not appended at the end.
    for (int j = 0; j < furniture->childCount(); ++j) before.push_back(furniture->child(j)->name);
    TapUi(Ui("5/3"));
    Step();
    // Stops here on a wrong count, since the loop below indexes `before` by child number.
    ASSERT_EQ(furniture->childCount(), static_cast<int>(before.size()));
    before[4] = "Sofa 2";
    for (int j = 0; j < furniture->childCount(); ++j) EXPECT_EQ(furniture->child(j)->name, before[static_cast<size_t>(j)]);
    EXPECT_EQ(gp->item_To_Use->name, "Sofa 2");
    // The panel stays open for the next try; back re-opens the lower bar after 0.2 s.
    EXPECT_EQ(Ui("5/1")->transform().localScale(), Vec3::One());
    TapUi(Ui("5/0"));
    Seconds(0.2);
    // Still below half size 0.2 s after the tap, so the bar has not opened at once together with
    // the closing panel.
    EXPECT_LT(Ui("4/0")->transform().localScale().x, 0.5f);
    Seconds(0.6);
    EXPECT_EQ(Ui("4/0")->transform().localScale(), Vec3::One());
    EXPECT_EQ(Ui("5/1")->transform().localScale(), Vec3::Zero());
    // The tick closes both and opens its panel.
    TapUi(Ui("6"));
    Seconds(0.6);
    EXPECT_EQ(Ui("4/0")->transform().localScale(), Vec3::Zero());
    EXPECT_EQ(Ui("6")->transform().localScale(), Vec3::Zero());
    EXPECT_EQ(Ui("7/0")->transform().localScale(), Vec3::One());
}

class ShortContent : public Mode3DTest {};

TEST_F(ShortContent, MissingSlotsSpotsAndAFirstPaintSplashToolAreSkippedWithALogLine) {
    Enter(0);
    // A bucket and a bin without slots: the pieces still go in and the flow goes on.
    GameObject* bucket = At("0/5");
    while (bucket->childCount() > 1) eng::World::DestroyNow(bucket->DetachChild(bucket->child(0)));
    gp->ActivateClothes();
    gp->PlaceCLothInBucket(At("0/4/0"));
    // The same piece is passed a second time. The two calls together are enough to bring the flow
    // to the trash phase.
    gp->PlaceCLothInBucket(At("0/4/0"));
    EXPECT_TRUE(Logged("the bucket has no slot 0"));
    ASSERT_TRUE(StepUntil([&] { return Phases().back() == "trash"; }, 3));
    // Taking out child 1 until two are left keeps the bin's first and last child and removes those
    // in between.
    GameObject* bin = At("0/0/1");
    while (bin->childCount() > 2) eng::World::DestroyNow(bin->DetachChild(bin->child(1)));
    Seconds(1.1);
    gp->TrashMovedToBin(At("0/7/0"));
    gp->TrashMovedToBin(At("0/7/0"));
    EXPECT_TRUE(Logged("the bin has no slot 1"));
    ASSERT_TRUE(StepUntil([&] { return Phases().back() == "tool 0"; }, 3));

    // The first tool tagged "Paint Splash", with fewer dirt spots than camera points.
    At("0/0/6")->tag = "Paint Splash";
    GameObject* spots = At("0/8");
    eng::World::DestroyNow(spots->DetachChild(spots->child(1)));
    // Emptied so that the "Paint Splash" line looked for below can only come from what happens
    // after this point.
    logged.clear();
    Seconds(0.6);
    TapUi(Ui("2/0/0/0"));
    Seconds(3);
    EXPECT_TRUE(Logged("\"Paint Splash\""));
    // Calls the cleaning step directly, without a pointer, as many times as one spot needs to
    // vanish. The tool then moves on to the spot that was removed above.
    for (int i = 0; i < 201; ++i) gp->Cleaning(At("0/0/3/0/0"));
    ASSERT_TRUE(StepUntil([&] { return Logged("has no child 1"); }, 3));
    ASSERT_TRUE(StepUntil([&] { return Phases().back() == "tool 1"; }, 4)) << "the tool ends after its points";
}

TEST(StageLayout, TheCheckerNamesWhatAShortStageLacks) {
    eng::FrameLoop::StartRun(1);
    GameObject* stage = eng::World::Create("Stage");
    auto problems = game::mode3d::StageLayoutProblems(*stage, 0);
    // Must stop the test when the list is empty, because `front()` on an empty vector is
    // undefined.
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("the room"), std::string::npos);
    eng::FrameLoop::EndRun();
}

}  // namespace
}  // namespace mode3dtest
