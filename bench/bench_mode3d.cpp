// The busiest frame of a 3D washroom, headless at 1920 x 1080: the whole room of washroom 1 (index 0,
// the one with the most furniture) with its floating objects, clothes, trash and dirt, the flood
// water over it, and the hand holding a tool in view, seen from the camera's home place. It is timed
// against the 100-sprite reference frame of the same run and should stay within 2.5 times it.
// Reported: the ratio, and the triangles and meshes drawn.
//
// Every frame ends with glFinish, so its wall time includes the GPU's work.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/reference_frame.h"
#include "engine/app/app.h"
#include "engine/assets/prefab.h"
#include "engine/core/asset.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

eng::GlWindow* Window() {
    static std::unique_ptr<eng::GlWindow> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        auto w = eng::GlWindow::Create({kWidth, kHeight, true}, error);
        if (!w) std::fprintf(stderr, "bench_mode3d: %s\n", error.c_str());
        return w;
    }();
    return window.get();
}

// Seconds per frame over `frames` frames, each finished on the GPU.
double TimeFrames(int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        eng::FrameLoop::Step(1.0f / 60);
        eng::gl::Finish();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// A fresh run drawing with the GL back end, with the game's content roots.
struct Run {
    std::unique_ptr<eng::GlRenderer> renderer;
    Run() {
        eng::SetLogEcho(false);
        eng::FrameLoop::StartRun(5);
        eng::Screen::SetSize(kWidth, kHeight);
        std::string error;
        if (Window()) renderer = eng::GlRenderer::Create(*Window(), error);
        if (renderer) eng::Renderer::Install(renderer.get());
    }
    ~Run() {
        eng::FrameLoop::EndRun();
        eng::Renderer::Install(nullptr);
        renderer.reset();
        eng::SetLogEcho(true);
    }
};

double ReferenceFrame() {
    Run run;
    if (!run.renderer) return 0;
    benchsupport::AddReferenceCamera();
    benchsupport::AddReferenceSprites();
    TimeFrames(10);
    return TimeFrames(60);
}

void BM_Busiest3DFrameAgainstReference(benchmark::State& state) {
    eng::InstallRuntimeModules();
    eng::SetContentRoots({});
    const double reference = ReferenceFrame();
    if (reference <= 0) {
        state.SkipWithError("no GL context");
        return;
    }
    Run run;
    auto prefab = eng::Assets::Load<eng::Prefab>("3D_Levels/Stages/0");
    if (!prefab) {
        state.SkipWithError("no stage 3D_Levels/Stages/0 in the build's content");
        return;
    }
    eng::GameObject* cam = eng::World::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<eng::Camera>();
    camera->orthographic = false;
    camera->fieldOfView = 60;
    camera->farClipPlane = 300;
    eng::GameObject* stage = prefab->Instantiate(nullptr);
    // The hand brings the first tool into view, as in the tool phase.
    eng::GameObject* useable = stage->child(0)->child(0);
    eng::GameObject* hand = useable->child(3);
    eng::GameObject* tool = useable->child(6);
    tool->SetParent(hand->child(0));
    tool->transform().SetLocalPosition({0, 0, 0});
    hand->transform().SetPosition({3, -2, 12});
    eng::FrameLoop::Step(1.0f / 60);

    long triangles = 0;
    int meshes = 0;
    std::vector<eng::MeshRenderer*> renderers;
    stage->GetComponentsInChildren(renderers);
    for (eng::MeshRenderer* r : renderers)
        if (r->sharedMesh() && r->materialColor.a > 0) {
            triangles += r->sharedMesh()->triangleCount();
            ++meshes;
        }
    TimeFrames(10);
    double frame = 0;
    for (auto _ : state) {
        frame = TimeFrames(30);
        state.SetIterationTime(frame);
    }
    state.counters["ratio"] = frame / reference;
    state.counters["referenceMs"] = reference * 1000;
    state.counters["frameMs"] = frame * 1000;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["meshes"] = meshes;
    state.counters["drawCalls"] = run.renderer->lastFrameStats().drawCalls;
}
BENCHMARK(BM_Busiest3DFrameAgainstReference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
