#include "engine/app/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/app/app_run.h"
#include "engine/app/demo.h"
#include "engine/app/script.h"
#include "engine/assets/content.h"
#include "engine/app/sdl_platform.h"
#include "engine/app/trace_file.h"
#include "engine/core/file_io.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/run_reset.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/data_dirs.h"
#include "engine/platform/folder_gallery.h"
#include "engine/platform/platform.h"
#include "engine/render/screen_capture.h"
#include "engine/time/clock.h"

namespace eng {

namespace {
RunLong<std::optional<std::string>> g_startScene{std::nullopt};
}

std::optional<std::string> StartScene::Take() {
    auto v = g_startScene.get();
    g_startScene = std::nullopt;
    return v;
}
bool StartScene::Pending() { return g_startScene->has_value(); }
void StartScene::Set(std::optional<std::string> name) { g_startScene = std::move(name); }

std::string FirstSceneSetting() {
    auto file = Content::Resolve("settings", {".json"});
    if (!file) {
        LogError("There is no settings.json in the content folders, so the first scene is not known");
        return {};
    }
    std::string why;
    auto text = Content::ReadFile(*file, &why);
    Json j = text ? Json::parse(*text, nullptr, false) : Json();
    if (!j.is_object() || !j.contains("firstScene") || !j["firstScene"].is_string()) {
        LogError("settings.json names no \"firstScene\"" + (why.empty() ? std::string() : ": " + why));
        return {};
    }
    return j["firstScene"].get<std::string>();
}

namespace {
// Big blocks (pictures, textures a software driver keeps, vertex stores) are mapped on their own
// and go back to the system when freed. The C library would otherwise raise that threshold each
// time such a block is freed and serve the next ones from its heap, which never shrinks, so the
// memory of every scene's pictures would stay resident after the scene had gone.
void ReturnBigBlocksToTheSystem() {
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        return true;
    }();
    (void)once;
#endif
}
}  // namespace


std::unique_ptr<AppRun> AppRun::Start(const AppOptions& o, const GameDescription& game, int& status) {
    std::unique_ptr<AppRun> run(new AppRun(o, game));
    status = run->SetUp();
    if (status != 0) return nullptr;
    return run;
}

AppRun::AppRun(const AppOptions& options, const GameDescription& game) : m_options(options), m_game(game) {}

int AppRun::SetUp() {
    const AppOptions& o = m_options;
    const GameDescription& game = m_game;
    // Everything the script reads and writes is checked before the run starts.
    if (!o.script.empty()) {
        m_script = std::make_unique<ScriptRunner>(m_input);
        std::string err;
        if (!m_script->LoadFile(o.script, err)) {
            std::fprintf(stderr, "%s: %s\n", game.programName.c_str(), err.c_str());
            return 2;
        }
        m_script->SetScreenshotDir(o.screenshotDir);
    }
    // The screenshot folder is an output folder: made, with its parents, when it is missing.
    if (!o.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.screenshotDir, ec);
        if (ec || !std::filesystem::is_directory(o.screenshotDir)) {
            std::fprintf(stderr, "%s: cannot make the screenshot folder %s: %s\n", game.programName.c_str(),
                         o.screenshotDir.c_str(), ec ? ec.message().c_str() : "a file is in its place");
            return 2;
        }
    }
    if (!o.trace.empty()) {
        std::string err;
        if (!m_trace.Open(o.trace, err)) {
            std::fprintf(stderr, "%s: %s\n", game.programName.c_str(), err.c_str());
            return 2;
        }
    }

    // A window opens at 1280 x 720 unless --size says otherwise, and never larger than the desktop;
    // a headless run draws at exactly its --size (1920 x 1080 by default).
    PlatformOptions po;
    po.headless = o.headless;
    po.noDraw = o.noDraw;
    po.width = o.headless || o.sizeGiven ? o.width : 1280;
    po.height = o.headless || o.sizeGiven ? o.height : 720;
    po.fullscreen = o.fullscreen.value_or(false);
    po.title = game.programName;
    std::string err;
    m_platform = SdlPlatform::Open(po, err);
    if (!m_platform) {
        std::fprintf(stderr, "%s: %s\n", game.programName.c_str(), err.c_str());
        return 1;
    }
    if (m_script && o.noDraw) {
        m_script->SetScreenshotFn([](const std::string&, std::string& error) {
            error = "this run does not draw (--no-draw), so it has no picture to write";
            return false;
        });
    } else if (m_script) {
        m_script->SetScreenshotFn(&SaveLastFrame);
    }

    InstallRuntimeModules();
    // Headless runs record what they ask of the platform, so they do not depend on what this
    // machine has installed; with a data folder their pictures are kept in its gallery folder, as
    // a window's are. A windowed run gets the desktop's services from the game.
    if (o.headless) {
        Platform::UseRecordingBackends();
        if (!o.dataDir.empty()) Platform::SetGallery(std::make_shared<FolderGallery>());
    }
    if (game.install) game.install(o);
    SdlInput* sdlInput = m_platform->input();
    ScriptedInput* input = &m_input;
    FrameLoop::SetHook(Phase::Input, [input, sdlInput] {
        if (sdlInput) sdlInput->Poll();
        input->Poll();
        Input::BeginFrame();
    });
    // The hook refers to this run's input; it goes when the run ends, however it ends.
    m_hooked = true;
    // A headless run without a data folder keeps its preferences, storage and pictures in a fresh
    // temporary folder that goes with the run: it leaves nothing on this machine.
    if (!o.dataDir.empty()) {
        DataDirs::UseRoot(o.dataDir);
    } else if (o.headless) {
        m_scratch.emplace("washroom-run");
        if (m_scratch->path().empty()) {
            std::fprintf(stderr, "%s: cannot make a temporary data folder (give --data-dir)\n", game.programName.c_str());
            return 1;
        }
        DataDirs::UseRoot(m_scratch->path());
    } else {
        DataDirs::UseDesktopDefaults();
    }
    SetContentRoots(o.contentDirs);

    // Scripted and headless runs repeat exactly from their seed. A window played by a person draws
    // a fresh one: what must not be guessed (the numbers of the grown-up gate) differs from one
    // start of the app to the next. The seed is logged, so such a run can be played again.
    uint64_t seed = o.seed;
    if (!o.headless && !o.seedGiven && !m_script) {
        seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
        LogInfo("Seed " + std::to_string(seed) + " (give --seed to play it again)");
    }
    FrameLoop::StartRun(seed);
    // The screen the game's formulas read is what is drawn: the drawable, in pixels.
    const PixelSize drawable = m_platform->drawableSize();
    if (drawable.width > 0 && drawable.height > 0) Screen::SetSize(drawable.width, drawable.height);
    else Screen::SetSize(o.width, o.height);
    if (!o.scene.empty()) StartScene::Set(o.scene);
    // Headless frames take a fixed time, so runs repeat exactly; a window takes the real time
    // unless --fixed-dt is given.
    m_fixedDt = o.headless ? o.fixedDt.value_or(1.0f / 60.0f) : o.fixedDt;

    const std::string firstScene = game.firstScene.empty() ? FirstSceneSetting() : game.firstScene;
    if (firstScene.empty() || !SceneManager::LoadScene(firstScene, "direct")) {
        std::fprintf(stderr, "%s: the first scene '%s' could not be loaded\n", game.programName.c_str(),
                     firstScene.c_str());
        FrameLoop::EndRun();
        return 1;
    }
    // The first scene is there before the first frame, as when the app opens.
    SceneManager::RunSwitchPhase();

    if (o.headless && !m_script && !o.exitAfter)
        LogInfo("Running headless until interrupted (give --script or --exit-after to end the run)");
    m_started = true;
    return 0;
}

std::optional<int> AppRun::Frame() {
    ++m_frame;
    m_platform->BeforeFrame();
    if (m_script) m_script->BeforeFrame();
    FrameLoop::Step(m_fixedDt ? *m_fixedDt : m_timer.Next());
    if (m_script) m_script->AfterFrame();
    if (m_game.afterFrame) m_game.afterFrame();
    if (m_frame == 1 && StartScene::Pending()) {
        auto name = StartScene::Take();
        SceneManager::LoadScene(*name, "direct");
    }
    if (m_script && m_script->finished()) return m_script->failed() ? 3 : 0;
    if (m_options.exitAfter && Time::time() + kTimeEpsilon >= *m_options.exitAfter) return 0;
    if (m_platform->quitRequested()) return 0;
    m_platform->AfterFrame();
    return std::nullopt;
}

int AppRun::Finish(int status) {
    if (m_game.atEnd) m_game.atEnd();
    // The last frame's scene switch and trace records are complete; unload as the app closes.
    FrameLoop::EndRun();
    m_started = false;
    m_trace.Close();
    return status;
}

AppRun::~AppRun() {
    if (m_started) FrameLoop::EndRun();
    if (m_hooked) FrameLoop::SetHook(Phase::Input, {});
}

int RunApp(const std::vector<std::string>& args, const GameDescription& game) {
    ReturnBigBlocksToTheSystem();
    ParseResult pr = ParseCommandLine(args);
    if (!pr.error.empty()) {
        std::fprintf(stderr, "%s: %s (see --help)\n", game.programName.c_str(), pr.error.c_str());
        return 2;
    }
    const AppOptions& o = pr.options;
    if (o.help) {
        std::fputs(UsageText(game.programName).c_str(), stdout);
        return 0;
    }
    if (!o.demo.empty()) return RunDemo(o, game);
    if (!o.headless && !HasDisplay()) {
        std::fprintf(stderr, "%s: there is no display here (no X11 or Wayland); run with --headless to play without a window.\n",
                     game.programName.c_str());
        return 1;
    }
    int status = 0;
    std::unique_ptr<AppRun> run = AppRun::Start(o, game, status);
    if (!run) return status;
    return DriveFrames(std::move(run));
}

}  // namespace eng
