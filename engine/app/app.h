#pragma once
// The program: command line, the run's set-up, the frame loop and the script driver.
//
// In a window the frames take the real time and input comes from SDL; headless, the same renderer
// draws into SDL's offscreen window, frames take a fixed time and input comes from the script.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/command_line.h"

namespace eng {

struct GameDescription {
    std::string programName = "washroom";
    // The app's first scene (it carries what lives for the whole run); empty: the "firstScene" of
    // the content's settings.json.
    std::string firstScene;
    // Registers what the game adds to the runtime for this run (desktop services when windowed).
    std::function<void(const AppOptions&)> install;
    // Called after every frame of the run, once the script has seen it (the demo watches runs
    // through it).
    std::function<void()> afterFrame;
    // Called once when the run ends, after its last frame and while that frame's picture can still
    // be read, before the scenes are unloaded.
    std::function<void()> atEnd;
};

// Runs the program until the script ends, --exit-after has gone by, or the window closes or the
// program is asked to quit; returns the exit status (see docs/automation.md).
int RunApp(const std::vector<std::string>& args, const GameDescription& game);

class AppRun;

// Where the program runs, one file per platform: whether a window can be opened here, and how the
// frames of a run are driven (a loop that returns the run's exit status on the desktop).
bool HasDisplay();
int DriveFrames(std::unique_ptr<AppRun> run);

// `--scene NAME`: the scene to load directly in place of the first scene's own first change. The
// component that makes that change takes it (and loads it at once); if nobody has taken it once the
// first scene's objects have started, the app loads it itself.
class StartScene {
public:
    static std::optional<std::string> Take();
    static bool Pending();
    static void Set(std::optional<std::string> name);
};

// Installs the runtime's modules into the frame loop (input, UI, tweens, physics, content, audio).
// Tests call it too, so a test run is set up like the program.
void InstallRuntimeModules();
// Content folders looked at before the built-in ones (--content-dir).
void SetContentRoots(const std::vector<std::string>& dirs);
// The "firstScene" of the content's settings.json (empty, with a log line, when it says none).
std::string FirstSceneSetting();

}  // namespace eng
