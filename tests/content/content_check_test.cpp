// The content checker over the shipped scenes and prefabs, the checker's own fault finding on a
// small broken content folder, and the build's settings file.
#include <gtest/gtest.h>

#include <regex>

#include "engine/assets/content.h"
#include "engine/assets/json_scene_source.h"
#include "engine/assets/prefab.h"
#include "engine/core/registry.h"
#include "engine/platform/services.h"
#include "engine/render/picture.h"
#include "engine/render/png_codec.h"
#include "engine/render/sprite.h"
#include "game/mode3d/stage_lookup.h"
#include "tests/content/content_checker.h"
#include "tests/content/content_test_support.h"

using namespace content_test;
namespace fs = std::filesystem;

namespace {

// Component types that exist only for the checker's own test: a tool that needs an icon and at
// least one tip, and a mop that is such a tool and also needs a handle.
struct CheckedTool : eng::Component {
    // A picture path that resolves to no file leaves this empty, so one wrong path gives two
    // lines: the load's warning and the "needs an icon" fault.
    std::shared_ptr<eng::Sprite> icon;
    int tips = 0;
    // Written in JSON as an object path. The broken scene points it at "Row/Nowhere", which no
    // object has, to get a dangling reference.
    eng::Handle<eng::GameObject> partner;
};
struct CheckedMop : CheckedTool {};

// Initialising this constant is what declares the two types, so they are known before a test body
// runs and scene files can name them by string.
const bool registered = [] {
    using eng::Registry;
    Registry::Declare<CheckedTool>("CheckedTool")
        .Field("icon", &CheckedTool::icon)
        .Field("tips", &CheckedTool::tips)
        .Field("partner", &CheckedTool::partner)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            // The cast holds because the checker runs a check just for components of the declaring
            // type or of a type based on it. Leaving "tips" out of the JSON keeps the default 0
            // and fails here.
            if (static_cast<CheckedTool&>(c).tips < 1) problems.push_back("needs at least one tip");
        })
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            if (!static_cast<CheckedTool&>(c).icon) problems.push_back("needs an icon");
        });
    // The mop states just its own rule. The tool's two checks reach it through the base link, and
    // their faults are still reported under the name CheckedMop.
    Registry::Declare<CheckedMop>("CheckedMop").Base<CheckedTool>().Requires([](eng::Component& c, std::vector<std::string>& problems) {
        if (!c.gameObject().Find("Handle")) problems.push_back("needs a child named Handle");
    });
    return true;
}();

// Lines holding every one of the pieces.
int Count(const std::vector<std::string>& lines, const std::vector<std::string_view>& pieces) {
    // Pieces may stand anywhere in a line and in any order. A line counts once however often a
    // piece occurs in it.
    int n = 0;
    for (auto& l : lines) {
        bool all = true;
        for (auto p : pieces) all = all && l.find(p) != std::string::npos;
        n += all;
    }
    return n;
}

}  // namespace

TEST(ContentCheck, EverySceneLoadsCleanlyAndMeetsTheRequirementsOfItsComponents) {
    // The run has to outlive the listing and the loads, since its destructor clears the content
    // roots.
    ContentRun run({BuildContent(), SourceContent()});
    for (const std::string& name : SceneNames()) {
        std::vector<std::string> problems = CheckSceneFile(name);
        // EXPECT lets the loop go on, so one faulty scene does not hide the faults of those after
        // it.
        EXPECT_TRUE(problems.empty()) << "scene " << name << ":\n" << Joined(problems);
    }
}

TEST(ContentCheck, EveryPrefabLoadsCleanlyAndMeetsTheRequirementsOfItsComponents) {
    ContentRun run({BuildContent(), SourceContent()});
    for (const std::string& path : PrefabPaths()) {
        std::vector<std::string> problems = CheckPrefabFile(path);
        EXPECT_TRUE(problems.empty()) << path << ":\n" << Joined(problems);
    }
}

TEST(ContentCheck, EveryThreeDStageHoldsWhatItsFlowNeedsWithItsModelsAndPreviews) {
    ContentRun run({BuildContent(), SourceContent()});
    for (int c = 0; c < game::mode3d::kWashrooms; ++c) {
        const std::string path = "3D_Levels/Stages/" + std::to_string(c);
        std::shared_ptr<eng::Prefab> stage;
        // A failed load has to end the test here, because the next line dereferences the stage.
        ASSERT_TRUE(eng::LoadPrefabFile(path, &stage).ok()) << path;
        const std::vector<std::string> problems = game::mode3d::StageLayoutProblems(stage->root(), c);
        EXPECT_TRUE(problems.empty()) << path << ":\n" << Joined(problems);
        for (int j = 0; j < game::mode3d::kCollections[c]; ++j)
            for (int v = 0; v < 3; ++v) {
                // Collection 2 of washroom 1 in its first variant is "3D_Levels/1/2/0", looked up
                // with .json added.
                const std::string model = "3D_Levels/" + std::to_string(c) + "/" + std::to_string(j) + "/" + std::to_string(v);
                EXPECT_TRUE(eng::Content::Resolve(model, {".json"})) << model;
            }
    }
    // One preview for every replacement model, in the order the lower bar indexes them.
    EXPECT_EQ(eng::Content::List("Renders Sprite", {".png"}).size(), 72u);
}

TEST(ContentCheck, FaultsAreNamedByTheirFileAndPlace) {
    // The scene below names both checked types, so their declarations have to be in place before
    // it is loaded.
    ASSERT_TRUE(registered);
    TempFolder folder;
    fs::create_directories(folder.path() / "art");
    // A real, decodable picture makes "art/icon" load, so the faults about icons come from
    // "art/missing" alone.
    ASSERT_TRUE(eng::SavePng(eng::Picture(4, 4), folder.path() / "art/icon.png"));
    // Each entry plants its own kind of fault: an unknown type and a missing picture on Shelf, a
    // repeated entry whose two copies fail alike, an unknown field and a dangling reference on
    // Bucket, a fault inside a placed prefab, and a prefab that does not exist. Tidy meets all its
    // rules and must stay silent. The last entry builds no object, which tests that the checker
    // still matches entries to objects.
    folder.Write("scenes/Broken.json", R"({"objects": [
        {"name": "Shelf", "components": [{"type": "Soap"}, {"type": "CheckedTool", "tips": 2, "icon": "art/missing"}]},
        {"name": "Row", "children": [
            {"name": "Mop {i}", "repeat": 2, "components": [{"type": "CheckedMop", "icon": "art/icon"}]},
            {"name": "Bucket", "components": [{"type": "CheckedTool", "tips": 1, "icon": "art/icon", "colour": 3,
                                               "partner": "Row/Nowhere"}]},
            {"name": "Tidy", "components": [{"type": "CheckedMop", "tips": 1, "icon": "art/icon"}],
             "children": [{"name": "Handle"}]}
        ]},
        {"prefab": "prefabs/Kit", "name": "Kit"},
        {"prefab": "prefabs/Gone"}
    ]})");
    // Brush leaves "tips" out, so the same fault can be seen from two sides: through the scene
    // that places Kit and in the prefab file itself.
    folder.Write("prefabs/Kit.json", R"({"name": "Kit", "children": [
        {"name": "Brush", "components": [{"type": "CheckedTool", "icon": "art/icon"}]}]})");
    folder.Write("scenes/NotJson.json", "{\"objects\": [");
    // The temporary folder is the only root, so shipped content can neither satisfy a path here
    // nor add names to the lists.
    ContentRun run({folder.path()});

    std::vector<std::string> scene = CheckSceneFile("Broken");
    // The first piece fixes the file and the place. Where the loader words the message, a second
    // piece asks just for the name at fault, so its phrasing may change freely.
    const std::vector<std::vector<std::string_view>> expected = {
        {"scenes/Broken.json: $.objects[0].components[0]", "Soap"},
        {"scenes/Broken.json: $.objects[0].components[1].icon", "art/missing"},
        {"scenes/Broken.json: $.objects[0] (Shelf): CheckedTool: needs an icon"},
        {"scenes/Broken.json: $.objects[1].children[0] copy 1 (Row/Mop 1): CheckedMop: needs at least one tip"},
        {"scenes/Broken.json: $.objects[1].children[0] copy 1 (Row/Mop 1): CheckedMop: needs a child named Handle"},
        {"scenes/Broken.json: $.objects[1].children[0] copy 2 (Row/Mop 2): CheckedMop: needs at least one tip"},
        {"scenes/Broken.json: $.objects[1].children[0] copy 2 (Row/Mop 2): CheckedMop: needs a child named Handle"},
        {"scenes/Broken.json: $.objects[1].children[1].components[0].colour", "colour"},
        {"scenes/Broken.json: $.objects[1].children[1].components[0].partner", "Row/Nowhere"},
        {"scenes/Broken.json: $.objects[2] > Brush (Kit/Brush): CheckedTool: needs at least one tip"},
        {"scenes/Broken.json: $.objects[3].prefab", "prefabs/Gone"},
    };
    // One match for each entry together with the equal totals below means that nothing is missing,
    // reported twice or added.
    for (auto& pieces : expected) EXPECT_EQ(Count(scene, pieces), 1) << pieces[0] << "\n" << Joined(scene);
    EXPECT_EQ(scene.size(), expected.size()) << Joined(scene);
    EXPECT_EQ(Count(scene, {"Tidy"}), 0) << "a component that meets its requirements is not reported";

    std::vector<std::string> prefab = CheckPrefabFile("prefabs/Kit");
    ASSERT_EQ(prefab.size(), 1u) << Joined(prefab);
    // Checked by itself, the prefab names the child by its own JSON path. Placed in the scene, the
    // same object is "$.objects[2] > Brush", since the scene file never spells it out.
    EXPECT_EQ(prefab[0], "prefabs/Kit.json: $.children[0] (Kit/Brush): CheckedTool: needs at least one tip");

    std::vector<std::string> broken = CheckSceneFile("NotJson");
    ASSERT_EQ(broken.size(), 1u) << Joined(broken);
    // Only the file name is pinned down, as the rest is the parser's wording.
    EXPECT_TRUE(broken[0].starts_with("scenes/NotJson.json: ")) << broken[0];

    EXPECT_EQ(Count(SceneNames(), {"Broken"}), 1);
    EXPECT_EQ(Count(PrefabPaths(), {"prefabs/Kit"}), 1);
}

TEST(Settings, NameTheFirstSceneTheAppsAndOnlyHttpsLinks) {
    // Read straight from the source tree, so no content roots are needed until the scene names are
    // listed further down.
    auto text = ReadText(SourceContent() / "settings.json");
    ASSERT_TRUE(text) << "content/settings.json is missing";
    // With exceptions turned off, malformed text gives a discarded value, which the is_object test
    // below turns into an ordinary failure.
    eng::Json s = eng::Json::parse(*text, nullptr, false);
    ASSERT_TRUE(s.is_object()) << "content/settings.json is not a JSON object";
    // These are assertions because the conversions to std::string further down throw on a value
    // that is not a string.
    for (const char* key : {"firstScene", "storeLink", "socialAppPackage", "socialAppLink", "socialWebLink"})
        ASSERT_TRUE(s.contains(key) && s[key].is_string() && !s[key].get<std::string>().empty())
            << "settings.json needs the string \"" << key << "\"";

    const std::string first = s["firstScene"];
    std::string why;
    EXPECT_TRUE(eng::JsonSceneSource::IsValidSceneName(first, &why)) << first << ": " << why;
    ContentRun run({BuildContent(), SourceContent()});
    std::vector<std::string> scenes = SceneNames();
    // With no scene files at all there is nothing to compare with, and the name is then judged by
    // its form alone.
    if (!scenes.empty()) {
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), first), scenes.end()) << "no scene file for firstScene " << first;
    }

    for (const char* key : {"storeLink", "socialAppLink", "socialWebLink"}) {
        const std::string link = s[key];
        EXPECT_TRUE(link.starts_with("https://") && eng::LinkOpener::IsOpenableLink(link)) << key << ": " << link;
    }
    const std::string package = s["socialAppPackage"];
    // The whole text has to match: at least two parts joined by dots, each starting with a
    // lowercase letter. "com.example.app" passes, while "app" and "com.Example" do not.
    EXPECT_TRUE(std::regex_match(package, std::regex("[a-z][a-z0-9_]*(\\.[a-z][a-z0-9_]*)+")))
        << "socialAppPackage is an app's package id such as com.example.app, not " << package;
}
