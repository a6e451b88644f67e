// The picture retainers: each washroom keeps the pictures chosen for its parts across scene changes
// for the run of the app, and a fresh run starts from the scenes' own pictures.
#include <functional>
#include <set>

#include "engine/core/registry.h"
#include "game/decoration/image_retainer.h"
#include "tests/game/decoration/decoration_test_support.h"

namespace {

using decotest::DecorationTest;
using game::ImageRetainer;

// One row of the table: the registered type name, a function that adds that retainer to an object,
// and the part names it must report. Tests match parts, images and sprites by position, so the
// order matters.
struct RetainerCase {
    const char* type;
    std::function<ImageRetainer*(eng::GameObject*)> add;
    std::vector<std::string> parts;  // in restore order
};

// Gives every retainer class the same signature, so that the table can hold them side by side and
// the tests can work through the base class alone.
template <class T>
ImageRetainer* Add(eng::GameObject* go) {
    return go->AddComponent<T>();
}

// The rows differ in more than length: Scene3 has no MIRROR, and Scene4 has MACHINE where others
// have SINK. TUB and BG come first in each row, and the test with the empty sprite relies on that
// when it uses indexes 0 and 1.
const std::vector<RetainerCase> kRetainers = {
    {"ImageRetainerScene1", Add<game::ImageRetainerScene1>, {"TUB", "BG", "SINK", "MIRROR"}},
    {"ImageRetainerScene2", Add<game::ImageRetainerScene2>, {"TUB", "BG", "SINK", "MIRROR", "COMODE"}},
    {"ImageRetainerScene3", Add<game::ImageRetainerScene3>, {"TUB", "BG", "SINK", "COMODE"}},
    {"ImageRetainerScene4", Add<game::ImageRetainerScene4>, {"TUB", "BG", "MACHINE", "COMODE"}},
    {"ImageRetainerScene5", Add<game::ImageRetainerScene5>, {"TUB", "BG", "SINK", "MIRROR", "COMODE"}},
    {"ImageRetainerScene6", Add<game::ImageRetainerScene6>, {"TUB", "BG", "SINK", "MIRROR", "COMODE", "TABLE"}},
    {"ImageRetainerScene7", Add<game::ImageRetainerScene7>,
     {"TUB", "BG", "SINK", "MIRROR", "COMODE", "TABLE", "PODA"}},
    {"ImageRetainerScene8", Add<game::ImageRetainerScene8>, {"TUB", "BG", "SINK", "MIRROR", "COMODE", "TABLE"}},
};

// Each call makes a new sprite, and sprites are compared by pointer, so two of them are equal only
// if they are the same object. The picture's size and content play no part.
std::shared_ptr<eng::Sprite> MakeSprite() { return eng::Sprite::Create(std::make_shared<eng::Picture>(2, 2)); }

// An object holding one image per part, each showing its own new sprite, and the retainer bound to
// them. The retainer is added while the object is off, so it starts when the test switches it on.
struct Washroom {
    eng::GameObject* root = nullptr;
    ImageRetainer* retainer = nullptr;
    std::vector<eng::Image*> images;
    std::vector<std::shared_ptr<eng::Sprite>> own;
};

// Parts() hands out pointers to the retainer's image references, so writing through them binds the
// new images just as scene content would. The vectors images and own are filled in the same order
// as Parts(), which lets the tests use one index for all of them.
Washroom Build(const RetainerCase& rc) {
    Washroom w;
    w.root = eng::World::Create(rc.type);
    w.root->SetActive(false);
    w.retainer = rc.add(w.root);
    auto parts = w.retainer->Parts();
    for (auto& part : parts) {
        auto* go = eng::World::Create(part.name, w.root, true);
        auto* image = go->AddComponent<eng::Image>();
        image->sprite = MakeSprite();
        *part.image = eng::Handle<eng::Image>(image);
        w.images.push_back(image);
        // A second reference to the scene's own sprite, so it can still be compared after the
        // image has been given another one.
        w.own.push_back(image->sprite);
    }
    return w;
}

class Retainer : public DecorationTest {};

TEST_F(Retainer, EachClassKeepsItsTablesPartsInRestoreOrder) {
    // Collects the addresses of the kept sprites across all classes. insert() reports false for an
    // address already seen, so a slot shared by two parts or by two classes fails the test.
    std::set<const void*> statics;
    for (const RetainerCase& rc : kRetainers) {
        SCOPED_TRACE(rc.type);
        Step();
        Washroom w = Build(rc);
        auto parts = w.retainer->Parts();
        ASSERT_EQ(parts.size(), rc.parts.size());
        const eng::TypeInfo* type = eng::Registry::Find(rc.type);
        ASSERT_TRUE(type);
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].name, rc.parts[i]);
            // Scene content sets the references by field name, so a part whose name is not a
            // registered field could not be bound from there.
            EXPECT_TRUE(type->FindField(rc.parts[i])) << "the content sets " << rc.parts[i];
            EXPECT_TRUE(statics.insert(parts[i].kept).second) << "each class has sprites of its own";
        }
        eng::World::Destroy(w.root);
        Step();
    }
}

TEST_F(Retainer, LeavingKeepsEveryPictureAndComingBackShowsThem) {
    // The rows run one after another without a restart. "Nothing kept yet" still holds for each
    // row because its class has slots of its own, which the earlier rows did not fill.
    for (const RetainerCase& rc : kRetainers) {
        SCOPED_TRACE(rc.type);
        Step();
        Washroom first = Build(rc);
        first.root->SetActive(true);
        // Nothing kept yet: the scene's own pictures stay.
        for (size_t i = 0; i < first.images.size(); ++i) EXPECT_EQ(first.images[i]->sprite, first.own[i]);
        std::vector<std::shared_ptr<eng::Sprite>> chosen;
        // The assignment yields the image's sprite, so the image and the list end up with the same
        // object.
        for (auto* image : first.images) chosen.push_back(image->sprite = MakeSprite());
        eng::World::Destroy(first.root);  // the scene is left
        Step();

        Washroom second = Build(rc);
        // The second washroom was built with new sprites, so a match with the chosen ones can only
        // come from the kept slots. No frame passes between switching on and checking: the restore
        // has to happen during activation.
        second.root->SetActive(true);
        for (size_t i = 0; i < second.images.size(); ++i) EXPECT_EQ(second.images[i]->sprite, chosen[i]) << rc.parts[i];
        eng::World::Destroy(second.root);
        Step();
    }
}

TEST_F(Retainer, AnEmptyKeptSpriteLeavesTheScenesOwnPicture) {
    const RetainerCase& rc = kRetainers[0];
    Step();
    Washroom first = Build(rc);
    first.root->SetActive(true);
    // Index 1 is BG. Its slot is left empty while TUB gets a sprite, so on return TUB shows the
    // kept picture and BG shows what the second scene brought along. Restoring the empty slot
    // would blank the background.
    first.images[1]->sprite = nullptr;  // the background was changed to an item without a picture
    auto tub = first.images[0]->sprite = MakeSprite();
    eng::World::Destroy(first.root);
    Step();
    Washroom second = Build(rc);
    second.root->SetActive(true);
    EXPECT_EQ(second.images[0]->sprite, tub);
    EXPECT_EQ(second.images[1]->sprite, second.own[1]);
}

TEST_F(Retainer, AFreshRunForgetsEveryKeptPicture) {
    for (const RetainerCase& rc : kRetainers) {
        SCOPED_TRACE(rc.type);
        Restart();
        Step();
        Washroom first = Build(rc);
        first.root->SetActive(true);
        for (auto* image : first.images) image->sprite = MakeSprite();
        // The slots are static and outlive the retainer, so their addresses are collected now,
        // while there is still an object to ask for its parts.
        std::vector<game::KeptSprite*> kept;
        for (auto& part : first.retainer->Parts()) kept.push_back(part.kept);
        eng::World::Destroy(first.root);
        Step();
        // Without this check the test would also pass if nothing had ever been kept.
        for (auto* k : kept) ASSERT_TRUE(k->get()) << "kept while the run lasts";
        Restart();
        Step();
        Washroom second = Build(rc);
        // Checked before the object is switched on, so the slots are seen as the restart left
        // them, untouched by the new retainer's start.
        for (auto& part : second.retainer->Parts()) EXPECT_FALSE(part.kept->get()) << part.name;
        second.root->SetActive(true);
        for (size_t i = 0; i < second.images.size(); ++i) EXPECT_EQ(second.images[i]->sprite, second.own[i]);
    }
}

const std::string kScene1 = "Washroom1DressUp";
const std::string kScene2 = "Washroom2DressUp";
// Item indexes count from 0 but the objects are named from 1: Item(3) is "Item 4". ItemPath takes
// the same index from 0, so the tapped item and the expected picture use one number.
std::string Item(int i) { return "Canvas/Container/Items/Item " + std::to_string(i + 1); }

TEST_F(Retainer, TheDecorationSceneShowsTheChosenPicturesAfterAnotherSceneButNotAfterARestart) {
    OpenScene(kScene1);
    Tap(Item(3));  // background item 3
    Step(40);
    Tap("Canvas/Container/Categories/Tub");
    Tap(Item(2));
    Step(100);
    const std::string bg = game::DecorationController::ItemPath(kScene1, "Background", 3);
    const std::string tub = game::DecorationController::ItemPath(kScene1, "Tub", 2);
    ASSERT_EQ(SpritePath("Canvas/Washroom/BG"), bg);
    ASSERT_EQ(SpritePath("Canvas/Washroom/TUB"), tub);

    // Away to washroom selection, to the other decoration scene, and back.
    Tap("Canvas/Buttons/Home");
    ASSERT_TRUE(WaitForScene(game::kWashroomSelectionScene));
    game::SceneChangeController::Change(kScene2, false);
    ASSERT_TRUE(WaitForScene(kScene2));
    // Washroom 1 has a chosen tub at this point, so seeing the plain tub here shows that the
    // choice did not leak into the other scene.
    EXPECT_EQ(SpritePath("Canvas/Washroom/TUB"), "art/tub") << "each washroom keeps its own pictures";
    game::SceneChangeController::Change(kScene1, false);
    ASSERT_TRUE(WaitForScene(kScene1));
    EXPECT_EQ(SpritePath("Canvas/Washroom/BG"), bg);
    EXPECT_EQ(SpritePath("Canvas/Washroom/TUB"), tub);
    // These two were never changed, and they come back with the scene's pictures.
    EXPECT_EQ(SpritePath("Canvas/Washroom/SINK"), "art/sink");
    EXPECT_EQ(SpritePath("Canvas/Washroom/MIRROR"), "art/mirror");

    Restart();
    OpenScene(kScene1);
    EXPECT_EQ(SpritePath("Canvas/Washroom/BG"), "art/bg");
    EXPECT_EQ(SpritePath("Canvas/Washroom/TUB"), "art/tub");
}

TEST_F(Retainer, AMissingImageReferenceIsReportedAndKeepsNothing) {
    Step();
    // No image is bound, so each of the four parts of this class adds one problem. Destroying it
    // afterwards must cope with the empty references and leave the slots empty.
    auto* retainer = eng::World::Create("Retainer")->AddComponent<game::ImageRetainerScene4>();
    std::vector<std::string> problems;
    for (auto& check : retainer->Type()->requirements) check(*retainer, problems);
    EXPECT_EQ(problems.size(), 4u);
    eng::World::Destroy(&retainer->gameObject());
    Step();
    EXPECT_FALSE(game::ImageRetainerScene4::_MACHINE.get());
}

}  // namespace
