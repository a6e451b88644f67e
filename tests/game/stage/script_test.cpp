// The eight stage scripts, each driven through its table by stand-in completions: what it
// broadcasts, which hint it offers, which views and pieces it switches (and whether behind the
// cover), and which decoration scene it finishes with.
#include "tests/game/stage/stage_run.h"

namespace stagetest {
namespace {

// One step of a script's timetable. The completions are raised back to back with no frame between
// them, then the stage runs on by itself. An empty complete list records what the script does from
// the start alone, such as offering its first hint.
struct Batch {
    // Stand-ins to complete, by controller class and count, before the frames run.
    std::vector<std::pair<std::string, int>> complete;
    // What the script does in answer, until it waits again.
    std::vector<std::string> expect;
};

// The batches run in order within one stage run, so each one starts from the state its predecessor
// left. Only the first starts from a fresh stage.
struct ScriptCase {
    int stage;
    std::vector<Batch> batches;
};

// The cleaning chain from the cobweb step to the wall-dirt step. `sprayerHint` is the hint name
// of the sprayer step; `stainHint` the one the stain-remover step sets, if it sets one.
std::vector<Batch> Chain(bool sprayers, const std::string& sprayerHint, std::optional<std::string> stainHint) {
    // These two steps are the same in all eight scripts. The web cleaner's own broadcast is
    // expected by the caller, in the batch before the chain.
    std::vector<Batch> b = {
        {{{"WebCleanerController", 1}}, {"tool:DirtCleaner", "hint:Dirt"}},
        {{{"DirtCleanerController", 1}}, {"tool:WaterCleaner", "hint:WaterCleaner"}},
    };
    // Without the sprayer and the stain remover the water cleaner leads straight to the wall dirt,
    // which gives three batches instead of five.
    if (!sprayers) {
        b.push_back({{{"WaterCleanerController", 1}}, {"tool:WallDirtCleaner", "hint:WallDirt"}});
        return b;
    }
    // An empty sprayerHint gives the entry "hint:", which is how the log shows that the water
    // cleaner's hint was taken away.
    b.push_back({{{"WaterCleanerController", 1}}, {"tool:WaterSprayer", "hint:" + sprayerHint}});
    std::vector<std::string> stain = {"tool:StainRemover"};
    // The log has a hint entry only when the name changes, so setting the same hint again must not
    // be expected. Script 2 goes from "" to "" and expects the tool alone. Script 8 goes from
    // "WaterSprayer" to "" and expects "hint:" too. With nullopt the earlier hint stays and
    // nothing is logged.
    if (stainHint && *stainHint != sprayerHint) stain.push_back("hint:" + *stainHint);
    b.push_back({{{"WaterSprayerController", 1}}, stain});
    b.push_back({{{"StainRemoverController", 1}}, {"tool:WallDirtCleaner", "hint:WallDirt"}});
    return b;
}

// The first list is taken by value, so the batches are appended to a copy and both arguments stay
// usable. The cases nest it twice: opening plus chain, then the steps particular to the script.
std::vector<Batch> Join(std::vector<Batch> a, const std::vector<Batch>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ScriptTest, EachScriptBroadcastsHintsAndSwitchesInTheOrderOfItsTable) {
    const std::string opening = "hint:ItemsAndTrashAndCloth";
    // The counts say how many pieces are completed together, not how many the stage holds. Script
    // 1 switches on six mirrors and goes on after five, while scripts 7 and 8 complete all six.
    // Likewise script 3 completes six of its eight bricks and script 5 all eight. A tool without a
    // hint entry beside it leaves the hint as it was.
    const std::vector<ScriptCase> cases = {
        {1, Join(Join({{{}, {opening}},
                       {{{"ItemController", 2}, {"WasteController", 4}}, {"tool:WebCleaner", "hint:CobWebs"}}},
                      Chain(false, "", std::nullopt)),
                 {{{{"WallDirtCleanerController", 1}}, {"hint:", "Scene1 off@dark", "Scene3 on@dark", "Mirror on x6"}},
                  {{{"MirrosController", 5}},
                   {"Leftover off@dark x2", "Scene3 off@dark", "Scene1 on@dark", "load:Washroom1DressUp@dark"}}})},
        {2, Join(Join({{{}, {opening}},
                       {{{"ItemController", 2}, {"WasteController", 5}, {"ClothController", 4}},
                        {"tool:WebCleaner", "hint:CobWebs"}}},
                      Chain(true, "", "")),
                 {{{{"WallDirtCleanerController", 1}}, {"hint:", "Scene1 off@dark", "Scene2 on@dark", "TubPart on x3"}},
                  {{{"TubPartController", 3}}, {"Scene2 off@dark", "Scene3 on@dark", "ComodePart on x3"}},
                  {{{"ComodePartController", 3}},
                   {"Leftover off@dark x2", "Scene3 off@dark", "Scene1 on@dark", "load:Washroom2DressUp@dark"}}})},
        {3, Join(Join({{{}, {opening}},
                       {{{"ItemController", 3}, {"WasteController", 8}}, {"tool:WebCleaner", "hint:CobWebs"}}},
                      Chain(true, "", std::nullopt)),
                 {{{{"WallDirtCleanerController", 1}}, {"hint:", "Scene1 off@dark", "Scene2 on@dark", "tool:InsectKiller"}},
                  {{{"InsectKillerController", 1}}, {"tool:ToiletCleaner"}},
                  {{{"ToiletCleaner", 1}}, {"tool:ToiletBrushCleaner"}},
                  {{{"ToiletBrushCleaner", 1}}, {"tool:FlushOut"}},
                  {{{"ChainController", 1}}, {"Scene2 off@dark", "Scene3 on@dark", "Brick on x8"}},
                  {{{"BrickController", 6}}, {"tool:Plaster"}},
                  {{{"PlasterController", 1}}, {"tool:Roller"}},
                  {{{"PaintRollerController", 1}},
                   {"Leftover off@dark x2", "Scene3 off@dark", "Scene1 on@dark", "load:Washroom3DressUp@dark"}}})},
        // The flooded washroom never changes its view and switches nothing off.
        {4, Join(Join({{{}, {opening}},
                       {{{"FloatingItemController", 3}, {"FloatingWasteController", 4}}, {"tool:SuctionPipe", "hint:"}},
                       {{{"SuctionController", 1}}, {"tool:Basket"}},
                       {{{"ClothController", 4}}, {"tool:WebCleaner", "hint:CobWebs"}}},
                      Chain(true, "", std::nullopt)),
                 {{{{"WallDirtCleanerController", 1}}, {"hint:", "load:Washroom4DressUp@dark"}}})},
        // The fifth loads its decoration scene at the eighth tile, without a cover.
        {5, Join(Join({{{}, {"tool:Basket", opening}},
                       {{{"ItemController", 3}, {"WasteController", 4}, {"ClothController", 4}},
                        {"tool:WebCleaner", "hint:CobWebs"}}},
                      Chain(true, "", std::nullopt)),
                 {{{{"WallDirtCleanerController", 1}}, {"hint:", "Scene2 off@dark", "Scene3 on@dark", "tool:Plaster"}},
                  {{{"PlasterController", 1}}, {"Brick on x8"}},
                  {{{"BrickController", 8}}, {"load:Washroom5DressUp"}}})},
        {6, Join(Join({{{}, {"tool:Basket", opening}},
                       {{{"ItemController", 3}, {"WasteController", 4}, {"ClothController", 4}},
                        {"tool:WebCleaner", "hint:CobWebs"}}},
                      Chain(true, "WaterSprayer", std::nullopt)),
                 {{{{"WallDirtCleanerController", 1}}, {"hint:", "Scene2 off@dark", "Scene3 on@dark", "Mirror on x6"}},
                  {{{"MirrosController", 5}}, {"Scene3 off@dark", "Scene1 on@dark", "load:Washroom6DressUp@dark"}}})},
        {7, Join(Join({{{}, {"tool:Basket", opening}},
                       {{{"WasteController", 4}, {"ClothController", 4}}, {"tool:WebCleaner", "hint:CobWebs"}}},
                      Chain(true, "WaterSprayer", std::nullopt)),
                 {{{{"WallDirtCleanerController", 1}},
                   {"hint:", "Scene2 off@dark", "Scene3 on@dark", "PSObj off@dark", "Mirror on x6"}},
                  {{{"MirrosController", 6}}, {"Scene3 off@dark", "Scene1 on@dark", "load:Washroom7DressUp@dark"}}})},
        {8, Join(Join({{{}, {"tool:Basket", opening}},
                       {{{"WasteController", 4}, {"ClothController", 4}}, {"tool:WebCleaner", "hint:CobWebs"}}},
                      Chain(true, "WaterSprayer", "")),
                 {{{{"WallDirtCleanerController", 1}},
                   {"hint:", "Scene2 off@dark", "Scene3 on@dark", "PSObj off@dark", "Mirror on x6"}},
                  {{{"MirrosController", 6}}, {"Scene3 off@dark", "Scene1 on@dark", "load:Washroom8DressUp@dark"}}})},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE("script " + std::to_string(c.stage));
        // This ends the previous run and clears log, trace and last hint, so no script sees the
        // completions or broadcasts of the one before.
        StartStage(c.stage);
        for (size_t i = 0; i < c.batches.size(); ++i) {
            for (auto& [controller, count] : c.batches[i].complete) Complete(controller, count);
            // The wait ends after 2.5 s without a new entry, so the fades and everything done
            // behind them belong to the same batch, and so does an unexpected extra step.
            RunUntilQuiet();
            // Taking the log empties it, so a batch is compared with its own entries only. Repeats
            // in a row have been merged by then: six "Mirror on" entries arrive as "Mirror on x6".
            EXPECT_EQ(TakeLog(), c.batches[i].expect) << "after batch " << i;
            if (gm) {
                // Unlike the log, this counts over the whole run so far: each broadcast since the
                // stage started must have reached its instrument while that was active.
                ExpectBroadcastsHeard();
                ExpectHintButtonFollowsTheHint();
            }
        }
        // The log shows only that the load began; this shows that the new scene has replaced the
        // stage.
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "Washroom" + std::to_string(c.stage) + "DressUp");
        // The message after the check is evaluated only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(logged.empty()) << logged.front();
    }
}

}  // namespace
}  // namespace stagetest
