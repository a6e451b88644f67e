// The real game, played headless at 1920 x 1080 by the program itself (the same RunApp and command
// line as `washroom --headless`), through the end-to-end script of a scene and on into the scene it
// leads to.
//
// Each frame ends with glFinish (here only, so the time of a frame includes its drawing) and is
// timed from the end of the one before. Frames of play are every frame outside a scene change's
// load (from the load's start to its switch, while the loading cover hides the screen); the fades
// of the cover are frames of play. The drawn play runs in a process of its own (see PlayDrawnApart).
// Reported, as multiples of the 100-sprite reference frame of the same run (measured before and
// after the drawn play and averaged):
//   worst      the slowest frame of play (should stay within 2.5)
//   median     the median frame of play
//   loadWorst  the slowest loading frame
//   peakMB     the peak resident memory of the process that played with drawing
//   texMB, pixMB  the GPU textures and the pictures' pixels in main memory at that peak
//   speed      game seconds per wall second of the same play run with --no-draw (should reach 200)
//
// Another scene joins by a row in kPlays. WR_BENCH_FRAMES=1 prints every frame's multiple of the
// reference to stderr with the scene it showed, the resident memory at its end and its peak so far,
// the GPU textures, pictures' pixels and the scene's layer under a cover at its end, and the area its quads cover with and without
// blending (in screens), its batches drawn texel for pixel and the share of the screen drawn again
// ("full": drawn whole; "under": the scene's own layer copied with the loading cover over it, the
// share and "full" then being the layer's), so a slow frame or the peak of memory can be found.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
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
#include "game/shell/global_values.h"
#include "reference_frame.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using eng::Json;

// The first scene of plays that start in washroom selection with every washroom open, as after a
// player has cleaned them all.
constexpr const char* kAllOpen = "AllWashroomsOpen";

class AllWashroomsOpen : public eng::Component {
public:
    void OnStart() override {
        game::GlobalValues::allWashroomCleaned = true;
        eng::SceneManager::LoadScene("WashroomSelection");
    }
};
const bool kAllOpenRegistered = [] {
    eng::Registry::Declare<AllWashroomsOpen>(kAllOpen);
    return true;
}();

struct Play {
    const char* scene;   // the scene measured
    const char* start;   // --scene of the run (kAllOpen: washroom selection, all open), or nullptr for the game's own start
    bool viaSelection;   // the script starts in washroom selection, reached from the main menu by Play
    const char* script;  // under the source tree
    const char* next;    // where the script's play leads, or nullptr when it ends where it is
};
const Play kPlays[] = {
    {"Washroom1CleanUp", nullptr, true, "tests/e2e/washroom1/scripts/clean_up.json", "Washroom1DressUp"},
    {"Washroom2CleanUp", kAllOpen, false, "tests/e2e/washroom2/scripts/clean_up.json", "Washroom2DressUp"},
    {"Washroom3CleanUp", kAllOpen, false, "tests/e2e/washroom3/scripts/clean_up.json", "Washroom3DressUp"},
    {"Washroom4CleanUp", kAllOpen, false, "tests/e2e/washroom4/scripts/clean_up.json", "Washroom4DressUp"},
    {"Washroom5CleanUp", kAllOpen, false, "tests/e2e/washroom5/scripts/clean_up.json", "Washroom5DressUp"},
    {"Washroom6CleanUp", kAllOpen, false, "tests/e2e/washroom6/scripts/clean_up.json", "Washroom6DressUp"},
    {"Washroom7CleanUp", kAllOpen, false, "tests/e2e/washroom7/scripts/clean_up.json", "Washroom7DressUp"},
    {"Washroom8CleanUp", kAllOpen, false, "tests/e2e/washroom8/scripts/clean_up.json", "Washroom8DressUp"},
    {"Pixelart", "Washroom1DressUp", false, "tests/e2e/colouring/scripts/colour_duck.json", nullptr},
    {"3D Scene", nullptr, false, "tests/e2e/mode3d/scripts/washroom3d_1.json", nullptr},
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
    // The unit stays a full redraw of the 100 sprites in every frame, as in earlier figures: its
    // frames do not change, so partial redraw would draw nothing.
    renderer->SetPartialRedraw(false);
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

// The script of a play: from the main menu to washroom selection when it starts there, the scene's
// own script without its screenshots (a run without drawing has none to take), then on until the
// next scene has shown for two seconds.
fs::path WriteScript(const Play& play, const fs::path& dir) {
    std::ifstream in(fs::path(WR_SOURCE_DIR) / play.script);
    Json steps = Json::parse(in, nullptr, false);
    if (!steps.is_array()) return {};
    Json all = Json::array();
    if (play.viaSelection) {
        all.push_back({{"until", {{"type", "scene"}, {"name", "MainMenu"}, {"event", "loaded"}}}, {"timeout", 10}});
        all.push_back({{"wait", 1.3}});
        all.push_back({{"tap", "!OnPlay"}});
    }
    for (auto& s : steps)
        if (!s.contains("screenshot")) all.push_back(s);
    if (play.next)
        all.push_back({{"until", {{"type", "scene"}, {"name", play.next}, {"event", "loaded"}}}, {"timeout", 60}});
    all.push_back({{"wait", 2}});
    if (play.start == kAllOpen) {
        fs::create_directories(dir / "content/scenes");
        std::ofstream(dir / "content/scenes" / (std::string(kAllOpen) + ".json"))
            << Json{{"objects", Json::array({{{"name", kAllOpen}, {"components", Json::array({{{"type", kAllOpen}}})}}})}}.dump();
    }
    const fs::path file = dir / (std::string(play.scene) + ".json");
    std::ofstream(file) << all.dump(1);
    return file;
}

struct Frame {
    double ms = 0;
    bool loading = false;
    std::string scene;  // the scene shown (the one loaded last)
    long rssKb = 0;     // resident memory at its end, with drawing
    long peakKb = 0;    // the process's peak of resident memory so far, reached in it or before
    double textureMb = 0;
    double pixelMb = 0;  // the pictures' pixels in main memory at its end
    float blended = 0, opaque = 0;  // the frame's quads drawn with and without blending, in screens
    int texelForPixel = 0;          // its batches sampled texel for pixel
    double damaged = 1;             // the share of the screen drawn again
    bool full = true;               // drawn whole
    bool under = false;             // the scene's own layer copied, with the cover drawn over it
    double layerMb = 0;             // that layer's bytes at its end
};

struct PlayResult {
    int status = -1;
    std::vector<Frame> frames;
    double wallSeconds = 0, gameSeconds = 0;
    long peakKb = 0;
    double textureMb = 0, pixelMb = 0;
};

// Plays the script through RunApp, with drawing or with --no-draw (the game's logic alone).
PlayResult PlayOnce(const Play& play, const fs::path& script, const fs::path& dataDir, bool draw) {
    PlayResult r;
    int loads = 0;            // scene loads under way
    bool loadStarted = false;  // in this frame (a direct load starts and ends in the same frame)
    std::string shown;
    const int sink = eng::Trace::AddSink([&loads, &loadStarted, &shown](const Json& record) {
        if (record.value("type", "") != "scene") return;
        const std::string event = record.value("event", "");
        if (event == "load_start") {
            ++loads;
            loadStarted = true;
        }
        if (event == "loaded") {
            loads = std::max(0, loads - 1);
            shown = record.value("name", "");
        }
    });
    bool loadingThisFrame = false;
    Clock::time_point last = Clock::now();
    const Clock::time_point start = last;
    long frames = 0;
    // The last phase of every frame: its time is taken once the GPU is done with it.
    eng::FrameLoop::SetHook(eng::Phase::SceneSwitch, [&] {
        ++frames;
        const bool loadingNow = loads > 0 || loadingThisFrame || loadStarted;
        loadStarted = false;
        if (draw) eng::gl::Finish();
        const Clock::time_point now = Clock::now();
        r.frames.push_back({std::chrono::duration<double, std::milli>(now - last).count(), loadingNow, shown});
        last = now;
        loadingThisFrame = loads > 0;
        if (draw) {
            Frame& f = r.frames.back();
            f.rssKb = StatusKb("VmRSS");
            f.peakKb = StatusKb("VmHWM");
            if (auto* gl = dynamic_cast<eng::GlRenderer*>(eng::Renderer::Backend())) {
                f.textureMb = static_cast<double>(gl->textures().textureBytes()) / (1 << 20);
                f.blended = gl->lastFrameStats().blendedFrames;
                f.opaque = gl->lastFrameStats().opaqueFrames;
                f.texelForPixel = gl->lastFrameStats().texelForPixel;
                f.full = gl->lastFrameStats().fullRedraw;
                f.under = gl->lastFrameStats().underLayer;
                f.layerMb = static_cast<double>(gl->underLayerBytes()) / (1 << 20);
                const eng::PixelRect screen = gl->FrameRect();
                if (screen.width > 0 && screen.height > 0)
                    f.damaged = static_cast<double>(gl->lastFrameStats().damagedPixels) / (double{1} * screen.width * screen.height);
            }
            f.pixelMb = static_cast<double>(eng::Picture::LiveBytes()) / (1 << 20);
            if (f.rssKb > r.peakKb) {
                r.peakKb = f.rssKb;
                r.textureMb = f.textureMb;
                r.pixelMb = f.pixelMb;
            }
        }
    });
    eng::GameDescription game;
    ResetPeakMemory();
    std::vector<std::string> args = {draw ? "--headless" : "--no-draw", "--size", "1920x1080", "--data-dir",
                                     dataDir.string(), "--script", script.string()};
    if (play.start) args.insert(args.end(), {"--scene", play.start});
    if (play.start == kAllOpen) args.insert(args.end(), {"--content-dir", (dataDir.parent_path() / "content").string()});
    r.status = eng::RunApp(args, game);
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.gameSeconds = static_cast<double>(frames) / 60;
    r.peakKb = std::max(r.peakKb, StatusKb("VmHWM"));
    eng::FrameLoop::SetHook(eng::Phase::SceneSwitch, {});
    eng::Trace::RemoveSink(sink);
    r.frames.erase(r.frames.begin());  // the first frame also counts the start of the run
    return r;
}

// The drawn play runs in a process of its own: this program again, started with kDrawnOut naming
// the file for its result and a filter that runs that play alone. Its peak of resident memory is
// then the game's own, not raised by what the reference frames or the plays of earlier rows left in
// this process (the driver's and the heap's leftovers of the reference alone were 3-7 MB).
constexpr const char* kDrawnOut = "WR_BENCH_DRAWN_OUT";

Json ToJson(const PlayResult& r) {
    Json frames = Json::array();
    for (const Frame& f : r.frames)
        frames.push_back({f.ms, f.loading, f.scene, f.rssKb, f.peakKb, f.textureMb, f.pixelMb, f.blended, f.opaque,
                          f.texelForPixel, f.damaged, f.full, f.under, f.layerMb});
    return {{"status", r.status}, {"peakKb", r.peakKb}, {"textureMb", r.textureMb}, {"pixelMb", r.pixelMb},
            {"frames", frames}};
}

PlayResult FromJson(const Json& j) {
    PlayResult r;
    r.status = j.value("status", -1);
    r.peakKb = j.value("peakKb", 0L);
    r.textureMb = j.value("textureMb", 0.0);
    r.pixelMb = j.value("pixelMb", 0.0);
    for (const Json& f : j.value("frames", Json::array())) {
        if (!f.is_array() || f.size() != 14) return {};
        r.frames.push_back({f[0].get<double>(), f[1].get<bool>(), f[2].get<std::string>(), f[3].get<long>(),
                            f[4].get<long>(), f[5].get<double>(), f[6].get<double>(), f[7].get<float>(),
                            f[8].get<float>(), f[9].get<int>(), f[10].get<double>(), f[11].get<bool>(),
                            f[12].get<bool>(), f[13].get<double>()});
    }
    return r;
}

// Runs the drawn play of `play` in a process of its own and reads its result back; a status of -1
// when it could not start, failed or wrote nothing readable.
PlayResult PlayDrawnApart(const Play& play, const fs::path& dir) {
    const fs::path out = dir / "drawn.json";
    std::error_code ec;
    std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) return {};
    std::string filter = std::string("--benchmark_filter=^BM_GameDrawn/") + play.scene + "/";
    std::string outVar = std::string(kDrawnOut) + "=" + out.string();
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kDrawnOut, std::strlen(kDrawnOut)) != 0) envp.push_back(*e);
    envp.push_back(outVar.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);  // its own benchmark table
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::ifstream in(out);
    const Json j = Json::parse(in, nullptr, false);
    return j.is_object() ? FromJson(j) : PlayResult{};
}

// What a benchmark of one play runs in: a directory of its own with the play's script, removed
// afterwards; the game's log lines are not echoed meanwhile and it plays without sound.
struct PlaySetUp {
    fs::path dir, script;
    PlaySetUp(const Play& play, const std::string& name)
        : dir(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        eng::SetLogEcho(false);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::create_directories(dir);
        script = WriteScript(play, dir);
    }
    ~PlaySetUp() {
        fs::remove_all(dir);
        eng::SetLogEcho(true);
    }
    PlaySetUp(const PlaySetUp&) = delete;
    PlaySetUp& operator=(const PlaySetUp&) = delete;
};

void BM_GameDrawn(benchmark::State& state, const Play& play) {
    const PlaySetUp run(play, "bench_game_drawn");
    for (auto _ : state) {
        const PlayResult drawn = run.script.empty() ? PlayResult{} : PlayOnce(play, run.script, run.dir / "drawn", true);
        std::ofstream(std::getenv(kDrawnOut)) << ToJson(drawn).dump();
    }
}

void BM_Game(benchmark::State& state, const Play& play) {
    const PlaySetUp run(play, "bench_game");
    const fs::path& dir = run.dir;
    const fs::path& script = run.script;
    for (auto _ : state) {
        const double before = ReferenceFrameMs();
        PlayResult drawn = PlayDrawnApart(play, dir);
        const double after = ReferenceFrameMs();
        PlayResult logic = PlayOnce(play, script, dir / "logic", false);
        if (script.empty() || drawn.status != 0 || logic.status != 0 || before <= 0 || after <= 0) {
            state.SkipWithError("the play did not finish (see the script and the log)");
            break;
        }
        const double reference = (before + after) / 2;
        std::vector<double> played, load;
        const Frame* worst = nullptr;
        for (const Frame& f : drawn.frames) {
            (f.loading ? load : played).push_back(f.ms);
            if (!f.loading && (!worst || f.ms > worst->ms)) worst = &f;
        }
        state.counters["refMs"] = reference;
        state.counters["worst"] = worst ? worst->ms / reference : 0;
        state.counters["median"] = Median(played) / reference;
        state.counters["loadWorst"] = load.empty() ? 0 : *std::max_element(load.begin(), load.end()) / reference;
        state.counters["frames"] = static_cast<double>(played.size());
        state.counters["peakMB"] = static_cast<double>(drawn.peakKb) / 1024;
        state.counters["texMB"] = drawn.textureMb;
        state.counters["pixMB"] = drawn.pixelMb;
        state.counters["speed"] = logic.gameSeconds / logic.wallSeconds;
        if (worst) state.SetLabel("worst in " + (worst->scene.empty() ? std::string("the first scene") : worst->scene));
        if (std::getenv("WR_BENCH_FRAMES")) {
            for (size_t i = 0; i < drawn.frames.size(); ++i)
                std::fprintf(stderr, "%s %zu %.2f %s %s rss=%.0fMB peak=%.0fMB tex=%.0fMB pix=%.0fMB layer=%.0fMB blended=%.2f opaque=%.2f texel=%d damaged=%.2f%s%s\n", play.scene, i,
                             drawn.frames[i].ms / reference, drawn.frames[i].scene.c_str(),
                             drawn.frames[i].loading ? "load" : "play", static_cast<double>(drawn.frames[i].rssKb) / 1024,
                             static_cast<double>(drawn.frames[i].peakKb) / 1024, drawn.frames[i].textureMb,
                             drawn.frames[i].pixelMb, drawn.frames[i].layerMb, drawn.frames[i].blended, drawn.frames[i].opaque,
                             drawn.frames[i].texelForPixel, drawn.frames[i].damaged, drawn.frames[i].full ? " full" : "",
                             drawn.frames[i].under ? " under" : "");
        }
    }
}

const bool registered = [] {
    const bool drawnApart = std::getenv(kDrawnOut) != nullptr;  // the process of one drawn play
    for (const Play& play : kPlays) {
        auto* b = drawnApart ? benchmark::RegisterBenchmark((std::string("BM_GameDrawn/") + play.scene).c_str(),
                                                            [&play](benchmark::State& s) { BM_GameDrawn(s, play); })
                             : benchmark::RegisterBenchmark((std::string("BM_Game/") + play.scene).c_str(),
                                                            [&play](benchmark::State& s) { BM_Game(s, play); });
        b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    return true;
}();

}  // namespace
