// wr_previews CONTENT_DIR SOURCE_CONTENT_DIR: draws the preview pictures of the 3D mode with the
// game's own renderer, headless, so a preview always shows its model as the game draws it:
//   "Renders Sprite/<i>.png"      replacement furniture i of 3D_Levels/previews.json ("sprites"),
//                                 in the order the lower bar and the selection panel index them
//   "3D_Levels/icons/<k>.png"     the tool buttons' pictures ("icons": the tools' meshes)
// Each model is framed alone from the front and a little above, in the light the game uses.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/assets/prefab.h"
#include "engine/core/asset.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture.h"
#include "engine/render/png_codec.h"
#include "engine/render/renderer.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSize = 256;

eng::Bounds MeshBounds(eng::GameObject& root) {
    std::vector<eng::MeshRenderer*> renderers;
    root.GetComponentsInChildren(renderers, true);
    eng::Bounds all;
    for (eng::MeshRenderer* r : renderers) {
        const eng::Bounds b = r->worldBounds();
        if (b.Empty()) continue;
        all.Encapsulate(b.min);
        all.Encapsulate(b.max);
    }
    return all;
}

// Draws `root` alone, framed, into a square picture and saves it.
bool Draw(eng::GameObject& root, eng::GameObject& cameraObj, eng::GlRenderer& renderer, const fs::path& file) {
    const eng::Bounds b = MeshBounds(root);
    if (b.Empty()) {
        std::fprintf(stderr, "wr_previews: %s: nothing to draw\n", file.string().c_str());
        return false;
    }
    const eng::Vec3 dir = eng::Normalize(eng::Vec3{0.35f, -0.4f, 1});
    const float radius = b.extents().Length();
    // The whole bounding sphere fits the 40 degree view, with a little room around it.
    const float distance = radius / std::sin(20.0f * 3.14159265f / 180) * 1.05f;
    cameraObj.transform().SetPosition(b.center() - dir * distance);
    constexpr float kDegrees = 180 / 3.14159265f;
    cameraObj.transform().SetRotation(eng::Quat::Euler({std::asin(-dir.y) * kDegrees, std::atan2(dir.x, dir.z) * kDegrees, 0}));
    eng::FrameLoop::Step(1.0f / 60);
    eng::Picture picture(kSize, kSize, eng::PixelFormat::RGBA8);
    if (!renderer.ReadPixels({0, 0, kSize, kSize}, picture)) {
        std::fprintf(stderr, "wr_previews: the frame could not be read\n");
        return false;
    }
    // The frame has no see-through background of its own: the key colour becomes clear.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const eng::Color32 c = picture.GetPixel32(x, y);
            if (c.r == 255 && c.g == 0 && c.b == 255) picture.SetPixel32(x, y, {0, 0, 0, 0});
        }
    fs::create_directories(file.parent_path());
    std::string error;
    if (!eng::SavePng(picture, file, &error)) {
        std::fprintf(stderr, "wr_previews: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wr_previews CONTENT_DIR SOURCE_CONTENT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::InstallRuntimeModules();
    eng::SetContentRoots({argv[1], argv[2]});
    std::string error;
    auto window = eng::GlWindow::Create({kSize, kSize, true, false, false, false}, error);
    if (!window) {
        std::fprintf(stderr, "wr_previews: %s\n", error.c_str());
        return 1;
    }
    eng::FrameLoop::StartRun(1);
    eng::Screen::SetSize(kSize, kSize);
    auto renderer = eng::GlRenderer::Create(*window, error);
    if (!renderer) {
        std::fprintf(stderr, "wr_previews: %s\n", error.c_str());
        return 1;
    }
    eng::Renderer::Install(renderer.get());
    eng::GameObject* cameraObj = eng::World::Create("Main Camera");
    cameraObj->tag = "MainCamera";
    auto* camera = cameraObj->AddComponent<eng::Camera>();
    camera->orthographic = false;
    camera->fieldOfView = 40;
    camera->nearClipPlane = 0.1f;
    camera->backgroundColor = {1, 0, 1, 1};

    std::ifstream listFile(out / "3D_Levels/previews.json");
    eng::Json list;
    try {
        listFile >> list;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wr_previews: %s: %s\n", (out / "3D_Levels/previews.json").string().c_str(), e.what());
        return 1;
    }
    int failures = 0;
    const auto& sprites = list.at("sprites");
    for (size_t i = 0; i < sprites.size(); ++i) {
        const std::string path = sprites[i].get<std::string>();
        auto prefab = eng::Assets::Load<eng::Prefab>(path);
        if (!prefab) {
            ++failures;
            continue;
        }
        eng::GameObject* made = prefab->Instantiate(nullptr);
        made->transform().SetPosition({0, 0, 0});
        made->transform().SetEulerAngles({0, 0, 0});
        failures += !Draw(*made, *cameraObj, *renderer, out / "Renders Sprite" / (std::to_string(i) + ".png"));
        eng::World::Destroy(made);
        // Gone at the end of a frame, before the next model is drawn.
        eng::FrameLoop::Step(1.0f / 60);
    }
    const auto& icons = list.at("icons");
    for (size_t k = 0; k < icons.size(); ++k) {
        eng::GameObject* tool = eng::World::Create("Tool");
        tool->AddComponent<eng::MeshRenderer>()->mesh = eng::Assets::Load<eng::Mesh>(icons[k].get<std::string>());
        failures += !Draw(*tool, *cameraObj, *renderer, out / "3D_Levels/icons" / (std::to_string(k) + ".png"));
        eng::World::Destroy(tool);
        eng::FrameLoop::Step(1.0f / 60);
    }
    eng::FrameLoop::Step(1.0f / 60);
    eng::Renderer::Install(nullptr);
    renderer.reset();
    eng::FrameLoop::EndRun();
    std::printf("wr_previews: %zu previews and %zu icons\n", sprites.size(), icons.size());
    return failures ? 1 : 0;
}
