/*
 * Stands up a run of the engine inside the benchmark process, on a scratch folder holding both
 * content and saved data. The constructor and destructor bracket the run and switch process-wide
 * settings, so two of these objects must not overlap. Between them, a puzzle is chosen first, then
 * loaded, then stepped to completion.
 */
#include "bench/colouring_bench_support.h"

#include <stdlib.h>

#include <vector>

#include "engine/app/app.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/platform/data_dirs.h"
#include "engine/platform/platform.h"
#include "engine/platform/preferences.h"
#include "engine/render/png_codec.h"
#include "game/colouring/texture_list_new.h"

namespace benchsupport {

namespace fs = std::filesystem;

ColouringScene::ColouringScene() {
    std::string pattern = (fs::temp_directory_path() / "wr-bench-colouring-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs the string's own writable buffer.
    if (::mkdtemp(pattern.data())) m_dir = pattern;
    eng::SetLogEcho(false);
    eng::InstallRuntimeModules();
    eng::SetContentRoots({(m_dir / "content").string()});
    eng::DataDirs::UseRoot(m_dir / "data");
    eng::Platform::UseRecordingBackends();
    eng::FrameLoop::StartRun(5);
    eng::Input::SetScreenSize(1920, 1080);
    eng::Preferences::SetInt("InitialControlDemo", 1);
}

ColouringScene::~ColouringScene() {
    // Ending the run unloads the scenes, so it comes before their folders are taken away.
    eng::FrameLoop::EndRun();
    eng::SetContentRoots({});
    eng::DataDirs::UseDesktopDefaults();
    std::error_code ec;
    // With an error code, a failed removal does not throw out of the destructor.
    fs::remove_all(m_dir, ec);
    eng::SetLogEcho(true);
}

void ColouringScene::UsePuzzle(int side) {
    // Side 64 gives picture 1064, so each size has its own files.
    const int n = 1000 + side;
    fs::create_directories(m_dir / "content/PixelArt");
    eng::Picture picture(side, side);
    const eng::Color32 colours[4] = {{51, 51, 77, 255}, {255, 204, 51, 255}, {153, 204, 255, 255}, {255, 153, 26, 255}};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.SetPixel32(x, y, (x * 7 + y * 3) % 23 == 0 ? eng::Color32{0, 0, 0, 0} : colours[(x / 3 + y / 5) % 4]);
    eng::SavePng(picture, m_dir / "content/PixelArt" / (std::to_string(n) + ".png"));
    if (std::FILE* f = std::fopen((m_dir / "content/PixelArt" / (std::to_string(n) + ".sprite.json")).c_str(), "w")) {
        std::fputs("{\"pixelsPerUnit\": 1}\n", f);
        std::fclose(f);
    }
    game::TextureListNew::selectedimage = n;
}

void ColouringScene::Load() {
    eng::SceneManager::LoadScene("Pixelart", "direct");
    // Carries out the requested switch now, so the step below already runs in the new scene.
    eng::SceneManager::RunSwitchPhase();
    eng::FrameLoop::Step(1.0f / 60);
}

void ColouringScene::Finish() {
    // 100 steps are about 1.67 seconds of game time.
    for (int i = 0; i < 100; ++i) eng::FrameLoop::Step(1.0f / 60);
}

}  // namespace benchsupport
