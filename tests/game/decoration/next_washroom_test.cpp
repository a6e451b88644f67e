// Where the "Next" button of a decoration scene leads: the next washroom whose stage ships, and
// washroom selection after the last one.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/content.h"
#include "game/decoration/decoration_controller.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(NextWashroom, IsTheNextShippedStageAndWashroomSelectionAfterTheLast) {
    testsupport::TempDir dir("wr-next-washroom");
    std::filesystem::create_directories(dir / "scenes");
    for (const char* scene : {"Washroom3CleanUp", "Washroom8CleanUp"})
        std::ofstream(dir / "scenes" / (std::string(scene) + ".json")) << R"({"objects": []})";
    eng::Content::SetRoots({dir.path()});
    struct Case {
        int washroom;
        std::string next;
    };
    for (const Case& c : std::vector<Case>{{2, "Washroom3CleanUp"},
                                           {7, "Washroom8CleanUp"},
                                           {8, "WashroomSelection"},
                                           {0, "WashroomSelection"},
                                           {9, "WashroomSelection"}}) {
        EXPECT_EQ(game::DecorationController::NextWashroomScene(c.washroom), c.next) << c.washroom;
    }
    eng::Content::SetRoots({});
}

}  // namespace
