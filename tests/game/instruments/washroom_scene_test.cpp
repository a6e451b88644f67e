// A washroom stage read from a scene file (tests/fixtures/game/instruments/scenes/Washroom1CleanUp
// .json) with the real piece and instrument controllers and the real stage script: every field
// the file sets, every requirement the content meets, and the whole first washroom played through
// with the scripted pointer up to the load of its decoration scene.
#include <filesystem>

#include "engine/render/png_codec.h"
#include "game/instruments/dirt_cleaner_controller.h"
#include "game/instruments/mirros_controller.h"
#include "game/instruments/wall_dirt_cleaner_controller.h"
#include "game/instruments/water_cleaner_controller.h"
#include "game/instruments/web_cleaner_controller.h"
#include "game/stage/game_manager.h"
#include "game/stage/item_controller.h"
#include "game/stage/waste_controller.h"
#include "tests/game/instruments/instrument_test_support.h"

namespace instrtest {
namespace {

const std::string kFixtures = std::string(WR_SOURCE_DIR) + "/tests/fixtures/game/instruments";
// The sprites the scene names are made here, as the build makes the shipped art.
const std::string kSprites = std::string(WR_BINARY_DIR) + "/test_content/instruments";

class WashroomScene : public stagetest::StageTest {
public:
    void SetUp() override {
        StageTest::SetUp();
        std::filesystem::create_directories(kSprites + "/art");
        for (const char* name : {"cleaner", "brush1", "brush2", "brush3"}) {
            eng::Picture picture(8, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, {1, 1, 1, 1});
            ASSERT_TRUE(eng::SavePng(picture, kSprites + "/art/" + name + ".png"));
        }
        // The stage fixtures come last for the decoration scene the stage finishes with.
        eng::SetContentRoots({kSprites, kFixtures, stagetest::kFixtures});
        MakeRunLongObjects();
        AddInstrumentSounds();
        ASSERT_TRUE(eng::SceneManager::LoadScene("Washroom1CleanUp"));
        Step();
        Step();
        gm = eng::World::FindFirst<game::GameManager>();
        ASSERT_NE(gm, nullptr);
    }

    static GameObject* Find(const std::string& path) {
        GameObject* go = eng::SceneManager::activeScene()->Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    static Vec2 Screen(Vec3 world) {
        Vec3 s = eng::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void PressOn(const std::string& path) {
        input.Press(Screen(Find(path)->transform().position()));
        Step();
    }
    void MoveTo(Vec3 world, int frames = 1) {
        input.MoveTo(Screen(world));
        Step(frames);
    }
    void Lift() {
        input.Release();
        Step();
    }
    // Picks up a piece and drags it onto the target at `path` in a few frames.
    void PutOn(const std::string& piece, const std::string& path) {
        PressOn(piece);
        const Vec3 from = Find(piece)->transform().position();
        const Vec3 to = Find(path)->transform().position();
        for (int f = 1; f <= 6; ++f) MoveTo(from + (to - from) * (f / 6.0f));
        Lift();
    }
    // Picks up an instrument with the mouse and holds its tip on each spot in turn for `frames`
    // frames; with the mouse a held cleaner's tip is under the pointer.
    void Wipe(const std::string& instrument, const std::vector<std::string>& spots, int frames) {
        PressOn("Canvas/Scene1/" + instrument);
        for (const std::string& spot : spots) MoveTo(Find("Canvas/Scene1/" + spot)->transform().position(), frames);
        Lift();
    }

    int LogLines(const std::string& text) const {
        int n = 0;
        for (auto& r : Records("log")) n += r.value("text", "") == text;
        return n;
    }

    game::GameManager* gm = nullptr;
};

TEST_F(WashroomScene, TheSceneFileSetsTheControllersFieldsAndMeetsEveryRequirement) {
    EXPECT_TRUE(logged.empty()) << logged.front();
    auto* item = Find("Canvas/Scene1/Item1")->GetComponent<game::ItemController>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ReferenceItem->gameObject().name, "Item1Place");
    EXPECT_EQ(item->CompletionParticlesUI.size(), 3u);
    EXPECT_EQ(item->DefaultPosition, (Vec3{-600, 300, 0}));
    const auto wastes = eng::World::FindAll<game::WasteController>();
    ASSERT_EQ(wastes.size(), 4u);
    for (auto* w : wastes) {
        EXPECT_EQ(w->gameObject().name, "Trash");
        EXPECT_EQ(w->DustBin->gameObject().name, "DustBin");
        EXPECT_TRUE(Near(w->DustBinPosition, {-922, -486, 0}));
        EXPECT_EQ(w->DustBinDefaultPosition, (Vec3{-1100, -486, 0}));
    }
    auto* web = Find("Canvas/Scene1/WebCleaner")->GetComponent<game::WebCleanerController>();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->CobWebs.size(), 2u);
    EXPECT_EQ(web->tempCobwebs.size(), 2u);
    EXPECT_EQ(web->AnimatedSprites.size(), 3u);
    EXPECT_NE(web->DefaultSprite, nullptr);
    EXPECT_EQ(web->HandDefaultPositionInCamera, (Vec3{-700, -450, 0}));
    auto* dirt = Find("Canvas/Scene1/DirtCleaner")->GetComponent<game::DirtCleanerController>();
    ASSERT_NE(dirt, nullptr);
    EXPECT_EQ(dirt->DirtParticles.size(), 2u);
    EXPECT_EQ(dirt->DirtParticles[1]->gameObject().name, "DirtEffect2");
    EXPECT_EQ(Find("Canvas/Scene1/WaterCleaner")->GetComponent<game::WaterCleanerController>()->Waters.size(), 1u);
    EXPECT_EQ(Find("Canvas/Scene1/WallDirtCleaner")->GetComponent<game::WallDirtCleanerController>()->WallDirts.size(),
              1u);
    auto* mirror = Find("Canvas/Scene3/Mirror3")->GetComponent<game::MirrosController>();
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->ReferenceItemForDistance->gameObject().name, "MirrorPlace3");

    std::vector<game::InstrumentBaseController*> all;
    for (auto& root : eng::SceneManager::activeScene()->roots()) root->GetComponentsInChildren(all, true);
    EXPECT_EQ(all.size(), 2u + 4u + 4u + 5u);
    for (auto* c : all) {
        std::vector<std::string> problems = InstrumentTest::Problems(*c);
        EXPECT_TRUE(problems.empty()) << c->gameObject().Path() << ": " << problems.front();
    }
}

TEST_F(WashroomScene, TheFirstWashroomIsPlayedThroughWithTheRealControllersToItsDecorationScene) {
    // The sorting: the hint first, then the two items and the four pieces of waste.
    gm->OnHintClick();
    EXPECT_TRUE(eng::Tweens::IsTweening(Find("Canvas/Scene1/Item1"), "HintTween"));
    PutOn("Canvas/Scene1/Item1", "Canvas/Scene1/Item1Place");
    PutOn("Canvas/Scene1/Item2", "Canvas/Scene1/Item2Place");
    EXPECT_EQ(gm->TotalItemsRepositioned, 2);
    for (auto* waste : eng::World::FindAll<game::WasteController>()) {
        input.Press(Screen(waste->transform().position()));
        Step();
        StepSeconds(0.3);  // the bin comes out
        MoveTo({-922, -486, 0});
        Lift();
        StepSeconds(1.0);
    }
    EXPECT_EQ(gm->TotalWasteRemoved, 4);
    EXPECT_EQ(EventArgs("GameManager.NewTool"), (std::vector<std::string>{"WebCleaner"}));
    EXPECT_EQ(gm->CurrentlyActiveToolName, "CobWebs");

    // The wipe cleaners, each called in by the script when the one before has finished.
    StepSeconds(1.5);
    EXPECT_TRUE(Find("Canvas/Indications/Web")->activeSelf());
    Wipe("WebCleaner", {"CobWeb1", "CobWeb2"}, 100);
    EXPECT_TRUE(gm->IsCobWebRemoved);
    StepSeconds(1.5);
    Wipe("DirtCleaner", {"Dirt1", "Dirt2"}, 100);
    EXPECT_TRUE(gm->IsDirtRemoved);
    StepSeconds(1.5);
    Wipe("WaterCleaner", {"Puddle1"}, 100);
    EXPECT_TRUE(gm->IsWaterRemoved);
    StepSeconds(1.5);
    Wipe("WallDirtCleaner", {"WallDirt1"}, 50);
    EXPECT_TRUE(gm->IsWallDirtRemoved);
    EXPECT_EQ(EventArgs("GameManager.NewTool"),
              (std::vector<std::string>{"WebCleaner", "DirtCleaner", "WaterCleaner", "WallDirtCleaner"}));
    EXPECT_EQ(LogLines("Playing"), 2) << "the mop and the wall-dirt cleaner each started their sound once";
    StepSeconds(1.0);
    for (const char* name : {"WebCleaner", "DirtCleaner", "WaterCleaner", "WallDirtCleaner"}) {
        EXPECT_TRUE(Near(Find(std::string("Canvas/Scene1/") + name)->transform().position(), {-1100, -300, 0}))
            << name << " has left the view";
    }

    // The mirrors, in the third view after the fade.
    StepSeconds(1.5);
    ASSERT_TRUE(Find("Canvas/Scene3")->activeSelf());
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        PutOn("Canvas/Scene3/Mirror" + n, "Canvas/Scene3/MirrorPlace" + n);
    }
    EXPECT_EQ(gm->TotalMirrorApplied, 5);
    StepSeconds(3.0);
    bool decoration = false;
    for (auto& r : Records("scene"))
        decoration |= r.value("name", "") == "Washroom1DressUp" && r.value("event", "") == "load_start";
    EXPECT_TRUE(decoration) << "the stage goes on to its decoration scene";
    EXPECT_TRUE(logged.empty()) << logged.front();
}

}  // namespace
}  // namespace instrtest
