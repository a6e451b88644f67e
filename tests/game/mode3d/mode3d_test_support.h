#pragma once
// What the 3D mode's tests share: a fresh run over the fixture content (a small stage of every
// part of the layout, "3D Scene" with its UI, a few replacement models), a scratch content folder
// with 72 numbered preview sprites and copies of the stage for washrooms 1 and 2, a scripted
// pointer, and helpers that play the flow as a player would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/picture.h"
#include "engine/render/png_codec.h"
#include "engine/render/renderer.h"
#include "engine/time/clock.h"
#include "game/mode3d/draggable_objects.h"
#include "game/mode3d/dranage_pipe.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "game/mode3d/game_play_3d.h"
#include "game/mode3d/stage_lookup.h"
#include "game/shell/global_values.h"
#include "tests/support/game_run_test.h"
#include "tests/support/temp_dir.h"

namespace mode3dtest {

constexpr float kStep = 1.0f / 60;
inline const std::filesystem::path kFixtures = std::filesystem::path(WR_SOURCE_DIR) / "tests/fixtures/game/mode3d";

class Mode3DTest : public testsupport::GameRunTest {
public:
    std::vector<std::string> ContentRoots() const override { return {scratch.path().string(), kFixtures.string()}; }
    eng::RenderBackend& Backend() override { return m_backend; }
    void BeforeRun() override {
        namespace fs = std::filesystem;
        fs::create_directories(scratch / "Renders Sprite");
        eng::Picture dot(2, 2, eng::PixelFormat::RGBA8);
        for (int i = 0; i < 72; ++i) eng::SavePng(dot, scratch / ("Renders Sprite/" + std::to_string(i) + ".png"));
        fs::create_directories(scratch / "3D_Levels/Stages");
        for (int w : {1, 2}) {
            fs::copy_file(kFixtures / "3D_Levels/Stages/0.json", scratch / ("3D_Levels/Stages/" + std::to_string(w) + ".json"),
                          fs::copy_options::overwrite_existing);
        }
    }

    // Enters "3D Scene" for washroom `washroom` and runs its first frame.
    void Enter(int washroom) {
        game::GlobalValues::selected3D_Catagory = washroom;
        ASSERT_TRUE(eng::SceneManager::LoadScene("3D Scene"));
        // The scene comes in at the end of this frame and starts in the next.
        Step(2);
        gp = eng::World::FindFirst<game::GamePlay3D>();
        ASSERT_NE(gp, nullptr);
        ASSERT_TRUE(gp->selectedWashroom.IsLive());
    }

    static void Step(int frames = 1) { eng::FrameLoop::Steps(frames, kStep); }
    static void Seconds(double s) {
        const double until = eng::Time::time() + s;
        while (eng::Time::time() + eng::kTimeEpsilon < until) eng::FrameLoop::Step(kStep);
    }
    // Runs frames until `done` holds, at most `limit` seconds.
    static bool StepUntil(const std::function<bool()>& done, double limit = 20) {
        const double until = eng::Time::time() + limit;
        while (!done() && eng::Time::time() < until) eng::FrameLoop::Step(kStep);
        return done();
    }

    // Stage objects by path from the stage root ("0/2/1": room, floating objects, the second one).
    eng::GameObject* At(const std::string& path) const;
    eng::GameObject* Ui(const std::string& path) const;

    static eng::Vec2 ScreenOf(eng::Vec3 world) {
        const eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    static eng::Vec2 ScreenOf(const eng::GameObject* go) { return ScreenOf(go->transform().position()); }

    // Presses on `go`, moves the pointer to `to` over a few frames, and releases when `release`.
    void Drag(const eng::GameObject* go, eng::Vec2 to, bool release = true);
    // Drags a placeable object so that the held object lands on `target`'s place on screen.
    void DragOnto(const eng::GameObject* go, const eng::GameObject* target);
    // Taps the button at that UI path (the pointer presses it and lets go), then one frame.
    void TapUi(const eng::GameObject* button);

    // The phases the controller has logged so far ("drain", "floating objects", "clothes" ...).
    std::vector<std::string> Phases() const;
    bool Logged(const std::string& part) const;

    // Plays the flow from the first frame until the tools begin: drains, places the floating
    // objects, throws the clothes and the trash.
    void PlayToTools();
    // Uses the current tool over all its spots, starting from its pulsing side-bar button.
    void UseTool(int k);

    testsupport::TempDir scratch{"wr-mode3d"};
    game::GamePlay3D* gp = nullptr;

private:
    eng::NullRenderBackend m_backend;
};

}  // namespace mode3dtest
