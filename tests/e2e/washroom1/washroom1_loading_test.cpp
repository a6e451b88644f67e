// Washroom 1's art is on the GPU before the loading cover lifts: the program is played headless
// with drawing from the main menu into "Washroom1CleanUp" and back out by the back key, and into
// its decoration scene, and every frame drawn while no scene change is loading uploads no picture
// and no glyphs of the scenes' texts; a load behind the cover never holds the textures of both
// scenes, nor more decoded pixels than the decoders' budget.
// The sounds a scene plays (its music, the clicks of its taps, the cues of its tools) are decoded
// with its load too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/sdl_audio.h"
#include "engine/audio/audio_output.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/picture.h"
#include "engine/render/picture_decodes.h"
#include "engine/render/renderer.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_records.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;

struct DrawnFrame {
    int uploads = 0;        // pictures uploaded while it was drawn
    int glyphUploads = 0;   // glyph atlas page uploads (new glyphs of texts)
    int newMeshes = 0;      // meshes first drawn (their data going to the GPU)
    int soundDecodes = 0;   // sound files decoded since the frame before
    bool loading = false;   // a scene change's load was under way when it began
    bool loadStarted = false;  // a load began in it (a direct load starts and ends in one frame)
    std::string scene;
    int64_t textureBytes = 0;  // on the GPU at its end
    int64_t pixelBytes = 0;    // pictures' pixels in main memory at its end
    int64_t peakPixelBytes = 0;  // the most of them at any moment while it was made
};

struct DrawnRun {
    int status = -1;
    std::vector<DrawnFrame> frames;
    std::vector<Json> scenes;
    int uploadsAtStart = -1, uploadsAtLoad = 0;  // pictures uploaded by the first frame and by the last load
    int soundDecodes = 0;                        // sound files decoded in the whole run

    // Expects no upload of a picture or of glyphs in any frame of play (the first frame, the run's
    // own start, aside) and returns how many frames of play showed `scene`. Meshes drawn from a
    // scene's first frame went up in the draw behind its cover (a direct load has none).
    // `pictures` false leaves the pictures out.
    int ExpectNoUploadsInPlay(const std::string& scene, bool pictures = true) const {
        int shown = 0;
        for (size_t i = 1; i < frames.size(); ++i) {
            if (frames[i].loading) continue;
            shown += frames[i].scene == scene;
            if (pictures) {
                EXPECT_EQ(frames[i].uploads, 0) << "frame " << i << " of " << frames[i].scene << " uploaded pictures";
            }
            EXPECT_EQ(frames[i].glyphUploads, 0) << "frame " << i << " of " << frames[i].scene << " uploaded glyphs";
            const bool afterDirectLoad = i == 1 || (frames[i - 1].loadStarted && !frames[i - 1].loading);
            if (!afterDirectLoad) {
                EXPECT_EQ(frames[i].newMeshes, 0) << "frame " << i << " of " << frames[i].scene << " first drew meshes";
            }
        }
        return shown;
    }

    // Expects no sound decoded in any frame of play (taps, drags and the scenes' first frames
    // included): a scene's load decodes what its components may play.
    void ExpectNoSoundDecodedInPlay() const {
        for (size_t i = 1; i < frames.size(); ++i) {
            if (frames[i].loading || frames[i].loadStarted) continue;
            EXPECT_EQ(frames[i].soundDecodes, 0) << "frame " << i << " of " << frames[i].scene << " decoded sounds";
        }
        EXPECT_GT(soundDecodes, 0) << "the run decoded no sound at all";
    }

    // Expects no frame to hold more pictures' pixels in main memory than the decoders' budget:
    // a load uploads each picture as its decode comes in and lets its pixels go, so it never
    // holds all of a scene's at once (none of these scenes has a picture bigger than the budget).
    // While a frame is made, what it holds at most may pass the budget by the picture being
    // uploaded (the decoders go on meanwhile), at most an atlas picture, and a band of a big one:
    // a big picture (the rooms' backgrounds) is never in memory whole.
    void ExpectPixelsWithinTheDecodeBudget() const {
        const int64_t budget = eng::PictureDecodes::HeldBytesBudget();
        const int64_t side = eng::PictureDecodes::kBandedSide;
        const int64_t most = budget + side * side * 4 + int64_t{eng::TextureCache::kStagingBytes};
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::string where = "frame " + std::to_string(i) + " of " + frames[i].scene + (frames[i].loading ? ", loading" : "");
            EXPECT_LE(frames[i].pixelBytes, budget) << where;
            EXPECT_LE(frames[i].peakPixelBytes, most) << where;
        }
    }

    // Expects every load behind the cover to let the old scene's textures go before the new
    // scene's go up: no frame of the load holds more than the more of the scene before (its last
    // frame of play) and the one after (its first). Returns how many such loads there were.
    int ExpectLoadsHoldOneSceneOfTextures() const {
        int loads = 0;
        for (size_t i = 1; i < frames.size(); ++i) {
            if (!frames[i].loading || frames[i - 1].loading) continue;
            size_t end = i;
            while (end < frames.size() && frames[end].loading) ++end;
            if (end == frames.size() || end - i < 2) continue;  // a direct load starts and ends in one frame
            ++loads;
            const int64_t most = std::max(frames[i - 1].textureBytes, frames[end].textureBytes);
            for (size_t f = i; f < end; ++f)
                EXPECT_LE(frames[f].textureBytes, most)
                    << "frame " << f << ", loading from " << frames[i - 1].scene << " to " << frames[end].scene;
        }
        return loads;
    }
};

// Plays the steps headless with drawing at 640 x 360, noting each frame's uploads.
DrawnRun PlayDrawn(const Json& steps, std::vector<std::string> args) {
    testsupport::TempDir dir("wr-e2e-loading");
    const fs::path script = dir / "script.json";
    std::ofstream(script) << steps.dump();

    DrawnRun run;
    int loads = 0;
    bool loadStarted = false;
    const int sink = eng::Trace::AddSink([&](const Json& r) {
        if (r.value("type", "") != "scene") return;
        run.scenes.push_back(r);
        if (r["event"] == "load_start") {
            ++loads;
            loadStarted = true;
        }
        if (r["event"] == "loaded") loads = std::max(0, loads - 1);
    });
    bool loadingAtStart = true;  // the first scene's frame
    std::string current;
    int decodes = 0;
    int glyphUploads = 0;
    int newMeshes = 0;
    eng::FrameLoop::SetHook(eng::Phase::SceneSwitch, [&] {
        auto* gl = dynamic_cast<eng::GlRenderer*>(eng::Renderer::Backend());
        if (!gl) return;
        if (run.uploadsAtStart < 0) run.uploadsAtStart = gl->textures().uploadCount();
        auto* sound = dynamic_cast<eng::SdlMixerOutput*>(&eng::Audio::Output());
        const int decoded = sound ? sound->decodeCount() - decodes : 0;
        decodes += decoded;
        run.soundDecodes = decodes;
        const int glyphs = gl->textures().uploadCount() - gl->textures().pictureUploadCount() - glyphUploads;
        glyphUploads += glyphs;
        const int meshes = gl->newMeshCount() - newMeshes;
        newMeshes += meshes;
        run.frames.push_back({gl->lastFrameStats().uploads, glyphs, meshes, decoded, loadingAtStart, loadStarted, current,
                              gl->textures().textureBytes(), eng::Picture::LiveBytes(), eng::Picture::PeakLiveBytes()});
        eng::Picture::ResetPeakLiveBytes();
        loadStarted = false;
        if (loads > 0) run.uploadsAtLoad = gl->textures().uploadCount();
        if (!run.scenes.empty() && run.scenes.back()["event"] == "loaded") current = run.scenes.back()["name"];
        loadingAtStart = loads > 0;
    });
    eng::GameDescription game;
    args.insert(args.begin(), {"--headless", "--size", "640x360", "--data-dir", (dir / "data").string(), "--script",
                               script.string()});
    run.status = testsupport::RunQuietly(args, game);
    eng::FrameLoop::SetHook(eng::Phase::SceneSwitch, {});
    eng::Trace::RemoveSink(sink);
    return run;
}

TEST(Washroom1Loading, EveryPictureIsUploadedBeforeTheCoverLiftsAndNoneDuringPlay) {
    const DrawnRun run = PlayDrawn(Json::parse(R"([
      {"until": {"type": "scene", "name": "MainMenu", "event": "loaded"}, "timeout": 5},
      {"wait": 1.3},
      {"tap": "!OnPlay"},
      {"until": {"type": "scene", "name": "WashroomSelection", "event": "loaded"}, "timeout": 5},
      {"wait": 1.3},
      {"tap": "!OnLoadScene=Washroom1CleanUp"},
      {"until": {"type": "scene", "name": "Washroom1CleanUp", "event": "loaded"}, "timeout": 10},
      {"wait": 2},
      {"tap": "!OnHintClick"},
      {"press": "WasteController#0"},
      {"wait": 0.35},
      {"steer": "WasteController#0", "to": "WasteController#0.DustBin", "seconds": 0.1},
      {"release": true},
      {"until": {"type": "event", "name": "WasteController.DelegateObject"}, "timeout": 1},
      {"wait": 0.5},
      {"key": "Escape"},
      {"wait": 1}
    ])"),
                                   {});
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.frames.empty()) << "nothing was drawn";
    const int stageFrames = run.ExpectNoUploadsInPlay("Washroom1CleanUp");
    // The menu's and the stage's music, the clicks of the taps, the bin's cue of the thrown waste.
    run.ExpectNoSoundDecodedInPlay();
    // Into the menu, washroom selection and washroom 1.
    EXPECT_EQ(run.ExpectLoadsHoldOneSceneOfTextures(), 3);
    run.ExpectPixelsWithinTheDecodeBudget();
    EXPECT_GT(stageFrames, 100);
    EXPECT_GT(static_cast<int>(run.frames.size()), stageFrames);
    // The stage's pictures went up while its load ran.
    EXPECT_GT(run.uploadsAtLoad, run.uploadsAtStart);
    // The way back is a load at once, without the loading screen.
    bool direct = false;
    for (const Json& r : run.scenes)
        direct |= r["name"] == "WashroomSelection" && r["event"] == "loaded" && r["via"] == "direct";
    EXPECT_TRUE(direct) << "the back key loaded washroom selection through the changer";
}

// Scenes started directly show what their components load at start and their texts from their
// first frame, with everything uploaded by their load: the decoration scene's items of its first
// category (named by its controller, not by its file), the showcase's texts' glyphs, and the
// glyphs of the colouring area's number labels, which its controller makes from a template (its
// puzzle pictures are made by code in its first frame, so only its glyphs are checked).
TEST(Washroom1Loading, WhatAStartedSceneShowsAtOnceIsUploadedWithItsLoad) {
    const struct {
        const char* scene;
        bool pictures;
    } cases[] = {{"Washroom1DressUp", true}, {"Showcase", true}, {"Pixelart", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        const DrawnRun run = PlayDrawn(Json::parse(R"([{"wait": 1}])"), {"--scene", c.scene});
        ASSERT_EQ(run.status, 0);
        EXPECT_GT(run.ExpectNoUploadsInPlay(c.scene, c.pictures), 30);
    }
}

}  // namespace
