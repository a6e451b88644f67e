// What each shipped clean-up stage holds against what its script waits for. The scripts compare
// their totals for equality, so a stage with one piece too few or too many never finishes: every
// piece kind a script counts appears exactly as often as its table says, every instrument of the
// stage's chain once, and the lists the script switches on hold exactly those pieces. A washroom
// that ships adds its row.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>

#include "engine/assets/json_scene_source.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "game/stage/game_manager.h"
#include "tests/content/content_checker.h"
#include "tests/content/content_test_support.h"

using namespace content_test;

namespace {

using Counts = std::map<std::string, int>;

struct StageRow {
    const char* scene;
    Counts pieces;  // piece controllers; the kinds not named must be absent
    std::vector<std::string> instruments;
    int startView;  // the one view switched on as the stage starts
    // The lists of GameManager the script switches on, by the controller their pieces carry.
    Counts lists;
    bool basket;  // GameManager.Basket is set (the scripts with cloths switch it off)
    bool particleMove = false;  // PSObj and POPOS are set (scripts 7 and 8)
};

const std::vector<std::string> kPieceKinds = {
    "ItemController",  "FloatingItemController", "WasteController",    "FloatingWasteController", "ClothController",
    "BrickController", "MirrosController",       "TubPartController", "ComodePartController"};

const std::vector<std::string> kChain = {"WebCleanerController",   "DirtCleanerController",
                                         "WaterCleanerController", "WaterSprayerController",
                                         "StainRemoverController", "WallDirtCleanerController"};
const std::vector<std::string> kChainWithoutSprayers = {"WebCleanerController", "DirtCleanerController",
                                                        "WaterCleanerController", "WallDirtCleanerController"};
// The instruments that work by themselves once brought to their target, and the flush chain.
const std::vector<std::string> kAutomatic = {"InsectKillerController", "ToiletCleaner",      "ToiletBrushCleaner",
                                             "ChainController",        "PlasterController",  "PaintRollerController",
                                             "SuctionController"};
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<StageRow> kStages = {
    {"Washroom1CleanUp", {{"ItemController", 2}, {"WasteController", 4}, {"MirrosController", 5}},
     kChainWithoutSprayers, 1, {{"MirrosController", 5}}, false},
    {"Washroom2CleanUp",
     {{"ItemController", 2}, {"WasteController", 5}, {"ClothController", 4}, {"TubPartController", 3},
      {"ComodePartController", 3}},
     kChain, 1, {{"ClothController", 4}, {"TubPartController", 3}, {"ComodePartController", 3}}, true},
    {"Washroom3CleanUp", {{"ItemController", 3}, {"WasteController", 8}, {"BrickController", 6}},
     Plus(kChain, {"InsectKillerController", "ToiletCleaner", "ToiletBrushCleaner", "ChainController",
                   "PlasterController", "PaintRollerController"}),
     1, {{"BrickController", 6}}, false},
    {"Washroom4CleanUp", {{"FloatingItemController", 3}, {"FloatingWasteController", 4}, {"ClothController", 4}},
     Plus(kChain, {"SuctionController"}), 1, {{"ClothController", 4}}, true},
    {"Washroom5CleanUp",
     {{"ItemController", 3}, {"WasteController", 4}, {"ClothController", 4}, {"BrickController", 8}},
     Plus(kChain, {"PlasterController"}), 1, {{"BrickController", 8}}, true},
    {"Washroom6CleanUp",
     {{"ItemController", 3}, {"WasteController", 4}, {"ClothController", 4}, {"MirrosController", 5}},
     kChain, 2, {{"ClothController", 4}, {"MirrosController", 5}}, true},
    {"Washroom7CleanUp", {{"WasteController", 4}, {"ClothController", 4}, {"MirrosController", 6}}, kChain, 2,
     {{"ClothController", 4}, {"MirrosController", 6}}, true, true},
    {"Washroom8CleanUp", {{"WasteController", 4}, {"ClothController", 4}, {"MirrosController", 6}}, kChain, 2,
     {{"ClothController", 4}, {"MirrosController", 6}}, true, true},
};

std::string TypeName(const eng::Component& c) {
    const eng::TypeInfo* t = eng::Registry::Find(std::type_index(typeid(c)));
    return t ? t->name : "?";
}

void Walk(const eng::GameObject& go, const std::function<void(const eng::GameObject&)>& visit) {
    visit(go);
    for (const auto& child : go.children()) Walk(*child, visit);
}

// The piece controller of each object of a list, by kind ("missing" for an empty entry).
Counts KindsOf(const std::vector<eng::Handle<eng::GameObject>>& list) {
    Counts out;
    for (const auto& h : list) {
        const eng::GameObject* go = h.Get();
        std::string kind = "missing";
        if (go)
            for (const auto& c : go->components())
                if (std::find(kPieceKinds.begin(), kPieceKinds.end(), TypeName(*c)) != kPieceKinds.end()) kind = TypeName(*c);
        ++out[kind];
    }
    return out;
}

}  // namespace

TEST(StageCounts, EveryShippedStageHoldsExactlyWhatItsScriptCounts) {
    ContentRun run({BuildContent(), SourceContent()});
    for (const StageRow& row : kStages) {
        SCOPED_TRACE(row.scene);
        std::unique_ptr<eng::Scene> scene;
        eng::LoadReport report = eng::LoadSceneFile(row.scene, &scene);
        ASSERT_TRUE(report.ok() && scene) << report.error;

        Counts found;
        std::vector<const game::GameManager*> managers;
        for (const auto& root : scene->roots())
            Walk(*root, [&](const eng::GameObject& go) {
                for (const auto& c : go.components()) {
                    ++found[TypeName(*c)];
                    if (auto* gm = dynamic_cast<const game::GameManager*>(c.get())) managers.push_back(gm);
                }
            });
        for (const std::string& kind : kPieceKinds) {
            const auto it = row.pieces.find(kind);
            EXPECT_EQ(found[kind], it == row.pieces.end() ? 0 : it->second) << kind;
        }
        for (const std::string& instrument : row.instruments) EXPECT_EQ(found[instrument], 1) << instrument;
        for (const std::string& instrument : Plus(kChain, kAutomatic))
            if (std::find(row.instruments.begin(), row.instruments.end(), instrument) == row.instruments.end())
                EXPECT_EQ(found[instrument], 0) << instrument << " is not among this stage's instruments";

        ASSERT_EQ(managers.size(), 1u);
        const game::GameManager& gm = *managers[0];
        const std::vector<const eng::GameObject*> views = {gm.Scene1.Get(), gm.Scene2.Get(), gm.Scene3.Get()};
        for (int v = 0; v < 3; ++v) {
            ASSERT_NE(views[v], nullptr) << "Scene" << v + 1;
            EXPECT_EQ(views[v]->activeSelf(), v + 1 == row.startView) << "Scene" << v + 1;
        }
        Counts lists;
        for (const auto* list : {&gm.Cloths, &gm.TubParts, &gm.ComodeParts, &gm.Mirrors, &gm.Bricks})
            for (auto& [kind, n] : KindsOf(*list)) lists[kind] += n;
        EXPECT_EQ(lists, row.lists);
        EXPECT_EQ(static_cast<bool>(gm.Basket), row.basket);
        EXPECT_EQ(gm.PSObj && gm.POPOS, row.particleMove);
        EXPECT_NE(gm.FadingImage.Get(), nullptr);
    }
}

TEST(StageCounts, EveryShippedStageHasItsRow) {
    ContentRun run({BuildContent(), SourceContent()});
    for (const std::string& name : SceneNames()) {
        if (!name.starts_with("Washroom") || !name.ends_with("CleanUp")) continue;
        bool listed = false;
        for (const StageRow& row : kStages) listed |= name == row.scene;
        EXPECT_TRUE(listed) << name << " ships without a row in kStages";
    }
}
