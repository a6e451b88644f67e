// Drawing speed at 1920 x 1080, headless. A 2D clean-up stage (a full-screen washroom picture,
// 150 images of which 40 turned or scaled and 30 see-through, 200 particles, 20 texts) is timed
// against a reference frame of 100 plain sprites in the same run: the stage should stay within
// 2.5 times the reference. Saving a 1080p frame as PNG should take under 150 ms. A colouring page's
// 4,096 number labels, drawn through the UI at 1280 x 720, should take under 8 ms a frame. The
// colouring area's 48 x 48 puzzle zoomed in, with its numbers and grid shown, should stay within
// 2.5 times the reference frame.
//
// Every frame ends with glFinish, so its wall time includes the GPU's work, not just the queueing
// of it; the CPU column is the main thread's share. Stage images span the same 64 to 192 pixels as
// the reference sprites, so the ratio compares amounts of elements rather than sizes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/app/app.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen_capture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "bench/colouring_bench_support.h"
#include "reference_frame.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

using benchsupport::ArtPicture;
using benchsupport::NextRandom;

std::shared_ptr<eng::Picture> Washroom() {
    auto p = std::make_shared<eng::Picture>(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p->SetPixel32(x, y, {uint8_t(150 + x / 24), uint8_t(200 - y / 10), uint8_t(220 - (x + y) / 40), 255});
    p->Apply();
    return p;
}

// One headless window for the program, and a fresh run with the GL back end per benchmark.
class DrawRun {
public:
    // Frames of another size than 1920 x 1080 resize the window to it, so they are drawn straight
    // into it as a headless run of that size is.
    explicit DrawRun(int width = kWidth, int height = kHeight) {
        static std::unique_ptr<eng::GlWindow> window = [] {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::string error;
            auto w = eng::GlWindow::Create({kWidth, kHeight, true}, error);
            if (!w) std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
            return w;
        }();
        eng::SetLogEcho(false);
        eng::FrameLoop::StartRun(3);
        eng::Screen::SetSize(width, height);
        if (!window) return;
        m_window = window.get();
        if (width != kWidth || height != kHeight) SDL_SetWindowSize(window->sdlWindow(), width, height);
        std::string error;
        renderer = eng::GlRenderer::Create(*window, error);
        // These time the drawing of whole frames (the reference's never change), so every frame
        // is drawn whole.
        if (renderer) renderer->SetPartialRedraw(false);
        if (renderer) eng::Renderer::Install(renderer.get());
        camera = benchsupport::AddReferenceCamera();
    }
    ~DrawRun() {
        eng::FrameLoop::EndRun();
        eng::Renderer::Install(nullptr);
        renderer.reset();
        if (m_window) SDL_SetWindowSize(m_window->sdlWindow(), kWidth, kHeight);
        eng::SetLogEcho(true);
    }
    bool ok(benchmark::State& state) {
        if (!renderer) state.SkipWithError("no GL context");
        return renderer != nullptr;
    }
    void Frame() {
        eng::FrameLoop::Step(1.0f / 60);
        eng::gl::Finish();
    }

    // Whether frames go straight into the window (1) or through a framebuffer and a blit (0).
    double DrawnDirectly() const {
        return m_window && m_window->drawableSize() == eng::PixelSize{eng::Screen::width(), eng::Screen::height()};
    }

    std::unique_ptr<eng::GlRenderer> renderer;
    eng::GameObject* camera = nullptr;

private:
    eng::GlWindow* m_window = nullptr;
};

void ReportStats(benchmark::State& state, const eng::GlRenderer& r) {
    state.counters["drawCalls"] = r.lastFrameStats().drawCalls;
    state.counters["quads"] = r.lastFrameStats().quads;
}

void BM_Reference100Sprites(benchmark::State& state) {
    DrawRun run;
    if (!run.ok(state)) return;
    benchsupport::AddReferenceSprites();
    run.Frame();
    for (auto _ : state) run.Frame();
    ReportStats(state, *run.renderer);
}
BENCHMARK(BM_Reference100Sprites)->Unit(benchmark::kMillisecond)->UseRealTime();

void BuildStage() {
    eng::Camera* cam = eng::Camera::main();
    eng::GameObject* canvasObject = eng::World::Create("Canvas", nullptr, true);
    auto* canvas = canvasObject->AddComponent<eng::Canvas>();
    canvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
    canvas->renderCamera = cam;
    canvas->planeDistance = 5;
    canvas->UpdateLayout();
    auto element = [&](const std::string& name, eng::Vec2 pos, eng::Vec2 size) {
        eng::GameObject* go = eng::World::Create(name, canvasObject, true);
        eng::RectTransform* rt = go->rectTransform();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return go;
    };
    eng::GameObject* bg = element("Background", {0, 0}, {0, 0});
    bg->rectTransform()->SetAnchorMin({0, 0});
    bg->rectTransform()->SetAnchorMax({1, 1});
    bg->AddComponent<eng::Image>()->sprite = eng::Sprite::Create(Washroom());

    uint32_t rnd = 11;
    std::vector<std::shared_ptr<eng::Sprite>> sprites;
    for (int i = 0; i < 24; ++i) {
        const int w = 64 + static_cast<int>(NextRandom(rnd) % 129), h = 64 + static_cast<int>(NextRandom(rnd) % 129);
        sprites.push_back(eng::Sprite::Create(ArtPicture(w, h, static_cast<uint32_t>(i + 3))));
    }
    for (int i = 0; i < 150; ++i) {
        const auto& sprite = sprites[static_cast<size_t>(i % sprites.size())];
        eng::GameObject* go = element("Item", {static_cast<float>(NextRandom(rnd) % 1800) - 900.0f,
                                               static_cast<float>(NextRandom(rnd) % 1000) - 500.0f},
                                      {sprite->rect().width, sprite->rect().height});
        auto* image = go->AddComponent<eng::Image>();
        image->sprite = sprite;
        if (i < 40) {
            if (i % 2) go->transform().SetLocalEulerAngles({0, 0, static_cast<float>(NextRandom(rnd) % 360)});
            else go->transform().SetLocalScale(i % 4 ? eng::Vec3{1.25f, 1.25f, 1} : eng::Vec3{0.8f, 0.8f, 1});
        }
        if (i >= 40 && i < 70) image->color = {1, 1, 1, 0.5f};
    }
    for (int i = 0; i < 20; ++i) {
        eng::GameObject* go = element("Label", {static_cast<float>(i % 5) * 360 - 720, static_cast<float>(i / 5) * 200 - 300},
                                      {340, 80});
        auto* text = go->AddComponent<eng::Text>();
        text->text = "Spot " + std::to_string(i + 1) + " of 20";
        text->fontSize = 36 + (i % 3) * 12;
        text->alignment = eng::TextAnchor::MiddleCenter;
    }
    eng::GameObject* sparkles = eng::World::Create("Sparkles");
    sparkles->SetActive(false);
    auto* ps = sparkles->AddComponent<eng::ParticleSystem>();
    ps->burstCount = 200;
    ps->emissionRate = 0;
    ps->startLifetime = 1000;
    ps->startSpeed = 0.01f;
    ps->startSize = 0.3f;
    ps->shapeRadius = 4;
    ps->startColor = {1, 0.9f, 0.4f, 1};
    ps->maxParticles = 200;
    sparkles->SetActive(true);
}

void BM_CleanUpStage(benchmark::State& state) {
    DrawRun run;
    if (!run.ok(state)) return;
    BuildStage();
    run.Frame();
    for (auto _ : state) run.Frame();
    ReportStats(state, *run.renderer);
    if (const char* path = std::getenv("WR_BENCH_DRAW_PNG")) {
        std::string error;
        eng::SaveLastFrame(path, error);
    }
}
BENCHMARK(BM_CleanUpStage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The mean wall time of `frames` frames of the run, after one frame that is not counted.
double MeanFrameMs(DrawRun& run, int frames) {
    run.Frame();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) run.Frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

// The reference frame's mean wall time, measured in a draw run of its own; 0 (the benchmark
// skipped with the reason) when there is no drawing.
double ReferenceFrameMs(benchmark::State& state) {
    DrawRun run;
    if (!run.ok(state)) return 0;
    benchsupport::AddReferenceSprites();
    return MeanFrameMs(run, 120);
}

// The benchmark's timed frames, also given as a multiple of the reference frame (xReference).
void TimeFramesAgainstReference(benchmark::State& state, DrawRun& run, double referenceMs) {
    double totalMs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run.Frame();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    state.counters["referenceMs"] = referenceMs;
    state.counters["xReference"] = frames && referenceMs > 0 ? totalMs / frames / referenceMs : 0;
}

// The busiest stage of the sprayers' washrooms, washroom 2, as its scene file loads it: the room,
// 17 pieces with their places, 15 spots, the basket, six instruments with hands and glows, two more
// views and the black cover, with a completion burst playing. Its frame is also given as a multiple
// of the reference frame measured just before in the same benchmark (xReference, at most 2.5).
void BM_Washroom2CleanUpScene(benchmark::State& state) {
    const double referenceMs = ReferenceFrameMs(state);
    if (referenceMs <= 0) return;
    DrawRun run;
    if (!run.ok(state)) return;
    eng::InstallRuntimeModules();
    eng::World::Destroy(run.camera);  // the scene brings its own
    if (!eng::SceneManager::LoadScene("Washroom2CleanUp")) {
        state.SkipWithError("the scene Washroom2CleanUp did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) run.Frame();
    if (eng::GameObject* burst = eng::SceneManager::activeScene()->Find("Canvas/Bursts/Burst1"))
        if (auto* ps = burst->GetComponent<eng::ParticleSystem>()) {
            ps->loop = true;
            ps->Play();
        }
    TimeFramesAgainstReference(state, run, referenceMs);
    ReportStats(state, *run.renderer);
}
BENCHMARK(BM_Washroom2CleanUpScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// A colouring page: 64 x 64 cells of 16 canvas units, each with its number ("1" to "99") in 12-unit
// type, on a camera canvas of the 1920 x 1080 reference drawn at 1280 x 720 (8-pixel digits).
void BM_NumberLabels4096At1280x720(benchmark::State& state) {
    DrawRun run(1280, 720);
    if (!run.ok(state)) return;
    eng::GameObject* canvasObject = eng::World::Create("Canvas", nullptr, true);
    auto* canvas = canvasObject->AddComponent<eng::Canvas>();
    canvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
    canvas->renderCamera = eng::Camera::main();
    canvas->planeDistance = 5;
    canvas->UpdateLayout();
    constexpr int kSide = 64;
    constexpr float kCell = 16;
    for (int i = 0; i < kSide * kSide; ++i) {
        eng::GameObject* go = eng::World::Create("Label", canvasObject, true);
        eng::RectTransform* rt = go->rectTransform();
        rt->SetSizeDelta({kCell, kCell});
        rt->SetAnchoredPosition({(static_cast<float>(i % kSide) - kSide / 2 + 0.5f) * kCell,
                                 (static_cast<float>(i / kSide) - kSide / 2 + 0.5f) * kCell});
        auto* text = go->AddComponent<eng::Text>();
        text->text = std::to_string(1 + i % 99);
        text->fontSize = 12;
        text->alignment = eng::TextAnchor::MiddleCenter;
        text->color = {1, 1, 1, 1};
    }
    run.Frame();
    for (auto _ : state) run.Frame();
    ReportStats(state, *run.renderer);
    state.counters["direct"] = run.DrawnDirectly();
    if (const char* path = std::getenv("WR_BENCH_LABELS_PNG")) {
        std::string error;
        eng::SaveLastFrame(path, error);
    }
}
BENCHMARK(BM_NumberLabels4096At1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 48 x 48 puzzle zoomed in with its numbers and grid showing, also given as a multiple of the
// reference frame measured just before in the same benchmark (xReference, at most 2.5).
void BM_ColouringPuzzle48ZoomedIn(benchmark::State& state) {
    const double referenceMs = ReferenceFrameMs(state);
    if (referenceMs <= 0) return;
    benchsupport::ColouringScene scene;
    DrawRun run;
    if (!run.ok(state)) return;
    // After the draw run has started its run, which puts the puzzle choice back to 0.
    scene.UsePuzzle(48);
    scene.Load();
    scene.Finish();
    // Zoomed in below the size at which the numbers and the grid show.
    eng::Camera* cam = eng::Camera::main();
    if (cam) cam->orthographicSize = 12;
    run.Frame();
    TimeFramesAgainstReference(state, run, referenceMs);
    ReportStats(state, *run.renderer);
    state.counters["labels"] = static_cast<double>(eng::World::FindAll<eng::Text>().size());
    state.counters["culled"] = run.renderer->lastFrameStats().culled;
}
BENCHMARK(BM_ColouringPuzzle48ZoomedIn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Screenshot1080pSavedAsPng(benchmark::State& state) {
    DrawRun run;
    if (!run.ok(state)) return;
    BuildStage();
    run.Frame();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench_draw_frame.png";
    for (auto _ : state) {
        std::string error;
        if (!eng::SaveLastFrame(path.string(), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_Screenshot1080pSavedAsPng)->Unit(benchmark::kMillisecond);

}  // namespace
