/*
 * Loads scene and prefab JSON, both checked-in fixtures and files written on the spot, and checks
 * the objects, errors and warnings that come out. Two routes are used: LoadSceneFile and
 * LoadPrefabFile hand back a LoadReport and leave the active scene alone, while SceneManager loads
 * by name and switches scenes. Each test makes a Sandbox before it loads, since that installs the
 * content module and sets the folders to search. A value of the wrong shape fails the whole file,
 * whereas an unknown key or a reference that leads nowhere only adds a warning.
 */
#include <gtest/gtest.h>

#include "engine/assets/content.h"
#include "engine/assets/json_scene_source.h"
#include "engine/assets/prefab.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "tests/engine/assets/assets_test_support.h"

using namespace eng;
using namespace assets_test;

namespace {

// Null means either that no object is at the path or that it has no FieldKinds, so callers assert
// the result before reading fields.
FieldKinds* KindsAt(const std::string& path) {
    GameObject* go = SceneManager::activeScene()->Find(path);
    return go ? go->GetComponent<FieldKinds>() : nullptr;
}

// Loads a scene at once and makes it the active one, as the app's first scene is.
bool LoadNow(const std::string& name) {
    // LoadScene reports whether the load was accepted, and the switch itself happens in
    // RunSwitchPhase. Running that phase directly spares the test a whole frame. The name is
    // compared afterwards so that a switch that did not happen counts as a failure too.
    if (!SceneManager::LoadScene(name)) return false;
    SceneManager::RunSwitchPhase();
    return SceneManager::activeSceneName() == name;
}

// Each component may be off by 1e-4, so an angle of 90.00005 still passes for 90.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(SceneFile, LoadsNestedObjectsTransformsAndEveryKindOfField) {
    Sandbox sandbox;
    LogCapture log;
    ASSERT_TRUE(LoadNow("Kinds")) << log.Joined();
    // Load warnings go to the log as well, so an empty log shows that the fixture's keys, types
    // and references were all understood.
    EXPECT_TRUE(log.lines().empty()) << log.Joined();
    Scene* scene = SceneManager::activeScene();
    // The scene remembers the full path of the file it came from, unlike LoadReport::file, which
    // is relative to the content folder.
    EXPECT_EQ(scene->file, (FixtureRoot() / "scenes/Kinds.json").string());
    ASSERT_EQ(scene->roots().size(), 2u);

    GameObject* canvas = scene->Find("Canvas");
    ASSERT_TRUE(canvas && canvas->rectTransform());
    EXPECT_EQ(canvas->tag, "UI");
    EXPECT_EQ(canvas->layer, 5);
    EXPECT_EQ(canvas->rectTransform()->anchorMax(), (Vec2{1, 1}));
    EXPECT_EQ(canvas->rectTransform()->sizeDelta(), (Vec2{1920, 1080}));
    GameObject* panel = scene->Find("Canvas/Panel");
    ASSERT_TRUE(panel && panel->rectTransform());
    RectTransform& prt = *panel->rectTransform();
    EXPECT_EQ(prt.anchorMin(), (Vec2{0, 1}));
    EXPECT_EQ(prt.pivot(), (Vec2{0, 1}));
    EXPECT_EQ(prt.sizeDelta(), (Vec2{300, 200}));
    EXPECT_EQ(prt.anchoredPosition(), (Vec2{40, -60}));
    GameObject* bar = scene->Find("Canvas/Panel/Bar");
    ASSERT_TRUE(bar && bar->rectTransform());
    EXPECT_EQ(bar->rectTransform()->sizeDelta(), (Vec2{100, 20}));

    GameObject* tools = scene->Find("Tools");
    ASSERT_TRUE(tools);
    EXPECT_FALSE(tools->rectTransform());
    ExpectNear(tools->transform().localPosition(), {1, 2, 3});
    ExpectNear(tools->transform().localEulerAngles(), {0, 0, 90});
    // Two numbers of scale leave z at 1, not 0.
    ExpectNear(tools->transform().localScale(), {2, 2, 1});
    GameObject* sponge = scene->Find("Tools/Sponge");
    ASSERT_TRUE(sponge);
    EXPECT_FALSE(sponge->activeSelf());
    EXPECT_FALSE(sponge->activeInHierarchy());
    ExpectNear(sponge->transform().localEulerAngles(), {0, 0, 45});
    ExpectNear(sponge->transform().localScale(), {0.5f, 0.5f, 0.5f});

    FieldKinds* k = panel->GetComponent<FieldKinds>();
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->isActiveAndEnabled());
    EXPECT_FLOAT_EQ(k->baseValue, 7.5f);
    EXPECT_FLOAT_EQ(k->speed, 2.5f);
    EXPECT_EQ(k->count, -3);
    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->label, "Hello, washroom");
    EXPECT_EQ(k->offset, (Vec2{1, 2}));
    EXPECT_EQ(k->axis, (Vec3{0, 1, 0}));
    EXPECT_EQ(k->tint, (Color{1, 0.5f, 0.25f, 1}));
    // A hex colour channel is its byte divided by 255: 80 in hex is 128, which gives about 0.502.
    // The comparison is exact, so the loader's division has to round the same way as this one.
    EXPECT_EQ(k->shade, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(k->mood, Mood::Happy);
    EXPECT_EQ(k->moodByNumber, Mood::Cross);
    EXPECT_EQ(k->target.Get(), bar);
    FieldKinds* spongeKinds = sponge->GetComponent<FieldKinds>();
    ASSERT_TRUE(spongeKinds);
    // This component and the sponge's point at each other (the way back is checked at the end), so
    // no build order could fill both in at once. References can only be resolved after the objects
    // exist.
    EXPECT_EQ(k->peer.Get(), spongeKinds);
    ASSERT_EQ(k->items.size(), 3u);
    EXPECT_EQ(k->items[0].Get(), sponge);
    // An unset element keeps its place in the list. Dropping it would move Tools from index 2 to
    // index 1.
    EXPECT_FALSE(k->items[1].IsSet());
    EXPECT_EQ(k->items[2].Get(), tools);
    ASSERT_TRUE(k->sprite);
    // Compares pointers, not contents: a sprite named by a scene is the same cached asset that
    // loading by path gives.
    EXPECT_EQ(k->sprite, Assets::Load<Sprite>("art/dot"));
    EXPECT_EQ(k->sprite->rect(), (Rect{0, 0, 4, 2}));
    ASSERT_EQ(k->frames.size(), 2u);
    EXPECT_EQ(k->frames[1]->assetPath, "art/tile");
    ASSERT_TRUE(k->clip);
    EXPECT_NEAR(k->clip->length(), 0.1f, 1e-4f);
    ASSERT_TRUE(k->prefab);
    EXPECT_EQ(k->prefab->root().name, "Bucket");

    EXPECT_FALSE(spongeKinds->enabled());
    EXPECT_EQ(spongeKinds->peer.Get(), k);
    EXPECT_EQ(spongeKinds->tint, (Color{0, 1, 0, 128 / 255.0f}));
}

// Each bad text is loaded in three ways: LoadSceneFile for the exact message, LoadScene for the
// refusal and its log line, and LoadSceneAsync for the failed operation. The scene \"Kinds\" has
// to stay active through all of them.
TEST(SceneFile, MalformedFilesFailNamingFileAndJsonPathAndTheCurrentSceneStays) {
    struct Case {
        const char* text;
        const char* error;  // the whole message, or its start for the parser's own words
        bool prefixOnly = false;
    };
    // A message is the file, then the JSON path from the root \"$\", then the problem. Indices
    // count from 0, so children[2] is the third child. In the first text the second comma is the
    // 27th character, which is the column the parser names.
    const Case cases[] = {
        {R"({"objects": [{"name": "A",, }]})", "scenes/Bad.json: not valid JSON: parse error at line 1, column 27", true},
        {"", "scenes/Bad.json: not valid JSON: parse error at line 1, column 1", true},
        {R"([])", "scenes/Bad.json: $: expected an object with \"objects\""},
        {R"({"name": "A"})", "scenes/Bad.json: $: a scene needs \"objects\" (an array, which may be empty)"},
        {R"({"objects": {"name": "A"}})", "scenes/Bad.json: $.objects: expected an array of objects"},
        {R"({"objects": [{"name": "A"}, 7]})", "scenes/Bad.json: $.objects[1]: expected an object"},
        {R"({"objects": [{"name": 3}]})", "scenes/Bad.json: $.objects[0].name: expected a string"},
        {R"({"objects": [{"position": "left"}]})",
         "scenes/Bad.json: $.objects[0].position: expected an array of 2 to 3 numbers"},
        {R"({"objects": [{"rotation": [1, 2]}]})",
         "scenes/Bad.json: $.objects[0].rotation: expected an array of 3 numbers"},
        {R"({"objects": [{"rect": {"pivot": [0, "x"]}}]})",
         "scenes/Bad.json: $.objects[0].rect.pivot[1]: expected a number"},
        {R"({"objects": [{"active": 1}]})", "scenes/Bad.json: $.objects[0].active: expected true or false"},
        {R"({"objects": [{"layer": 40}]})", "scenes/Bad.json: $.objects[0].layer: number out of range"},
        {R"({"objects": [{"children": {}}]})", "scenes/Bad.json: $.objects[0].children: expected an array of objects"},
        {R"({"objects": [{"components": {"type": "FieldKinds"}}]})",
         "scenes/Bad.json: $.objects[0].components: expected an array of components"},
        {R"({"objects": [{"components": [{"speed": 1}]}]})",
         "scenes/Bad.json: $.objects[0].components[0]: a component needs a \"type\""},
        {R"({"objects": [{"name": "A", "children": [{}, {}, {"components": [{"type": "FieldKinds"},
            {"type": "FieldKinds", "tint": [1]}]}]}]})",
         "scenes/Bad.json: $.objects[0].children[2].components[1].tint: expected an array of 3 to 4 numbers"},
        {R"({"objects": [{"components": [{"type": "FieldKinds", "shade": "#GG0000"}]}]})",
         "scenes/Bad.json: $.objects[0].components[0].shade: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"({"objects": [{"components": [{"type": "FieldKinds", "mood": "Grumpy"}]}]})",
         "scenes/Bad.json: $.objects[0].components[0].mood: unknown name \"Grumpy\""},
        {R"({"objects": [{"components": [{"type": "FieldKinds", "count": 1.5}]}]})",
         "scenes/Bad.json: $.objects[0].components[0].count: expected a whole number"},
        {R"({"objects": [{"components": [{"type": "FieldKinds", "items": "Tools"}]}]})",
         "scenes/Bad.json: $.objects[0].components[0].items: expected an array"},
        {R"({"objects": [{"components": [{"type": "FieldKinds", "enabled": "no"}]}]})",
         "scenes/Bad.json: $.objects[0].components[0].enabled: expected true or false"},
        {R"({"objects": [{"repeat": 5000}]})", "scenes/Bad.json: $.objects[0].repeat: number out of range"},
        {R"({"objects": [{"repeat": {"step": [1, 0]}}]})",
         "scenes/Bad.json: $.objects[0].repeat: expected a count, or an object with \"count\" and \"step\""},
        {R"({"objects": [{"prefab": 5}]})", "scenes/Bad.json: $.objects[0].prefab: expected a string"},
        {R"({"objects": [{"prefab": "prefabs/Bucket", "overrides": {"Handle": {"FieldKinds": {"speed": "fast"}}}}]})",
         "scenes/Bad.json: $.objects[0].overrides[\"Handle\"].FieldKinds.speed: expected a number"},
    };
    TempContent temp;
    // The temporary folder supplies Bad.json, while Kinds and prefabs/Bucket come from the
    // fixtures. As temp is declared first, its files outlive the sandbox that reads them.
    Sandbox sandbox({temp.root(), FixtureRoot()});
    ASSERT_TRUE(LoadNow("Kinds"));
    // A handle and not a plain pointer, because it can still be asked whether the object is live
    // after a load that might have destroyed it.
    Handle<GameObject> panel(SceneManager::activeScene()->Find("Canvas/Panel"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case overwrites the same file, so the loop also depends on scene files being read
        // afresh for each load.
        temp.Write("scenes/Bad.json", c.text);
        LoadReport report = LoadSceneFile("Bad");
        EXPECT_EQ(report.file, "scenes/Bad.json");
        if (c.prefixOnly) {
            // Searching backwards from position 0 can only match at the very start, so this is a
            // test for a prefix.
            EXPECT_EQ(report.error.rfind(c.error, 0), 0u) << report.error;
        } else {
            EXPECT_EQ(report.error, c.error);
        }

        LogCapture log;
        EXPECT_FALSE(SceneManager::LoadScene("Bad"));
        // Counted before the background load starts, so the single line is the one from LoadScene.
        // It has to carry the same error text as the report.
        EXPECT_EQ(log.Count({"Bad", report.error}), 1) << log.Joined();
        auto op = SceneManager::LoadSceneAsync("Bad");
        FrameLoop::Steps(3, 1.0f / 60);
        // A failed operation is also done, so code that waits on isDone does not wait for ever and
        // has to look at failed to tell the two outcomes apart.
        EXPECT_TRUE(op->failed);
        EXPECT_TRUE(op->isDone);
        EXPECT_EQ(SceneManager::activeSceneName(), "Kinds");
        EXPECT_TRUE(panel.IsLive());
    }
}

TEST(SceneFile, NestingTooDeepIsAnErrorNotACrash) {
    // Builds 300 objects, each the only child of the one before, and closes every bracket. The
    // text is valid JSON, so the error has to come from the loader's own limit of 256 levels and
    // not from the parser.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < 300; ++i) text += R"({"children": [)";
    for (int i = 0; i < 300; ++i) text += "]}";
    text += "]}";
    TempContent temp;
    temp.Write("scenes/Deep.json", text);
    Sandbox sandbox({temp.root()});
    LoadReport report = LoadSceneFile("Deep");
    // The path named is the top-level entry that holds the deep nesting, which keeps the message
    // short instead of spelling out hundreds of children.
    EXPECT_NE(report.error.find("scenes/Deep.json: $.objects[0]: objects are nested deeper than 256 levels"),
              std::string::npos)
        << report.error;
}

TEST(SceneFile, UnknownTypesFieldsAndDanglingReferencesAreWarningsAndTheSceneLoads) {
    Sandbox sandbox;
    // The order matters, as the report is compared whole. The two reference warnings for
    // objects[0] come after the one for objects[2], because references are resolved once all
    // objects have been built.
    const std::vector<std::string> expected = {
        "scenes/Warnings.json: $.version: unknown key \"version\"",
        "scenes/Warnings.json: $.objects[0]: unknown key \"colour\"",
        "scenes/Warnings.json: $.objects[0].components[0]: unknown component type \"Soap\"",
        "scenes/Warnings.json: $.objects[0].components[1].sped: unknown field \"sped\" of FieldKinds",
        "scenes/Warnings.json: $.objects[0].components[1].sprite: no such asset: art/missing",
        "scenes/Warnings.json: $.objects[2].prefab: no prefab could be loaded from \"prefabs/Towel\"",
        "scenes/Warnings.json: $.objects[0].components[1].peer: Mirror has no component of the type this field needs",
        "scenes/Warnings.json: $.objects[0].components[1].target: no object at \"Sink/Tap\"",
    };
    {
        // This capture ends with its block, before the next one begins, so the counts below see
        // only the lines of the real scene load.
        LogCapture quiet;
        LoadReport report = LoadSceneFile("Warnings");
        EXPECT_TRUE(report.ok()) << report.error;
        EXPECT_EQ(report.warnings, expected);
    }

    LogCapture log;
    ASSERT_TRUE(LoadNow("Warnings"));
    for (const std::string& w : expected) EXPECT_EQ(log.Count({w}), 1) << w << "\n" << log.Joined();
    Scene* scene = SceneManager::activeScene();
    ASSERT_EQ(scene->roots().size(), 2u) << "the entry of the missing prefab makes nothing";
    FieldKinds* k = KindsAt("Sink");
    ASSERT_TRUE(k);
    EXPECT_FLOAT_EQ(k->speed, 1.0f);
    // What could not be resolved leaves its field empty, while the rest of the same component,
    // such as speed, is still filled in.
    EXPECT_FALSE(k->target.IsSet());
    EXPECT_FALSE(k->peer.IsSet());
    EXPECT_FALSE(k->sprite);
    EXPECT_EQ(scene->Find("Sink")->components().size(), 2u);
}

TEST(SceneFile, PrefabInstancesAreCopiesWithTheirOwnReferencesAndTheEntrysOverrides) {
    Sandbox sandbox;
    LogCapture log;
    ASSERT_TRUE(LoadNow("Prefabs")) << log.Joined();
    EXPECT_TRUE(log.lines().empty()) << log.Joined();
    Scene* scene = SceneManager::activeScene();
    GameObject* red = scene->Find("Floor/Red Bucket");
    ASSERT_TRUE(red);
    ExpectNear(red->transform().localPosition(), {5, 0, 0});
    GameObject* handle = red->Find("Handle");
    GameObject* grip = red->Find("Handle/Grip");
    ASSERT_TRUE(handle && grip);
    ExpectNear(handle->transform().localPosition(), {0, 1, 0});

    FieldKinds* root = red->GetComponent<FieldKinds>();
    FieldKinds* handleKinds = handle->GetComponent<FieldKinds>();
    ASSERT_TRUE(root && handleKinds);
    EXPECT_EQ(root->label, "red");
    EXPECT_EQ(root->target.Get(), scene->Find("Floor")) << "an override's reference is a path of the scene";
    ASSERT_EQ(root->items.size(), 2u);
    // The prefab's own references were turned to this copy: items lead to the red bucket itself
    // and to its grip, not to the template's objects.
    EXPECT_EQ(root->items[0].Get(), red);
    EXPECT_EQ(root->items[1].Get(), grip);
    EXPECT_EQ(handleKinds->peer.Get(), root);
    EXPECT_FLOAT_EQ(handleKinds->speed, 3.0f);
    EXPECT_EQ(handleKinds->label, "handle");

    // The copies are numbered from 1 and the first one is not moved. Each later one is 2 further
    // along x, so Spot 1 is at 0, Spot 2 at 2 and Spot 3 at 4.
    for (int i = 1; i <= 3; ++i) {
        GameObject* spot = scene->Find("Floor/Spot " + std::to_string(i));
        ASSERT_TRUE(spot) << i;
        EXPECT_FALSE(spot->activeSelf());
        ExpectNear(spot->transform().localPosition(), {2.0f * (i - 1), 0, 0});
        ASSERT_EQ(spot->childCount(), 2);
        EXPECT_EQ(spot->child(1)->name, "Label") << "an entry's children follow the prefab's own";
        // Each copy has to find its own Handle. A reference left on the template or on a
        // neighbouring copy would fail here.
        EXPECT_EQ(spot->GetComponent<FieldKinds>()->target.Get(), spot->Find("Handle"));
    }
    FieldKinds* watcher = KindsAt("Watcher");
    ASSERT_TRUE(watcher);
    // A plain object of the scene can refer to objects inside a prefab copy, including numbered
    // copies and the children an entry adds, because they all exist by the time paths are looked
    // up.
    EXPECT_EQ(watcher->target.Get(), handle);
    ASSERT_EQ(watcher->items.size(), 3u);
    EXPECT_EQ(watcher->items[0].Get(), scene->Find("Floor/Spot 1"));
    EXPECT_EQ(watcher->items[1].Get(), scene->Find("Floor/Spot 3/Handle/Grip"));
    EXPECT_EQ(watcher->items[2].Get(), scene->Find("Floor/Spot 2/Label"));

    // The template stays as its file says and its references stay inside it.
    auto prefab = Assets::Load<Prefab>("prefabs/Bucket");
    ASSERT_TRUE(prefab);
    const GameObject& tpl = prefab->root();
    FieldKinds* tplKinds = tpl.GetComponent<FieldKinds>();
    // The red copy's label was overridden, but the template still says \"bucket\": overrides are
    // applied to the copy alone.
    EXPECT_EQ(tplKinds->label, "bucket");
    EXPECT_EQ(tplKinds->target.Get(), tpl.Find("Handle"));
    // A template belongs to no scene and its components have not been through creation, so it
    // takes no part in the running game.
    EXPECT_EQ(tpl.scene(), nullptr);
    EXPECT_FALSE(tplKinds->LifecycleState().created);

    // Instancing at run time puts a working copy into the active scene.
    GameObject* copy = prefab->Instantiate(scene->Find("Floor"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), scene->Find("Floor"));
    FieldKinds* copyKinds = copy->GetComponent<FieldKinds>();
    EXPECT_TRUE(copyKinds->isActiveAndEnabled());
    EXPECT_EQ(copyKinds->target.Get(), copy->Find("Handle"));
    EXPECT_EQ(copy->Find("Handle")->GetComponent<FieldKinds>()->peer.Get(), copyKinds);
    // With no parent given, the copy becomes a root object of the active scene.
    GameObject* atRoot = prefab->Instantiate();
    EXPECT_EQ(atRoot->scene(), scene);
    EXPECT_EQ(atRoot->parent(), nullptr);
}

// Covers a prefab that names itself and a pair that name each other. In both the entry that would
// close the circle makes nothing, and the rest of the prefab is usable.
TEST(SceneFile, PrefabsThatContainThemselvesStopWithAWarning) {
    TempContent temp;
    temp.Write("prefabs/Loop.json", R"({"name": "Loop", "children": [{"name": "Inner", "prefab": "prefabs/Loop"}]})");
    temp.Write("prefabs/Ping.json", R"({"name": "Ping", "children": [{"prefab": "prefabs/Pong"}]})");
    temp.Write("prefabs/Pong.json", R"({"name": "Pong", "children": [{"prefab": "prefabs/Ping"}]})");
    Sandbox sandbox({temp.root()});
    LogCapture log;
    std::shared_ptr<Prefab> loop;
    LoadReport report = LoadPrefabFile("prefabs/Loop", &loop);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_TRUE(loop);
    // The entry named \"Inner\" is dropped altogether; no empty object is left in its place.
    EXPECT_EQ(loop->root().childCount(), 0);
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{
                  "prefabs/Loop.json: $.children[0].prefab: no prefab could be loaded from \"prefabs/Loop\""}));
    // The report only says that the nested prefab could not be loaded. The reason, with the chain
    // of prefabs that led back, is in the log.
    EXPECT_EQ(log.Count({"prefabs/Loop.json: the prefab contains itself (prefabs/Loop -> prefabs/Loop)"}), 1)
        << log.Joined();

    auto ping = Assets::Load<Prefab>("prefabs/Ping");
    ASSERT_TRUE(ping);
    ASSERT_EQ(ping->root().childCount(), 1);
    EXPECT_EQ(ping->root().child(0)->name, "Pong");
    // Loading Ping loads Pong, and Pong asks for Ping, which is still being loaded. That last step
    // is refused, so the tree ends at Ping and Pong.
    EXPECT_EQ(ping->root().child(0)->childCount(), 0);
    EXPECT_EQ(log.Count({"prefabs/Ping -> prefabs/Pong -> prefabs/Ping"}), 1) << log.Joined();
}

TEST(SceneFile, PrefabFilesReportTheirErrorsAndWarnings) {
    TempContent temp;
    // In a prefab file the root's own name is a valid path, so \"Odd\" leads the component back to
    // its own object. \"Elsewhere/X\" is not in the prefab, so it stays unresolved and gives a
    // warning.
    temp.Write("prefabs/Odd.json", R"({"name": "Odd", "components": [{"type": "FieldKinds", "target": "Elsewhere/X",
        "peer": "Odd"}], "rect": {"size": [10, 10], "corner": 1}})");
    temp.Write("prefabs/Many.json", R"({"name": "Many", "repeat": 2})");
    temp.Write("prefabs/List.json", R"([{"name": "A"}])");
    Sandbox sandbox({temp.root()});
    std::shared_ptr<Prefab> odd;
    LoadReport report = LoadPrefabFile("prefabs/Odd", &odd);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_TRUE(odd && odd->root().rectTransform());
    EXPECT_EQ(odd->root().GetComponent<FieldKinds>()->peer.Get(), odd->root().GetComponent<FieldKinds>());
    EXPECT_EQ(report.warnings, (std::vector<std::string>{
                                   "prefabs/Odd.json: $.rect: unknown key \"corner\" of a rect",
                                   "prefabs/Odd.json: $.components[0].target: no object at \"Elsewhere/X\"",
                               }));
    // The prefab keeps its warnings, so code that holds only the loaded asset can still read them.
    EXPECT_EQ(odd->warnings(), report.warnings);

    EXPECT_EQ(LoadPrefabFile("prefabs/Many").error, "prefabs/Many.json: $.repeat: the root object of a prefab cannot repeat");
    // A prefab file is the root object itself, with no \"objects\" array around it, so a list is
    // refused even when it holds a single object.
    EXPECT_EQ(LoadPrefabFile("prefabs/List").error, "prefabs/List.json: $: expected an object (the prefab's root object)");
    EXPECT_EQ(LoadPrefabFile("prefabs/Gone").error, "prefabs/Gone.json: no such file in the content folders");
    // The path is turned down before any file is looked for, so this is not the \"no such file\"
    // message of the line above.
    EXPECT_NE(LoadPrefabFile("../prefabs/Odd").error.find("refused"), std::string::npos);
}

TEST(SceneFile, BackgroundLoadBuildsOverSeveralFramesAndKeptObjectsSurvive) {
    Sandbox sandbox;
    // The source builds at most 4 objects a frame in a background load, which sets the frame
    // counts and progress values checked below.
    SceneManager::SetSource(std::make_shared<JsonSceneSource>(4));
    ASSERT_TRUE(LoadNow("Kinds"));
    Handle<GameObject> old(SceneManager::activeScene()->Find("Tools"));
    Handle<GameObject> music(World::Create("Music"));
    // Marks the object to be carried over the coming switch. Tools is not marked and serves as the
    // counterpart that has to go.
    SceneManager::KeepAcrossLoads(music.Get());
    FrameLoop::Step(1.0f / 60);

    auto op = SceneManager::LoadSceneAsync("Two Rooms");
    std::vector<float> progress;
    // The limit of 20 frames makes a load that gets stuck fail at the assertion below instead of
    // hanging the test.
    for (int frame = 0; frame < 20 && !op->isDone; ++frame) {
        FrameLoop::Step(1.0f / 60);
        progress.push_back(op->progress);
        if (!op->isDone) {
            // The old scene stays active while the new one is being built, so no frame sees a
            // half-built scene.
            EXPECT_EQ(SceneManager::activeSceneName(), "Kinds") << "frame " << frame;
        }
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    // 22 objects, 4 a frame: six frames of building, then the frame that takes the scene and switches.
    ASSERT_EQ(progress.size(), 7u);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << i;
    // Building fills the first 0.9 of the progress in proportion to the objects made: 4 of 22
    // after the first frame gives about 0.164, and 20 of 22 after the fifth about 0.818. The rest
    // comes with the switch.
    EXPECT_NEAR(progress[0], 0.9f * 4 / 22, 1e-5f);
    EXPECT_NEAR(progress[4], 0.9f * 20 / 22, 1e-5f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    Scene* scene = SceneManager::activeScene();
    EXPECT_EQ(scene->name, "Two Rooms");
    EXPECT_EQ(scene->Find("Room")->childCount(), 20);
    EXPECT_EQ(scene->Find("Room")->child(19)->name, "Tile 20");
    EXPECT_TRUE(scene->Find("Door"));
    EXPECT_FALSE(old.IsLive());
    ASSERT_TRUE(music.IsLive());
    // Kept objects live in a scene of their own, which is why the switch does not take them down
    // with the old one.
    EXPECT_EQ(music->scene(), &SceneManager::keptScene());
}

// The files behind the path-like names really exist: from content/scenes, \"../../Secret\" leads
// to Secret.json in the outer folder. Only the check of the name can make these loads fail.
TEST(SceneFile, SceneNamesWithPathsAreRefused) {
    TempContent outer;
    outer.Write("Secret.json", R"({"objects": [{"name": "Secret"}]})");
    outer.Write("content/scenes/sub/Inner.json", R"({"objects": []})");
    outer.Write("content/scenes/Ok.json", R"({"objects": []})");
    Sandbox sandbox({outer.root() / "content"});
    // The length of 3 keeps the zero byte inside the last name. Without it the string would end at
    // \"Ok\", which is a scene that exists.
    for (const std::string& name : {std::string("../../Secret"), std::string("sub/Inner"), std::string("sub\\Inner"),
                                    std::string(""), std::string("Ok\0", 3)}) {
        SCOPED_TRACE(Content::Printable(name));
        EXPECT_FALSE(JsonSceneSource::IsValidSceneName(name));
        LogCapture log;
        EXPECT_FALSE(SceneManager::Exists(name));
        EXPECT_FALSE(SceneManager::LoadScene(name));
        EXPECT_GE(log.Count({"refused"}), 1) << log.Joined();
        EXPECT_NE(LoadSceneFile(name).error.find("refused"), std::string::npos);
    }
    // A plain name in the same folder is still found, so the failures above are not caused by a
    // wrong root.
    EXPECT_TRUE(SceneManager::Exists("Ok"));
}

TEST(SceneFile, TheObjectLimitCountsTheObjectsOfPrefabCopies) {
    // 1,000 copies of a prefab of 1,000 objects: two small files that would make a million objects.
    TempContent temp;
    // One root and 999 leaves make the 1,000 objects that objectCount reports below.
    temp.Write("prefabs/Wide.json", R"({"name": "Wide", "children": [{"name": "Leaf {i}", "repeat": 999}]})");
    temp.Write("prefabs/Wider.json", R"({"name": "Wider", "children": [{"prefab": "prefabs/Wide", "repeat": 1000}]})");
    // 90 copies of 1,000 objects come to 90,000, which stays under the limit of 100,000.
    temp.Write("scenes/Many.json", R"({"objects": [{"prefab": "prefabs/Wide", "repeat": 90}]})");
    Sandbox sandbox({temp.root()});
    std::shared_ptr<Prefab> wide;
    ASSERT_TRUE(LoadPrefabFile("prefabs/Wide", &wide).ok());
    EXPECT_EQ(wide->objectCount(), 1000);

    const LoadReport wider = LoadPrefabFile("prefabs/Wider");
    // The repeat of 1000 is accepted as a number. What fails is the product, 1,000 times 1,000
    // objects, so the message points at the prefab entry and not at its repeat.
    EXPECT_EQ(wider.error,
              "prefabs/Wider.json: $.children[0].prefab: the file makes more than 100000 objects with the objects of "
              "its prefabs");
    // Below the limit the copies load whole.
    std::unique_ptr<Scene> scene;
    // The built scene is handed to the caller's unique_ptr and is not made the active one, so it
    // is freed when the test ends.
    ASSERT_TRUE(LoadSceneFile("Many", &scene).ok());
}
