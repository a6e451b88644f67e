// A stage scene read from a file (tests/fixtures/game/stage/scenes/Washroom1CleanUp.json): its
// components' fields, one drag of an instrument from the press to the script's next broadcast, and
// the indication registry across scenes.
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/stage/indication_references.h"
#include "tests/game/stage/stage_test_support.h"

namespace stagetest {
namespace {

using eng::GameObject;
using eng::Vec2;

// gm is a plain pointer into the loaded scene, so it holds only until the next load; Enter looks
// it up again.
class StageScene : public StageTest {
public:
    void SetUp() override {
        StageTest::SetUp();
        // The sounds and the loading screen have to exist before the stage's components start, and
        // they are marked to survive the load that follows.
        MakeRunLongObjects();
        Enter();
    }
    void Enter() {
        // The call only asks for the load. Until two frames have passed the new scene's objects
        // are either not there or not started, so nothing may be looked up before that.
        ASSERT_TRUE(eng::SceneManager::LoadScene("Washroom1CleanUp"));
        Step();  // the scene replaces the first one at the end of this frame
        Step();  // and its components start in this one
        gm = eng::World::FindFirst<game::GameManager>();
        ASSERT_NE(gm, nullptr);
    }
    GameObject* Find(const std::string& path) const { return eng::SceneManager::activeScene()->Find(path); }
    StandIn* StandInAt(const std::string& path) const {
        GameObject* go = Find(path);
        return go ? go->GetComponent<StandIn>() : nullptr;
    }
    // The simulated pointer works in screen coordinates, so world positions go through the main
    // camera and the depth is dropped.
    static Vec2 ScreenOf(const GameObject* go) {
        eng::Vec3 p = eng::Camera::main()->WorldToScreenPoint(go->transform().position());
        return {p.x, p.y};
    }
    // The frame of the latest record of that type with that field, or -1.
    long long FrameOf(const std::string& type, const std::string& key, const std::string& value) const {
        // Records are stored in the order they came, so a later match overwrites an earlier one. A
        // record without the key counts as holding an empty value.
        long long frame = -1;
        for (auto& r : Records(type))
            if (r.value(key, "") == value) frame = r.value("frame", -1LL);
        return frame;
    }

    game::GameManager* gm = nullptr;
};

TEST_F(StageScene, TheSceneFileSetsEveryFieldOfTheStageComponents) {
    EXPECT_TRUE(logged.empty()) << logged.front();
    EXPECT_EQ(gm->Scene1->name, "Scene1");
    EXPECT_EQ(gm->Scene2->name, "Scene2");
    EXPECT_EQ(gm->Scene3->name, "Scene3");
    EXPECT_EQ(gm->FadingImage->gameObject().name, "Cover");
    // The size is asserted, not just expected, because the lines after it index into the list.
    ASSERT_EQ(gm->Mirrors.size(), 5u);
    for (size_t i = 0; i < gm->Mirrors.size(); ++i) EXPECT_EQ(gm->Mirrors[i]->name, "Mirror" + std::to_string(i + 1));
    ASSERT_EQ(gm->ObjectsToSettOffAfterCompletion.size(), 2u);
    EXPECT_EQ(gm->ObjectsToSettOffAfterCompletion[1]->name, "Leftover2");
    // This scene has neither object, and the fields must stay unset.
    EXPECT_FALSE(gm->PSObj.IsSet());
    EXPECT_FALSE(gm->Basket.IsSet());

    auto* hint = Find("Canvas/HintButton")->GetComponent<game::HintButtonController>();
    EXPECT_EQ(hint->GM.Get(), gm);
    auto* registry = game::IndicationReferences::instance->Get();
    ASSERT_NE(registry, nullptr);
    const std::vector<std::pair<eng::Handle<GameObject>*, const char*>> indications = {
        {&registry->WebCleanerIndication, "Web"},     {&registry->DirtCleanerIndication, "Dirt"},
        {&registry->WaterCleanerIndication, "Water"}, {&registry->SprayIndication, "Spray"},
        {&registry->StainRemoverIndication, "Stain"}, {&registry->WallDirtIndication, "WallDirt"}};
    for (auto& [field, name] : indications) EXPECT_EQ((*field)->name, name);
    auto* piece = Find("Canvas/Scene1/DirtCleaner")->GetComponent<StandInPiece>();
    // The list belongs to the base class of the piece, so this also shows that the scene file can
    // fill inherited fields.
    ASSERT_EQ(piece->CompletionParticlesUI.size(), 3u);
    EXPECT_EQ(piece->CompletionParticlesUI[2]->gameObject().name, "Burst2");
}

TEST_F(StageScene, OneDragOfTheDirtCleanerMovesTheScriptOnAtTheEndOfThatFrame) {
    // Two items and four pieces of trash are what script 1 waits for before it calls the web
    // cleaner. The completions are raised directly, and the step after them lets the script move
    // on.
    for (int i = 1; i <= 2; ++i) StandInAt("Canvas/Scene1/Item" + std::to_string(i))->Complete();
    for (int i = 1; i <= 4; ++i) StandInAt("Canvas/Scene1/Trash" + std::to_string(i))->Complete();
    Step();
    StandInAt("Canvas/Scene1/WebCleaner")->Complete();
    Step();
    // The whole list is compared, so an extra or repeated broadcast fails as well. Without this
    // state the drag below would mean nothing, hence the assertion.
    ASSERT_EQ(EventArgs("GameManager.NewTool"), (std::vector<std::string>{"WebCleaner", "DirtCleaner"}));
    EXPECT_EQ(StandInAt("Canvas/Scene1/DirtCleaner")->calledIn, 1);
    EXPECT_EQ(gm->CurrentlyActiveToolName, "Dirt");

    GameObject* cleaner = Find("Canvas/Scene1/DirtCleaner");
    GameObject* spot = Find("Canvas/Scene1/DirtSpot");
    auto* piece = cleaner->GetComponent<StandInPiece>();
    const Vec2 from = ScreenOf(cleaner), to = ScreenOf(spot);
    input.Press(from);
    Step();
    long long doneFrame = -1;
    // The pointer covers a thirtieth of the way per frame, so i = 15 puts it halfway. The loop
    // stops in the frame that records the completion, and the checks below therefore see the state
    // at the end of that very frame.
    for (int i = 1; i <= 30 && doneFrame < 0; ++i) {
        input.MoveTo(from + (to - from) * (i / 30.0f));
        Step();
        doneFrame = FrameOf("event", "name", "DirtCleanerController.DelegateObject");
    }
    // Still -1 if the pointer came all the way and the piece never reached the spot.
    ASSERT_GT(doneFrame, 0);
    EXPECT_TRUE(gm->IsDirtRemoved);
    // Equal frame numbers show that the sound and the next broadcast came in the frame of the
    // completion, not one later.
    EXPECT_EQ(FrameOf("sound", "source", "TaskDoneSound"), doneFrame);
    EXPECT_EQ(FrameOf("event", "arg", "WaterCleaner"), doneFrame);
    EXPECT_EQ(gm->CurrentlyActiveToolName, "WaterCleaner");
    // The piece lets go of itself when it finishes, although the pointer is still held down.
    EXPECT_FALSE(game::InputHandler::SelectedReference->IsSet());
    EXPECT_FALSE(cleaner->GetComponent<eng::Button>()->interactable);

    // The burst plays at the midpoint of the spot's markers, in front of the picture.
    int playing = 0;
    for (auto& effect : piece->CompletionParticlesUI) {
        if (!effect->isPlaying()) continue;
        ++playing;
        const eng::Vec3 m0 = spot->child(0)->transform().position(), m1 = spot->child(1)->transform().position();
        const eng::Vec3 at = effect->transform().position();
        EXPECT_NEAR(at.x, (m0.x + m1.x) / 2, 1e-5);
        EXPECT_NEAR(at.y, (m0.y + m1.y) / 2, 1e-5);
        // The depth is compared exactly because it is a set value, while x and y are computed and
        // need a tolerance.
        EXPECT_EQ(at.z, -9);
    }
    // The piece has three bursts, and one completion may use up only one of them.
    EXPECT_EQ(playing, 1);

    // Out of the player's hand: the rest of the hold and its release reach it no more.
    const size_t heard = piece->heard.size();
    Step(3);
    input.Release();
    Step(2);
    // A release that still reached the piece would add "left" to the list, which would make it
    // longer and change its last entry.
    EXPECT_EQ(piece->heard.size(), heard);
    EXPECT_EQ(piece->heard.back(), "dragged");
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(StageScene, TheIndicationRegistryIsTheOneOfTheStageThatStartedLast) {
    auto* first = game::IndicationReferences::instance->Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, eng::World::FindFirst<game::IndicationReferences>());
    ASSERT_TRUE(eng::SceneManager::LoadScene("WashroomSelection"));
    Step();
    // The static handle outlives the scene, so it must report that its object is gone when the
    // next scene has no registry.
    EXPECT_FALSE(game::IndicationReferences::instance->IsLive());
    Enter();
    auto* second = game::IndicationReferences::instance->Get();
    ASSERT_NE(second, nullptr);
    // The comparison is with the registry found in the world, not with first, whose object went
    // with its scene.
    EXPECT_EQ(second, eng::World::FindFirst<game::IndicationReferences>());
}

}  // namespace
}  // namespace stagetest
