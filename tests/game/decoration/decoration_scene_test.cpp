// The decoration scene: the category shown on arrival, the item strip, the two cross-fades with the
// mask that swallows taps while they run, and the ways out of the scene.
#include <functional>

#include "engine/render/particle_system.h"
#include "game/colouring/texture_list_new.h"
#include "tests/game/decoration/decoration_test_support.h"

namespace {

using decotest::DecorationTest;
using game::DecorationController;

const std::string kScene1 = "Washroom1DressUp";
const std::string kScene2 = "Washroom2DressUp";
const std::string kItems = "Canvas/Container/Items/";
const std::string kCategories = "Canvas/Container/Categories/";

// Item button i (0 to 4) of the strip.
std::string Item(int i) { return kItems + "Item " + std::to_string(i + 1); }
// The content path item i of a category is loaded from.
std::string ItemPath(const std::string& scene, const std::string& category, int i) {
    // ItemContentPath is called here, not the controller's function that is also named ItemPath,
    // because a loaded sprite reports the place its picture came from. Item 2 of Tub in the second
    // washroom gives art/decoration2/Tub/2, not Washroom2DressUp/Tub/2.
    return DecorationController::ItemContentPath(scene, category, i);
}

class Decoration : public DecorationTest {};

// With the stand-in for the colouring area, for the way there and back.
class DecorationWithColouring : public DecorationTest {
protected:
    std::vector<std::string> ContentRoots() const override {
        return {decotest::kFixtures, decotest::kColouringStandIn, pictures.path().string()};
    }
    // What the colouring area does when the player leaves it.
    static void LeaveColouringArea() {
        // Set before the change is asked for, so it is already up when the decoration scene starts
        // and chooses the category to open.
        DecorationController::BackFromPixelArt = true;
        game::SceneChangeController::Change(game::TextureListNew::LastSelectedSceneName, true);
    }
};

// OpenScene returns after the scene's components have started, so category zero must be open
// without a tap. The strip, the loaded sprites and the remembered index all have to agree on it,
// and the single click shows that the opening ran once.
TEST_F(Decoration, ArrivingOpensCategoryZeroWithItsFiveItemsAndOneClick) {
    OpenScene(kScene1);
    DecorationController* c = Controller();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->currentCategoryIndex(), 0);
    ASSERT_GE(c->LoadedSprites.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SpritePath(Item(i)), ItemPath(kScene1, "Background", i)) << "item " << i;
        ASSERT_TRUE(c->LoadedSprites[i]);
        EXPECT_EQ(c->LoadedSprites[i]->assetPath, ItemPath(kScene1, "Background", i));
    }
    EXPECT_EQ(SoundPlays("ClickSound"), 1);
    EXPECT_EQ(DecorationController::lastSelectedCategoryIndex(), 0);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

// Each route leaves from Sink, index 2, so a remembered index that leaks through shows up as 2
// where 0 is expected. The colouring route is the one that raises BackFromPixelArt, and there the
// 2 has to come back.
TEST_F(DecorationWithColouring, TheCategoryOnArrivalIsZeroExceptAfterTheColouringArea) {
    struct Route {
        const char* name;
        std::function<void(DecorationWithColouring&)> leaveAndComeBack;
        std::string scene;  // where the route ends
        int category;       // the category open there
    };
    const std::vector<Route> routes = {
        {"washroom selection and back",
         [](DecorationWithColouring& t) {
             t.Tap("Canvas/Buttons/Home");
             // A failed ASSERT leaves the lambda and not the test, so the checks after the call
             // still run with the failure recorded.
             ASSERT_TRUE(WaitForScene(game::kWashroomSelectionScene));
             game::SceneChangeController::Change(kScene1, false);
         },
         kScene1, 0},
        {"the next decoration scene",
         [](DecorationWithColouring& t) { t.Tap("Canvas/Buttons/Next"); }, kScene2, 0},
        {"the same scene loaded again",
         [](DecorationWithColouring&) { game::SceneChangeController::Change(kScene1, false); }, kScene1, 0},
        {"the colouring area and back",
         [](DecorationWithColouring& t) {
             t.Tap("Canvas/Buttons/ColorByNumber");
             ASSERT_TRUE(WaitForScene(game::kPixelartScene));
             LeaveColouringArea();
         },
         kScene1, 2},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        Restart();
        OpenScene(kScene1);
        Tap(kCategories + "Sink");
        ASSERT_EQ(Controller()->currentCategoryIndex(), 2);
        ASSERT_EQ(DecorationController::lastSelectedCategoryIndex(), 2);
        route.leaveAndComeBack(*this);
        // In the reload route the active scene already has the expected name when the wait begins.
        // WaitForScene also wants the changer to be idle, which is what tells the new scene from
        // the old one.
        ASSERT_TRUE(WaitForScene(route.scene));
        Step();
        const int clicks = SoundPlays("ClickSound");
        DecorationController* c = Controller();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->currentCategoryIndex(), route.category);
        const std::string folder = route.category == 2 ? "Sink" : "Background";
        EXPECT_EQ(SpritePath(Item(0)), ItemPath(route.scene, folder, 0));
        // This holds for the colouring route too, which set the flag: the arrival uses it up, so
        // it cannot affect a later visit.
        EXPECT_FALSE(DecorationController::BackFromPixelArt);
        Step(5);
        EXPECT_EQ(SoundPlays("ClickSound"), clicks) << "the arrival's click comes once";
    }
}

// Compares an item's name with the place it is loaded from. A number between Washroom and DressUp
// selects the art folder, with all its digits: 12 gives art/decoration12. Without a number, as in
// WashroomX, the content path stays equal to the name.
TEST_F(Decoration, ItemNamesAreFoundAsTheyAreOrInTheWashroomsArtFolder) {
    struct Case {
        const char* scene;
        const char* category;
        int item;
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        // The fixture holds the first washroom's items under their names, the second's in its art folder.
        {"Washroom1DressUp", "Tub", 2, "Washroom1DressUp/Tub/2", "Washroom1DressUp/Tub/2"},
        {"Washroom2DressUp", "Tub", 2, "Washroom2DressUp/Tub/2", "art/decoration2/Tub/2"},
        {"Washroom2DressUp", "Tub", 7, "Washroom2DressUp/Tub/7", "art/decoration2/Tub/7"},
        {"Washroom12DressUp", "BG", 0, "Washroom12DressUp/BG/0", "art/decoration12/BG/0"},
        {"WashroomXDressUp", "BG", 0, "WashroomXDressUp/BG/0", "WashroomXDressUp/BG/0"},
        {"WashroomDressUp", "BG", 0, "WashroomDressUp/BG/0", "WashroomDressUp/BG/0"},
        {"Pixelart", "BG", 1, "Pixelart/BG/1", "Pixelart/BG/1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecorationController::ItemPath(c.scene, c.category, c.item), c.name);
        // Tub 7 and the whole of washroom 12 are not among the written pictures, yet they still
        // map to an art folder, so that mapping does not depend on the picture being there.
        EXPECT_EQ(DecorationController::ItemContentPath(c.scene, c.category, c.item), c.content) << c.name;
    }
    OpenScene(kScene2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SpritePath(Item(i)), "art/decoration2/Background/" + std::to_string(i));
}

// Clicks are compared with the count before the tap, since the arrival has already played one. The
// strip is complete when Tap returns, but the tween needs more frames, so the scale is read one
// frame on and again 30 frames (0.5 s) later.
TEST_F(Decoration, ACategoryTapPlaysTheClickAndTheButtonsTweenAndIsRemembered) {
    OpenScene(kScene1);
    const int clicks = SoundPlays("ClickSound");
    eng::GameObject* tub = Find(kCategories + "Tub");
    ASSERT_TRUE(tub);
    Tap(kCategories + "Tub");
    EXPECT_EQ(SoundPlays("ClickSound"), clicks + 1);
    EXPECT_EQ(Controller()->currentCategoryIndex(), 1);
    EXPECT_EQ(DecorationController::lastSelectedCategoryIndex(), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SpritePath(Item(i)), ItemPath(kScene1, "Tub", i)) << "item " << i;
    Step();
    EXPECT_LT(tub->transform().localScale().x, 1.0f) << "tween 0 pops the button in from 0.8";
    Step(30);
    EXPECT_NEAR(tub->transform().localScale().x, 1.0f, 1e-4f);
}

// Mirror has pictures 0 to 6 and the strip takes 0 to 4. Sink has 0 to 2, and the missing item 3
// leaves a null in its own place in LoadedSprites, so an item's index stays the index of its
// sprite.
TEST_F(Decoration, TheStripShowsExactlyFiveItemsAndAMissingItemHasNoPicture) {
    OpenScene(kScene1);
    Tap(kCategories + "Mirror");  // seven pictures in its folder
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SpritePath(Item(i)), ItemPath(kScene1, "Mirror", i));
    EXPECT_EQ(Controller()->LoadedSprites.size(), 5u);

    logged.clear();
    Tap(kCategories + "Sink");  // only 0 to 2
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SpritePath(Item(i)), ItemPath(kScene1, "Sink", i));
    EXPECT_FALSE(SpriteOf(Item(3)));
    EXPECT_FALSE(SpriteOf(Item(4)));
    EXPECT_FALSE(Controller()->LoadedSprites[3]);
    EXPECT_TRUE(Logged(ItemPath(kScene1, "Sink", 3))) << "the loader names the missing picture";

    // The empty picture is applied like any other.
    Tap(Item(4));
    Step(100);
    EXPECT_FALSE(SpriteOf("Canvas/Washroom/SINK"));
    EXPECT_FALSE(Active("Canvas/Mask"));
}

TEST_F(Decoration, TheOpenCategoryTabAndTheChosenItemCardAreMarked) {
    auto chosen = [](const std::string& path) {
        return Find(path)->GetComponent<eng::Image>()->color.r == 1.0f;  // others are tinted
    };
    // Walks the children of a strip and counts the untinted ones, so a second marked card fails as
    // well as a wrong one. An empty second argument asks for no mark at all.
    auto only = [&](const std::string& strip, const std::string& marked) {
        eng::GameObject* parent = Find(strip.substr(0, strip.size() - 1));
        int count = 0;
        for (int i = 0; i < parent->childCount(); ++i) {
            const std::string path = strip + parent->child(i)->name;
            if (chosen(path)) {
                ++count;
                EXPECT_EQ(path, marked);
            }
        }
        EXPECT_EQ(count, marked.empty() ? 0 : 1) << strip;
    };
    OpenScene(kScene1);
    only(kCategories, kCategories + "Background");
    Tap(kCategories + "Tub");
    only(kCategories, kCategories + "Tub");
    only(kItems, "");  // the room shows its own tub, none of the five
    Tap(Item(3));
    only(kItems, Item(3));
    // Lets the 96 frames of the change finish; before that the mask would swallow the two category
    // taps.
    Step(120);
    // Going to another category and back fills the strip again, so the mark must follow the
    // picture in the room and not just the last tap.
    Tap(kCategories + "Background");
    Tap(kCategories + "Tub");
    only(kItems, Item(3));  // reopened, the tab marks the card of the tub the room shows
}

// Frames are counted from F, the click, at 60 per second. The fade out takes 6 frames and the fade
// in 90, so the mask goes at F + 96. The picture is swapped at F + 6, when alpha is 0 and the swap
// cannot be seen.
TEST_F(Decoration, AnOrdinaryPartFadesOutInATenthAndInOverOneAndAHalfSeconds) {
    OpenScene(kScene1);
    Tap(kCategories + "Tub");
    const std::string tub = "Canvas/Washroom/TUB";
    const int small = SoundPlays("SmallTaskDoneSound");
    Tap(Item(2));  // frame F: the click
    EXPECT_EQ(SoundPlays("SmallTaskDoneSound"), small + 1);
    EXPECT_TRUE(Active("Canvas/Mask"));
    EXPECT_EQ(Controller()->currentImageIndex(), 2);
    auto* ps = Find("Effects/FinalPS")->GetComponent<eng::ParticleSystem>();
    EXPECT_FALSE(ps->isPlaying()) << "no burst for an ordinary part";

    Step(3);  // F + 3
    EXPECT_NEAR(AlphaOf(tub), 0.5f, 1e-3f);
    Step(2);  // F + 5
    EXPECT_EQ(SpritePath(tub), "art/tub");
    Step();  // F + 6: 0.1 s
    EXPECT_EQ(SpritePath(tub), ItemPath(kScene1, "Tub", 2));
    EXPECT_NEAR(AlphaOf(tub), 0.0f, 1e-3f);
    Step(45);  // F + 51
    EXPECT_NEAR(AlphaOf(tub), 0.5f, 1e-3f);
    Step(44);  // F + 95
    EXPECT_TRUE(Active("Canvas/Mask"));
    Step();  // F + 96: 1.6 s
    EXPECT_FALSE(Active("Canvas/Mask"));
    EXPECT_NEAR(AlphaOf(tub), 1.0f, 1e-4f);
    EXPECT_FALSE(ps->isPlaying());
}

// Two images overlap here: BG keeps the old picture and fades out while FadeInLayer brings the new
// one in, both over 30 frames. Six frames later BG takes the new picture at full alpha and the
// layer returns to 0, ready for the next change.
TEST_F(Decoration, TheBackgroundCrossFadesInHalfASecondWithTheBurstAndEndsAtSixTenths) {
    OpenScene(kScene1);  // category 0 is the background
    const std::string bg = "Canvas/Washroom/BG";
    const std::string layer = "Canvas/Washroom/BG/FadeInLayer";
    auto* ps = Find("Effects/FinalPS")->GetComponent<eng::ParticleSystem>();
    Tap(Item(1));  // frame F
    EXPECT_TRUE(ps->isPlaying()) << "the burst starts in the frame of the tap";
    EXPECT_TRUE(Active("Canvas/Mask"));
    EXPECT_EQ(SpritePath(layer), ItemPath(kScene1, "Background", 1));
    EXPECT_EQ(SpritePath(bg), "art/bg");

    Step(15);  // F + 15
    EXPECT_NEAR(AlphaOf(bg), 0.5f, 1e-3f);
    EXPECT_NEAR(AlphaOf(layer), 0.5f, 1e-3f);
    Step(15);  // F + 30: 0.5 s
    EXPECT_NEAR(AlphaOf(bg), 0.0f, 1e-4f);
    EXPECT_NEAR(AlphaOf(layer), 1.0f, 1e-4f);
    // The fades ended at F + 30, but the mask stays and BG keeps its old picture, now invisible,
    // through F + 35.
    Step(5);  // F + 35
    EXPECT_TRUE(Active("Canvas/Mask"));
    EXPECT_EQ(SpritePath(bg), "art/bg");
    Step();  // F + 36: 0.6 s
    EXPECT_FALSE(Active("Canvas/Mask"));
    EXPECT_EQ(SpritePath(bg), ItemPath(kScene1, "Background", 1));
    EXPECT_NEAR(AlphaOf(bg), 1.0f, 1e-6f);
    EXPECT_NEAR(AlphaOf(layer), 0.0f, 1e-6f);
}

TEST_F(Decoration, TheMaskSwallowsEveryTapWhileAChangeRuns) {
    struct Change {
        const char* category;
        int frames;  // from the tap until the mask goes
    };
    for (const Change& change : {Change{"Tub", 96}, Change{"Background", 36}}) {
        SCOPED_TRACE(change.category);
        Restart();
        OpenScene(kScene1);
        Tap(kCategories + change.category);
        const int category = Controller()->currentCategoryIndex();
        Tap(Item(1));
        const int small = SoundPlays("SmallTaskDoneSound");
        const int clicks = SoundPlays("ClickSound");
        // Taps on items and categories while the change runs; each takes two frames.
        int frames = 0;
        for (const std::string& target : {Item(4), kCategories + "Mirror", Item(0)}) {
            Tap(target);
            frames += 2;
        }
        EXPECT_EQ(SoundPlays("SmallTaskDoneSound"), small);
        EXPECT_EQ(SoundPlays("ClickSound"), clicks);
        EXPECT_EQ(Controller()->currentImageIndex(), 1);
        EXPECT_EQ(Controller()->currentCategoryIndex(), category);
        // Goes to the last frame with the mask. The three taps used 6 frames, so Tub steps 96 - 6
        // - 1 = 89 to reach F + 95, and Background steps 36 - 6 - 1 = 29 to reach F + 35.
        Step(change.frames - frames - 1);
        ASSERT_TRUE(Active("Canvas/Mask"));
        Step();
        ASSERT_FALSE(Active("Canvas/Mask"));
        Tap(Item(4));
        EXPECT_EQ(SoundPlays("SmallTaskDoneSound"), small + 1) << "taps count again once the change is over";
        EXPECT_EQ(Controller()->currentImageIndex(), 4);
    }
}

// Choosing the picture already shown is no special case: alpha falls to 0 at F + 6 and the mask
// lasts until F + 96, as in any other change. The 100 steps after the first tap let that change
// finish, or the mask would swallow the second tap.
TEST_F(Decoration, TappingTheItemAlreadyShownRunsTheWholeCrossFadeAgain) {
    OpenScene(kScene1);
    Tap(kCategories + "Tub");
    Tap(Item(3));
    Step(100);
    ASSERT_EQ(SpritePath("Canvas/Washroom/TUB"), ItemPath(kScene1, "Tub", 3));
    Tap(Item(3));
    EXPECT_TRUE(Active("Canvas/Mask"));
    Step(6);
    EXPECT_NEAR(AlphaOf("Canvas/Washroom/TUB"), 0.0f, 1e-3f);
    Step(89);
    EXPECT_TRUE(Active("Canvas/Mask"));
    Step();
    EXPECT_FALSE(Active("Canvas/Mask"));
    EXPECT_EQ(SpritePath("Canvas/Washroom/TUB"), ItemPath(kScene1, "Tub", 3));
}

// There is no wait for a scene here: washroom selection has to be active as soon as the helper
// returns, which goes with the direct load checked below.
TEST_F(Decoration, TheBackKeyAndTheHomeButtonLoadWashroomSelectionDirectly) {
    const std::vector<std::pair<const char*, std::function<void(Decoration&)>>> ways = {
        {"back key", [](Decoration& t) { t.PressKey(eng::Key::Escape); }},
        {"back key held", [](Decoration& t) {
             // Held for 20 frames, the key must still give one click and one load, not one for
             // each frame it is down.
             t.input.KeyDown(eng::Key::Escape);
             Step(20);
             t.input.KeyUp(eng::Key::Escape);
             Step();
         }},
        {"home button", [](Decoration& t) { t.Tap("Canvas/Buttons/Home"); }},
    };
    for (auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        Restart();
        trace.clear();
        OpenScene(kScene1);
        const int clicks = SoundPlays("ClickSound");
        const size_t before = SceneLoads().size();
        leave(*this);
        EXPECT_EQ(eng::SceneManager::activeSceneName(), game::kWashroomSelectionScene);
        EXPECT_EQ(SoundPlays("ClickSound"), clicks + 1);
        auto loads = SceneLoads();
        ASSERT_EQ(loads.size(), before + 1) << "one load";
        EXPECT_EQ(loads.back()["name"], game::kWashroomSelectionScene);
        EXPECT_EQ(loads.back()["via"], "direct") << "without the loading screen";
    }
}

// The controller has to react to the press and not to the key being down. The key goes down a
// scene earlier and stays down for 30 frames after the arrival without effect; after a release, a
// new press leaves.
TEST_F(Decoration, ABackKeyHeldSinceAnotherSceneDoesNotLeaveThisOne) {
    OpenScene(game::kWashroomSelectionScene);
    input.KeyDown(eng::Key::Escape);  // pressed in the scene before, still held on arrival
    Step();
    game::SceneChangeController::Change(kScene1, false);
    ASSERT_TRUE(WaitForScene(kScene1));
    Step(30);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), kScene1);
    input.KeyUp(eng::Key::Escape);
    Step();
    PressKey(eng::Key::Escape);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), game::kWashroomSelectionScene);
}

TEST_F(Decoration, ABackPressWhileTheSceneUncoversLeavesAtOnce) {
    OpenScene(game::kWashroomSelectionScene);
    game::SceneChangeController::Change(kScene1, false);
    // This pointer is used across both scene loads, so the changer has to outlive the scenes it
    // changes.
    game::SceneChangeController* changer = game::SceneChangeController::Live();
    ASSERT_NE(changer, nullptr);
    // Runs at most 600 frames, 10 s at 60 per second. Both conditions are needed, as it must be
    // the decoration scene that is being uncovered.
    for (int i = 0; i < 600 && !(eng::SceneManager::activeSceneName() == kScene1 && changer->IsUncovering()); ++i) Step();
    ASSERT_TRUE(changer->IsUncovering());
    Step(20);
    ASSERT_TRUE(changer->IsUncovering());
    const size_t before = SceneLoads().size();
    PressKey(eng::Key::Escape);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), game::kWashroomSelectionScene);
    auto loads = SceneLoads();
    ASSERT_EQ(loads.size(), before + 1);
    EXPECT_EQ(loads.back()["via"], "direct");
    EXPECT_FALSE(changer->IsChanging()) << "the rest of the uncover is cancelled";
}

TEST_F(Decoration, LoadNextLevelGoesThroughTheLoadingScreenAndClearsTheWayBackFlag) {
    OpenScene(kScene1);
    const int clicks = SoundPlays("ClickSound");
    // Raised by hand, because nothing else on this path sets it and the check below would
    // otherwise pass without Next clearing it.
    DecorationController::BackFromPixelArt = true;
    Tap("Canvas/Buttons/Next");
    EXPECT_FALSE(DecorationController::BackFromPixelArt);
    EXPECT_EQ(SoundPlays("ClickSound"), clicks + 1);
    ASSERT_TRUE(WaitForScene(kScene2));
    auto loads = SceneLoads();
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back()["name"], kScene2);
    EXPECT_EQ(loads.back()["via"], "changer");
}

TEST_F(DecorationWithColouring, ColourByNumberRecordsThisSceneAndItsWashroomsPuzzle) {
    struct Case {
        const std::string& scene;
        int puzzle;
    };
    for (const Case& c : {Case{kScene1, 0}, Case{kScene2, 1}}) {
        SCOPED_TRACE(c.scene);
        Restart();
        OpenScene(c.scene);
        // A value that neither case expects, so a puzzle number left unset cannot pass for the
        // first washroom's 0.
        game::TextureListNew::selectedimage = 3;
        const int clicks = SoundPlays("ClickSound");
        Tap("Canvas/Buttons/ColorByNumber");
        EXPECT_EQ(game::TextureListNew::selectedimage, c.puzzle);
        EXPECT_EQ(game::TextureListNew::LastSelectedSceneName.get(), c.scene);
        EXPECT_EQ(SoundPlays("ClickSound"), clicks + 1);
        ASSERT_TRUE(WaitForScene(game::kPixelartScene));
    }
}

TEST_F(DecorationWithColouring, ColourByNumberOpensTheColouringAreaThroughTheLoadingScreen) {
    OpenScene(kScene1);
    Tap("Canvas/Buttons/ColorByNumber");
    ASSERT_TRUE(WaitForScene(game::kPixelartScene));
    auto loads = SceneLoads();
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back()["name"], game::kPixelartScene);
    EXPECT_EQ(loads.back()["via"], "changer");
}

TEST_F(Decoration, TheFixtureScenesMeetTheirContentRequirements) {
    for (const std::string& scene : {kScene1, kScene2}) {
        SCOPED_TRACE(scene);
        Restart();
        OpenScene(scene);
        std::vector<std::string> problems;
        // Walks from each component's own type up through its bases until null, so requirements
        // declared on a base class are checked too. One list gathers the problems of the whole
        // scene.
        for (eng::Component* c : eng::World::FindAll<eng::Component>(true))
            for (const eng::TypeInfo* t = c->Type(); t; t = t->base)
                for (auto& check : t->requirements) check(*c, problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
}

TEST_F(Decoration, AnEmptyControllerReportsWhatItsContentLacks) {
    Step();
    auto* c = eng::World::Create("Controller")->AddComponent<DecorationController>();
    std::vector<std::string> problems;
    for (auto& check : c->Type()->requirements) check(*c, problems);
    for (const char* part : {"Container", "MaskingImage", "MaxPoint", "LoadedSprites", "ShareUpdated", "SavingGallery"}) {
        bool found = false;
        for (auto& p : problems) found = found || p.find(part) != std::string::npos;
        EXPECT_TRUE(found) << part;
    }
    // It starts without content and does nothing more than say so.
    Step(3);
    EXPECT_TRUE(Logged("there are no category buttons"));
    // Called directly with no button pressed, which has to end in a log line and not in a crash.
    c->OnImageClicked();
    c->OnCategoryClick();
    Step(3);
    EXPECT_TRUE(Logged("OnImageClicked without a pressed item button"));
}

}  // namespace
