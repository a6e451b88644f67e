#pragma once
// The program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct AppOptions {
    bool headless = false;
    bool noDraw = false;  // --no-draw: headless with the null drawing back end
    std::optional<bool> fullscreen;  // --fullscreen / --windowed
    int width = 1920;
    int height = 1080;
    bool sizeGiven = false;  // --size was on the line (a window otherwise fits the desktop)
    std::optional<float> fixedDt;  // default 1/60 when headless
    uint64_t seed = 1;
    bool seedGiven = false;  // --seed was on the line
    std::string dataDir;
    std::string scene;
    std::string script;
    std::string trace;
    std::string screenshotDir;
    std::vector<std::string> contentDirs;
    std::optional<double> exitAfter;  // game seconds
    std::string demo;  // --demo FILE: play the parts listed in FILE, one run each
    bool help = false;
};

struct ParseResult {
    AppOptions options;
    std::string error;  // empty when the line was good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText(const std::string& program);

}  // namespace eng
