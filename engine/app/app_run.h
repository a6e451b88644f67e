#pragma once
// One run of the program, frame by frame, for the drivers of its frames (engine/app/app.h).
#include <memory>
#include <optional>

#include "engine/app/app.h"
#include "engine/app/sdl_platform.h"
#include "engine/app/trace_file.h"
#include "engine/core/file_io.h"
#include "engine/input/scripted_input.h"

namespace eng {

class ScriptRunner;

// One run of the program after its command line is read: set up, then one frame per Frame() until
// it gives the run's exit status, then Finish(). RunApp drives it; a browser drives it from its
// animation frames instead.
class AppRun {
public:
    // The set-up of a run; nullptr, with the exit status in `status`, when it cannot start.
    static std::unique_ptr<AppRun> Start(const AppOptions& options, const GameDescription& game, int& status);
    ~AppRun();
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    // Runs one frame; the exit status once the run has ended (script done, --exit-after reached,
    // a quit asked for).
    std::optional<int> Frame();
    // The end of the run after its last frame; returns `status`.
    int Finish(int status);

private:
    AppRun(const AppOptions& options, const GameDescription& game);
    int SetUp();

    AppOptions m_options;
    GameDescription m_game;
    ScriptedInput m_input;
    std::unique_ptr<ScriptRunner> m_script;
    TraceFile m_trace;
    std::unique_ptr<SdlPlatform> m_platform;
    std::optional<TemporaryFolder> m_scratch;
    FrameTimer m_timer;
    std::optional<float> m_fixedDt;
    long long m_frame = 0;
    bool m_hooked = false;
    bool m_started = false;
};

}  // namespace eng
