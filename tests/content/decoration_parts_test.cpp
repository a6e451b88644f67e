// Every shipped decoration scene against the picture retainer of its washroom, and the check's own
// fault finding on small broken decoration scenes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/picture.h"
#include "engine/render/png_codec.h"
#include "tests/content/content_checker.h"
#include "tests/content/content_test_support.h"

using namespace content_test;
namespace fs = std::filesystem;

namespace {

// Checks the shipped scenes of washrooms 1 to 8, not broken samples. Both checks are non-fatal, so
// one bad washroom does not hide the faults of those after it.
TEST(DecorationParts, EveryWashroomsDecorationSceneHoldsExactlyThePartsOfItsRetainer) {
    ContentRun run({BuildContent(), SourceContent()});
    const std::vector<std::string> scenes = SceneNames();
    for (int n = 1; n <= 8; ++n) {
        const std::string name = "Washroom" + std::to_string(n) + "DressUp";
        // A scene that does not ship fails here and again below, because the check itself reports
        // a missing scene as a problem instead of returning an empty list.
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), name), scenes.end()) << name << " does not ship";
        const std::vector<std::string> problems = CheckDecorationScene(name);
        EXPECT_TRUE(problems.empty()) << name << ":\n" << Joined(problems);
    }
}

// A decoration scene of washroom 3 with the given tabs (each changing the room picture named after
// it, unless `pictures` says otherwise) and retainer component.
std::string Scene(const std::vector<std::string>& tabs, const std::vector<std::string>& pictures, const std::string& retainer) {
    // Both strings become the inside of a JSON array. The first entry gets no comma in front, so
    // an empty list leaves a valid `[]`.
    std::string tabObjects, pictureList;
    // The raw string stops inside the open name quote and the last piece closes it: TUB and BG
    // give {"name": "TUB"},{"name": "BG"}.
    for (const std::string& t : tabs) tabObjects += std::string(tabObjects.empty() ? "" : ",") + R"({"name": ")" + t + "\"}";
    for (const std::string& p : pictures)
        pictureList += std::string(pictureList.empty() ? "" : ",") + "\"Canvas/Washroom/" + p + "\"";
    // The room has the same five pictures whatever the arguments say; just the tabs, the
    // WholeImage_renderer list and the retainer vary. Tab and picture belong together by position,
    // so the order of both lists matters. An empty `retainer` leaves the controller as the
    // object's one component.
    return R"({"objects": [
        {"name": "Controller", "components": [
            {"type": "DecorationController", "Container": "Canvas/Panel/Container", "WholeImage_renderer": [)" +
           pictureList + R"(]})" + (retainer.empty() ? "" : "," + retainer) + R"(]},
        {"name": "Canvas", "children": [
            {"name": "Washroom", "children": [
                {"name": "TUB", "components": [{"type": "Image"}]},
                {"name": "BG", "components": [{"type": "Image"}]},
                {"name": "SINK", "components": [{"type": "Image"}]},
                {"name": "COMODE", "components": [{"type": "Image"}]},
                {"name": "PODA", "components": [{"type": "Image"}]}]},
            {"name": "Panel", "children": [{"name": "Container", "children": [
                {"name": "Items"},
                {"name": "Categories", "children": [)" +
           tabObjects + R"(]}]}]}]}
    ]})";
}

// Keeps four of the room's five pictures. PODA is left out on purpose: a PODA tab is then a tab
// for no part, which one of the cases relies on.
const char* const kRetainer3 = R"({"type": "ImageRetainerScene3", "TUB": "Canvas/Washroom/TUB", "BG": "Canvas/Washroom/BG",
                                   "SINK": "Canvas/Washroom/SINK", "COMODE": "Canvas/Washroom/COMODE"})";

// Each case writes one scene over the same art folder and compares the check's answer with the
// complete list of expected lines.
TEST(DecorationParts, EachFaultOfADecorationSceneIsNamed) {
    TempFolder folder;
    // Five pictures for each of washroom 3's parts, and TUB has a sixth. (Washroom 3 has no MIRROR:
    // its pictures are missing, here and in the shipped content behind this folder.)
    for (const char* part : {"TUB", "BG", "SINK", "COMODE", "PODA"})
        for (int i = 0; i < 5; ++i) {
            // Creating a folder that already exists is no error, so repeating this for each of the
            // five pictures does no harm.
            fs::create_directories(folder.path() / "art/decoration3" / part);
            ASSERT_TRUE(eng::SavePng(eng::Picture(2, 2), folder.path() / "art/decoration3" / part / (std::to_string(i) + ".png")));
        }
    // Pictures are numbered from 0, so 5.png is the sixth, one past the 0 to 4 that a strip of
    // five shows.
    ASSERT_TRUE(eng::SavePng(eng::Picture(2, 2), folder.path() / "art/decoration3/TUB/5.png"));
    // Expected in each case whose retainer keeps TUB, since the art never changes. The case
    // without a retainer expects its single line and no art fault.
    const std::string sixth = "TUB has a picture 5 (art/decoration3/TUB/5) that its strip of 5 never shows";
    const std::vector<std::string> parts = {"TUB", "BG", "SINK", "COMODE"};

    struct Case {
        const char* what;
        std::string scene;
        std::vector<std::string> lines;  // each found once, and nothing else
    };
    // The first case is the sound scene, where just the art fault remains. In the third, tabs TUB,
    // BG, SINK, COMODE meet pictures TUB, BG, COMODE: SINK gets the COMODE picture at index 2, and
    // COMODE at index 3 gets none.
    const Case cases[] = {
        {"the retainer's parts, each with its tab", Scene(parts, parts, kRetainer3), {sixth}},
        {"a part without a tab and a tab for no part",
         Scene({"TUB", "BG", "SINK", "PODA"}, {"TUB", "BG", "SINK", "PODA"}, kRetainer3),
         {sixth, "ImageRetainerScene3 keeps COMODE, but there is no category tab COMODE to change it",
          "the category tab PODA is not a part ImageRetainerScene3 keeps, so its choice is lost when the scene is left"}},
        {"a tab that changes another picture than the one kept, and one that changes none",
         Scene(parts, {"TUB", "BG", "COMODE"}, kRetainer3),
         {sixth,
          "the category tab SINK changes Canvas/Washroom/COMODE, but ImageRetainerScene3 keeps SINK as Canvas/Washroom/SINK",
          "the category tab COMODE changes no picture, but ImageRetainerScene3 keeps COMODE as Canvas/Washroom/COMODE"}},
        {"two tabs of one name", Scene({"TUB", "BG", "SINK", "COMODE", "BG"}, {"TUB", "BG", "SINK", "COMODE", "BG"}, kRetainer3),
         {sixth, "two category tabs are named BG"}},
        {"another washroom's retainer",
         Scene(parts, parts, R"({"type": "ImageRetainerScene1", "TUB": "Canvas/Washroom/TUB", "BG": "Canvas/Washroom/BG",
                                 "SINK": "Canvas/Washroom/SINK", "MIRROR": "Canvas/Washroom/PODA"})"),
         {sixth, "its retainer is ImageRetainerScene1; washroom 3's is ImageRetainerScene3",
          "ImageRetainerScene1 keeps MIRROR, but there is no category tab MIRROR to change it",
          "MIRROR has no item picture 0 (art/decoration3/MIRROR/0)", "MIRROR has no item picture 1 (art/decoration3/MIRROR/1)",
          "MIRROR has no item picture 2 (art/decoration3/MIRROR/2)", "MIRROR has no item picture 3 (art/decoration3/MIRROR/3)",
          "MIRROR has no item picture 4 (art/decoration3/MIRROR/4)",
          "the category tab COMODE is not a part ImageRetainerScene1 keeps, so its choice is lost when the scene is left"}},
        {"no retainer", Scene(parts, parts, ""), {"holds 0 picture retainers; it needs one, ImageRetainerScene3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is overwritten for each case, so the scene's name, and with it washroom
        // number 3, stays the same.
        folder.Write("scenes/Washroom3DressUp.json", c.scene);
        // Starts after the scene is written and ends with the loop body, before the next case
        // replaces the file.
        ContentRun run({folder.path()});
        const std::vector<std::string> problems = CheckDecorationScene("Washroom3DressUp");
        // One match for each expected line, together with the equal totals below, means the two
        // lists agree in any order; an extra problem shows up in the total.
        for (const std::string& line : c.lines)
            EXPECT_EQ(std::count(problems.begin(), problems.end(), "scenes/Washroom3DressUp.json: " + line), 1)
                << line << "\n" << Joined(problems);
        EXPECT_EQ(problems.size(), c.lines.size()) << Joined(problems);
    }

    // The loop's runs have ended, so this one needs its own. No Washroom9DressUp was written to
    // the folder, and the check must answer with one problem that names it.
    ContentRun run({folder.path()});
    const std::vector<std::string> missing = CheckDecorationScene("Washroom9DressUp");
    ASSERT_EQ(missing.size(), 1u) << Joined(missing);
    EXPECT_NE(missing[0].find("Washroom9DressUp"), std::string::npos) << missing[0];
}

}  // namespace
