// Washroom 1's art is on the GPU before the loading cover lifts: the program is played headless
// with drawing from the main menu into "Washroom1CleanUp" and back out by the back key, and every
// frame drawn while no scene change is loading uploads no picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/renderer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_records.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;

struct DrawnFrame {
    int uploads = 0;        // pictures uploaded while it was drawn
    bool loading = false;   // a scene change's load was under way when it began
    std::string scene;
};

TEST(Washroom1Loading, EveryPictureIsUploadedBeforeTheCoverLiftsAndNoneDuringPlay) {
    testsupport::TempDir dir("wr-e2e-loading");
    const Json steps = Json::parse(R"([
      {"until": {"type": "scene", "name": "MainMenu", "event": "loaded"}, "timeout": 5},
      {"wait": 1.3},
      {"tap": "!OnPlay"},
      {"until": {"type": "scene", "name": "WashroomSelection", "event": "loaded"}, "timeout": 5},
      {"wait": 1.3},
      {"tap": "!OnLoadScene=Washroom1CleanUp"},
      {"until": {"type": "scene", "name": "Washroom1CleanUp", "event": "loaded"}, "timeout": 10},
      {"wait": 2},
      {"key": "Escape"},
      {"wait": 1}
    ])");
    const fs::path script = dir / "script.json";
    std::ofstream(script) << steps.dump();

    std::vector<DrawnFrame> frames;
    std::vector<Json> scenes;
    int loads = 0;
    const int sink = eng::Trace::AddSink([&](const Json& r) {
        if (r.value("type", "") != "scene") return;
        scenes.push_back(r);
        if (r["event"] == "load_start") ++loads;
        if (r["event"] == "loaded") loads = std::max(0, loads - 1);
    });
    bool loadingAtStart = true;  // the first scene's frame
    int uploadsAtLoad = 0, uploadsAtStart = -1;
    std::string current;
    eng::FrameLoop::SetHook(eng::Phase::SceneSwitch, [&] {
        auto* gl = dynamic_cast<eng::GlRenderer*>(eng::Renderer::Backend());
        if (!gl) return;
        if (uploadsAtStart < 0) uploadsAtStart = gl->textures().uploadCount();
        frames.push_back({gl->lastFrameStats().uploads, loadingAtStart, current});
        if (loads > 0) uploadsAtLoad = gl->textures().uploadCount();
        if (!scenes.empty() && scenes.back()["event"] == "loaded") current = scenes.back()["name"];
        loadingAtStart = loads > 0;
    });
    eng::GameDescription game;
    eng::SetLogEcho(false);
    const int status = eng::RunApp({"--headless", "--size", "640x360", "--data-dir", (dir / "data").string(), "--script",
                                    script.string()},
                                   game);
    eng::SetLogEcho(true);
    eng::FrameLoop::SetHook(eng::Phase::SceneSwitch, {});
    eng::Trace::RemoveSink(sink);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(frames.empty()) << "nothing was drawn";

    int playFrames = 0, stageFrames = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].loading) continue;
        ++playFrames;
        stageFrames += frames[i].scene == "Washroom1CleanUp";
        EXPECT_EQ(frames[i].uploads, 0) << "frame " << i << " of " << frames[i].scene << " uploaded pictures";
    }
    EXPECT_GT(stageFrames, 100);
    EXPECT_GT(playFrames, stageFrames);
    // The stage's pictures went up while its load ran.
    EXPECT_GT(uploadsAtLoad, uploadsAtStart);
    // The way back is a load at once, without the loading screen.
    bool direct = false;
    for (const Json& r : scenes)
        direct |= r["name"] == "WashroomSelection" && r["event"] == "loaded" && r["via"] == "direct";
    EXPECT_TRUE(direct) << "the back key loaded washroom selection through the changer";
}

}  // namespace
