// The program as its own driver: washroom 1 played by its end-to-end script from washroom selection
// to the load of its decoration scene, in this process through RunApp with the command line of
// `washroom --no-draw` and of `washroom --headless --size 1920x1080`; and the whole program, started
// as a process, up to its first drawn frame.
//
// Reported:
//   gamePerWall    game seconds per wall second of the play (wall time of the whole run, its
//                  start and loads included)
//   toExitMs       the program started as a process with `--headless --exit-after 0`, from the
//                  spawn to its exit after its first drawn frame
//   teardownMs     in this process, the same run from the end of its first frame to its return
//                  (unloading, closing the window and the sound)
//   firstFrameMs   toExitMs less teardownMs: from the start of the process to its first drawn frame
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/time/clock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using eng::Json;

const fs::path kSource = WR_SOURCE_DIR;

void PlayWashroom1(benchmark::State& state, bool draw) {
    eng::TemporaryFolder dir("wr-bench-run");
    std::ifstream in(kSource / "tests/e2e/washroom1/scripts/clean_up.json");
    Json steps = Json::parse(in, nullptr, false);
    if (!steps.is_array()) {
        state.SkipWithError("the washroom 1 script cannot be read");
        return;
    }
    steps.push_back({{"until", {{"type", "scene"}, {"name", "Washroom1DressUp"}, {"event", "loaded"}}}, {"timeout", 5}});
    const fs::path script = dir.path() / "script.json";
    std::ofstream(script) << steps.dump();

    eng::GameDescription description;
    double gameSeconds = 0;
    description.afterFrame = [&gameSeconds] { gameSeconds = eng::Time::time(); };
    const std::vector<std::string> args = {draw ? "--headless" : "--no-draw", "--size", "1920x1080",
                                           "--scene", "WashroomSelection",
                                           "--data-dir", (dir.path() / "data").string(),
                                           "--script", script.string()};
    eng::SetLogEcho(false);
    double game = 0, wall = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (eng::RunApp(args, description) != 0) {
            state.SkipWithError("the play did not reach the decoration scene");
            break;
        }
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        game += gameSeconds;
    }
    eng::SetLogEcho(true);
    state.counters["gamePerWall"] = wall > 0 ? game / wall : 0;
    state.counters["gameSeconds"] = benchmark::Counter(game, benchmark::Counter::kAvgIterations);
}

void BM_Washroom1SelectionToDecorationNoDraw(benchmark::State& state) { PlayWashroom1(state, false); }
void BM_Washroom1SelectionToDecorationDrawn1920x1080(benchmark::State& state) { PlayWashroom1(state, true); }

// From the end of the first frame of `washroom --headless --exit-after 0` to the return of RunApp.
double TeardownMs(const std::vector<std::string>& args) {
    eng::GameDescription game;
    Clock::time_point firstFrame{};
    game.afterFrame = [&firstFrame] {
        if (firstFrame == Clock::time_point{}) firstFrame = Clock::now();
    };
    eng::SetLogEcho(false);
    const bool ok = eng::RunApp(std::vector<std::string>(args.begin() + 1, args.end()), game) == 0;
    const auto end = Clock::now();
    eng::SetLogEcho(true);
    return ok ? std::chrono::duration<double, std::milli>(end - firstFrame).count() : 0;
}

void BM_ProcessStartToFirstDrawnFrame(benchmark::State& state) {
    const std::string program = (fs::path(WR_BINARY_DIR) / "washroom").string();
    eng::TemporaryFolder dir("wr-bench-start");
    std::vector<std::string> args = {program, "--headless", "--size", "1920x1080", "--exit-after", "0",
                                     "--data-dir", (dir.path() / "data").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    double ms = 0, teardown = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("the program cannot be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not exit normally after its first frame");
            break;
        }
        state.PauseTiming();
        teardown += TeardownMs(args);
        state.ResumeTiming();
        ++runs;
    }
    posix_spawn_file_actions_destroy(&quiet);
    if (runs == 0) return;
    state.counters["toExitMs"] = ms / runs;
    state.counters["teardownMs"] = teardown / runs;
    state.counters["firstFrameMs"] = (ms - teardown) / runs;
}

}  // namespace

BENCHMARK(BM_Washroom1SelectionToDecorationNoDraw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Washroom1SelectionToDecorationDrawn1920x1080)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProcessStartToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
