#pragma once
// The demo: the game playing itself, part after part, as a demo file lists them (its format is in
// docs/automation.md). Each part is a fresh run of the program in this process, driven by its
// end-to-end script, so the parts do not depend on one another and the whole demo can be played
// again and again in one process, each run starting from the run reset as a new program does.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/trace.h"

namespace eng {

// A script played on in the same run after a part's own (a washroom after the one before it),
// entered by its `before` steps with its own first `skip` steps left out; without a script, only
// the `before` steps.
struct DemoLeg {
    std::filesystem::path script;
    Json before = Json::array();
    size_t skip = 0;
};

struct DemoPart {
    std::string name;
    std::filesystem::path script;
    // The scene the run starts in (`--scene`); empty: from the splash, as the program starts.
    std::string scene;
    // Looked up before the shipped content (`--content-dir`), for scenes a part stands in for.
    std::vector<std::filesystem::path> contentDirs;
    // The trace record that ends the part once its script is done; null: the script's end.
    Json end;
    double endTimeout = 5;
    // The way in, when the part enters its scene otherwise than its script does: these steps are
    // played first, and the script's own first `skip` steps are left out.
    Json before = Json::array();
    size_t skip = 0;
    // Played after the script in the same run, in order, before the end record is waited for.
    std::vector<DemoLeg> then;
};

struct DemoPlan {
    std::vector<DemoPart> parts;
    // Records after whose frame a picture of a finished task is taken (at most one a frame).
    std::vector<Json> taskRecords;
    // A scene's picture is taken this long after it has loaded (when its loading cover has
    // lifted), or when it is left sooner.
    double sceneShotDelay = 1.2;
};

// Reads a demo file; paths in it are relative to its folder. False with the reason when it is
// malformed or names a script or folder that is not there.
bool LoadDemoPlan(const std::filesystem::path& file, DemoPlan& plan, std::string& error);

struct DemoSettings {
    bool draw = true;  // false: the null drawing back end, no pictures
    std::filesystem::path pictureDir = "demo";
    int width = 1920;
    int height = 1080;
    uint64_t seed = 1;
    std::vector<std::string> contentDirs;  // before every part's own
    std::FILE* out = stdout;               // progress lines and the table; nullptr: silent
};

struct DemoSceneResult {
    std::string name;
    double gameSeconds = 0;
    double wallSeconds = 0;
};

struct DemoPartResult {
    std::string name;
    int status = -1;     // the run's exit status
    bool ended = false;  // the script, and the end record when one is given, played out
    std::string error;   // why it did not end
    double gameSeconds = 0;
    double wallSeconds = 0;
    std::vector<DemoSceneResult> scenes;
    std::vector<std::filesystem::path> pictures;
    int problems = 0;  // warnings and errors logged
};

struct DemoReport {
    std::vector<DemoPartResult> parts;
    bool AllEnded() const;
};

// The steps a part's run plays: its legs joined, the scripts' own screenshot steps each replaced by
// one frame, and the `until` for the end record last. Null, with the reason, when a script cannot
// be read or a leg leaves out more steps than its script has.
Json DemoPartScript(const DemoPart& part, std::string& error);

// Plays every part in order, printing a line per scene left and a table at the end.
DemoReport PlayDemo(const DemoPlan& plan, const DemoSettings& settings, const GameDescription& game);

// `--demo FILE`: 0 when every part played to its end, 3 when one did not, 2 for a bad demo file
// or screenshot folder.
int RunDemo(const AppOptions& options, const GameDescription& game);

}  // namespace eng
