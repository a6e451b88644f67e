// The real game, played headless at 1920 x 1080 by the program itself (the same RunApp and command
// line as `washroom --headless`), from the start through the main menu and washroom selection into a
// scene, through the end-to-end script of that scene and on into the scene it leads to.
//
// Each frame ends with glFinish (here only, so the time of a frame includes its drawing) and is
// timed from the end of the one before. Frames of play are every frame outside a scene change's
// load (from the load's start to its switch, while the loading cover hides the screen); the fades
// of the cover are frames of play. Reported, as multiples of the 100-sprite reference frame of the
// same process (measured before and after the game and averaged):
//   worst      the slowest frame of play (should stay within 2.5)
//   median     the median frame of play
//   loadWorst  the slowest loading frame
//   peakMB     the process's peak resident memory while the game ran with drawing
//   texMB, pixMB  the GPU textures and the pictures' pixels in main memory at that peak
//   speed      game seconds per wall second of the same play without drawing (should reach 200)
//
// Another scene joins by a row in kPlays: its name, the end-to-end script that plays it and the
// scene that script ends in.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/picture.h"
#include "engine/render/renderer.h"
#include "reference_frame.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using eng::Json;

struct Play {
    const char* scene;   // the scene measured
    const char* script;  // under the source tree; it starts in washroom selection
    const char* next;    // where the script's play leads
};
const Play kPlays[] = {
    {"Washroom1CleanUp", "tests/e2e/washroom1/scripts/clean_up.json", "Washroom1DressUp"},
};

long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

// The peak of resident memory starts again from what is resident now.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The median reference frame in milliseconds, drawn in a window of its own.
double ReferenceFrameMs() {
    std::string error;
    auto window = eng::GlWindow::Create({1920, 1080, true}, error);
    if (!window) return 0;
    eng::FrameLoop::StartRun(3);
    eng::Screen::SetSize(1920, 1080);
    auto renderer = eng::GlRenderer::Create(*window, error);
    if (!renderer) return 0;
    eng::Renderer::Install(renderer.get());
    benchsupport::AddReferenceCamera();
    benchsupport::AddReferenceSprites();
    std::vector<double> ms;
    for (int i = 0; i < 130; ++i) {
        const auto start = Clock::now();
        eng::FrameLoop::Step(1.0f / 60);
        eng::gl::Finish();
        if (i >= 10) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    eng::FrameLoop::EndRun();
    eng::Renderer::Install(nullptr);
    renderer.reset();
    window.reset();
    return Median(ms);
}

// The script of a play: from the main menu to washroom selection, the scene's own script, then on
// until the next scene has shown for two seconds.
fs::path WriteScript(const Play& play, const fs::path& dir) {
    std::ifstream in(fs::path(WR_SOURCE_DIR) / play.script);
    Json steps = Json::parse(in, nullptr, false);
    if (!steps.is_array()) return {};
    Json all = Json::array({
        {{"until", {{"type", "scene"}, {"name", "MainMenu"}, {"event", "loaded"}}}, {"timeout", 10}},
        {{"wait", 1.3}},
        {{"tap", "!OnPlay"}},
    });
    for (auto& s : steps) all.push_back(s);
    all.push_back({{"until", {{"type", "scene"}, {"name", play.next}, {"event", "loaded"}}}, {"timeout", 60}});
    all.push_back({{"wait", 2}});
    const fs::path file = dir / (std::string(play.scene) + ".json");
    std::ofstream(file) << all.dump(1);
    return file;
}

struct Frame {
    double ms = 0;
    bool loading = false;
};

struct PlayResult {
    int status = -1;
    std::vector<Frame> frames;
    double wallSeconds = 0, gameSeconds = 0;
    long peakKb = 0;
    double textureMb = 0, pixelMb = 0;
};

// Plays the script through RunApp; with `draw` false the renderer is taken out after the first
// frame, so what follows is the game's logic alone.
PlayResult PlayOnce(const fs::path& script, const fs::path& dataDir, bool draw) {
    PlayResult r;
    int loads = 0;  // scene loads under way
    const int sink = eng::Trace::AddSink([&loads](const Json& record) {
        if (record.value("type", "") != "scene") return;
        const std::string event = record.value("event", "");
        if (event == "load_start") ++loads;
        if (event == "loaded") loads = std::max(0, loads - 1);
    });
    bool loadingThisFrame = false;
    Clock::time_point last = Clock::now();
    const Clock::time_point start = last;
    eng::NullRenderBackend none;
    long frames = 0;
    // The last phase of every frame: its time is taken once the GPU is done with it.
    eng::FrameLoop::SetHook(eng::Phase::SceneSwitch, [&] {
        ++frames;
        if (!draw && frames == 1) eng::Renderer::Install(&none);
        const bool loadingNow = loads > 0 || loadingThisFrame;
        if (draw) eng::gl::Finish();
        const Clock::time_point now = Clock::now();
        r.frames.push_back({std::chrono::duration<double, std::milli>(now - last).count(), loadingNow});
        last = now;
        loadingThisFrame = loads > 0;
        if (draw) {
            const long rss = StatusKb("VmRSS");
            if (rss > r.peakKb) {
                r.peakKb = rss;
                if (auto* gl = dynamic_cast<eng::GlRenderer*>(eng::Renderer::Backend()))
                    r.textureMb = static_cast<double>(gl->textures().textureBytes()) / (1 << 20);
                r.pixelMb = static_cast<double>(eng::Picture::LiveBytes()) / (1 << 20);
            }
        }
    });
    eng::GameDescription game;
    ResetPeakMemory();
    r.status = eng::RunApp({"--headless", "--size", "1920x1080", "--data-dir", dataDir.string(), "--script", script.string()},
                           game);
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.gameSeconds = static_cast<double>(frames) / 60;
    r.peakKb = std::max(r.peakKb, StatusKb("VmHWM"));
    eng::FrameLoop::SetHook(eng::Phase::SceneSwitch, {});
    eng::Trace::RemoveSink(sink);
    r.frames.erase(r.frames.begin());  // the first frame also counts the start of the run
    return r;
}

void BM_Game(benchmark::State& state, const Play& play) {
    eng::SetLogEcho(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("bench_game_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = WriteScript(play, dir);
    for (auto _ : state) {
        const double before = ReferenceFrameMs();
        PlayResult drawn = PlayOnce(script, dir / "drawn", true);
        const double after = ReferenceFrameMs();
        PlayResult logic = PlayOnce(script, dir / "logic", false);
        if (script.empty() || drawn.status != 0 || logic.status != 0 || before <= 0 || after <= 0) {
            state.SkipWithError("the play did not finish (see the script and the log)");
            break;
        }
        const double reference = (before + after) / 2;
        std::vector<double> play, load;
        for (const Frame& f : drawn.frames) (f.loading ? load : play).push_back(f.ms);
        state.counters["refMs"] = reference;
        state.counters["worst"] = play.empty() ? 0 : *std::max_element(play.begin(), play.end()) / reference;
        state.counters["median"] = Median(play) / reference;
        state.counters["loadWorst"] = load.empty() ? 0 : *std::max_element(load.begin(), load.end()) / reference;
        state.counters["frames"] = static_cast<double>(play.size());
        state.counters["peakMB"] = static_cast<double>(drawn.peakKb) / 1024;
        state.counters["texMB"] = drawn.textureMb;
        state.counters["pixMB"] = drawn.pixelMb;
        state.counters["speed"] = logic.gameSeconds / logic.wallSeconds;
        if (std::getenv("WR_BENCH_FRAMES")) {
            for (size_t i = 0; i < drawn.frames.size(); ++i)
                std::fprintf(stderr, "%zu %.2f %s\n", i, drawn.frames[i].ms / reference, drawn.frames[i].loading ? "load" : "");
        }
    }
    fs::remove_all(dir);
    eng::SetLogEcho(true);
}

const bool registered = [] {
    for (const Play& play : kPlays)
        benchmark::RegisterBenchmark((std::string("BM_Game/") + play.scene).c_str(),
                                     [&play](benchmark::State& s) { BM_Game(s, play); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

}  // namespace
