#include "engine/app/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/app/demo.h"
#include "engine/app/script.h"
#include "engine/assets/assets_module.h"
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
    // A run without drawing needs no picture's pixels unless something reads them.
    AssetsModule::SetPixelsOnDemand(o.noDraw);
    struct PixelsOnDemandOff {
        ~PixelsOnDemandOff() { AssetsModule::SetPixelsOnDemand(false); }
    } pixelsOnDemandOff;
    if (!o.headless) {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        if ((!x || !*x) && (!w || !*w)) {
            std::fprintf(stderr, "%s: there is no display here (no X11 or Wayland); run with --headless to play without a window.\n",
                         game.programName.c_str());
            return 1;
        }
    }

    // Everything the script reads and writes is checked before the run starts.
    ScriptedInput input;
    std::unique_ptr<ScriptRunner> script;
    if (!o.script.empty()) {
        script = std::make_unique<ScriptRunner>(input);
        std::string err;
        if (!script->LoadFile(o.script, err)) {
            std::fprintf(stderr, "%s: %s\n", game.programName.c_str(), err.c_str());
            return 2;
        }
        script->SetScreenshotDir(o.screenshotDir);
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
    TraceFile trace;
    if (!o.trace.empty()) {
        std::string err;
        if (!trace.Open(o.trace, err)) {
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
    std::unique_ptr<SdlPlatform> platform = SdlPlatform::Open(po, err);
    if (!platform) {
        std::fprintf(stderr, "%s: %s\n", game.programName.c_str(), err.c_str());
        return 1;
    }
    if (script && o.noDraw) {
        script->SetScreenshotFn([](const std::string&, std::string& error) {
            error = "this run does not draw (--no-draw), so it has no picture to write";
            return false;
        });
    } else if (script) {
        script->SetScreenshotFn(&SaveLastFrame);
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
    SdlInput* sdlInput = platform->input();
    FrameLoop::SetHook(Phase::Input, [&input, sdlInput] {
        if (sdlInput) sdlInput->Poll();
        input.Poll();
        Input::BeginFrame();
    });
    // The hook refers to this function's input; it goes when the run ends, however it ends.
    struct Unhook {
        ~Unhook() { FrameLoop::SetHook(Phase::Input, {}); }
    } unhook;
    // A headless run without a data folder keeps its preferences, storage and pictures in a fresh
    // temporary folder that goes with the run: it leaves nothing on this machine.
    std::optional<TemporaryFolder> scratch;
    if (!o.dataDir.empty()) {
        DataDirs::UseRoot(o.dataDir);
    } else if (o.headless) {
        scratch.emplace("washroom-run");
        if (scratch->path().empty()) {
            std::fprintf(stderr, "%s: cannot make a temporary data folder (give --data-dir)\n", game.programName.c_str());
            return 1;
        }
        DataDirs::UseRoot(scratch->path());
    } else {
        DataDirs::UseDesktopDefaults();
    }
    SetContentRoots(o.contentDirs);

    FrameLoop::StartRun(o.seed);
    // The screen the game's formulas read is what is drawn: the drawable, in pixels.
    const PixelSize drawable = platform->drawableSize();
    if (drawable.width > 0 && drawable.height > 0) Screen::SetSize(drawable.width, drawable.height);
    else Screen::SetSize(o.width, o.height);
    if (!o.scene.empty()) StartScene::Set(o.scene);
    // Headless frames take a fixed time, so runs repeat exactly; a window takes the real time
    // unless --fixed-dt is given.
    const std::optional<float> fixedDt = o.headless ? o.fixedDt.value_or(1.0f / 60.0f) : o.fixedDt;
    FrameTimer timer;

    const std::string firstScene = game.firstScene.empty() ? FirstSceneSetting() : game.firstScene;
    if (firstScene.empty() || !SceneManager::LoadScene(firstScene, "direct")) {
        std::fprintf(stderr, "%s: the first scene '%s' could not be loaded\n", game.programName.c_str(),
                     firstScene.c_str());
        FrameLoop::EndRun();
        return 1;
    }
    // The first scene is there before the first frame, as when the app opens.
    SceneManager::RunSwitchPhase();

    if (o.headless && !script && !o.exitAfter)
        LogInfo("Running headless until interrupted (give --script or --exit-after to end the run)");
    int status = 0;
    for (long long frame = 1;; ++frame) {
        platform->BeforeFrame();
        if (script) script->BeforeFrame();
        FrameLoop::Step(fixedDt ? *fixedDt : timer.Next());
        if (script) script->AfterFrame();
        if (game.afterFrame) game.afterFrame();
        if (frame == 1 && StartScene::Pending()) {
            auto name = StartScene::Take();
            SceneManager::LoadScene(*name, "direct");
        }
        if (script && script->finished()) {
            status = script->failed() ? 3 : 0;
            break;
        }
        if (o.exitAfter && Time::time() + kTimeEpsilon >= *o.exitAfter) break;
        if (platform->quitRequested()) break;
        platform->AfterFrame();
    }
    if (game.atEnd) game.atEnd();
    // The last frame's scene switch and trace records are complete; unload as the app closes.
    FrameLoop::EndRun();
    trace.Close();
    return status;
}

}  // namespace eng
