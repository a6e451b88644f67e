#pragma once
// What the menu and washroom-selection tests share: a fresh run set up like the program (runtime
// modules, the fixture content folder, data folders in a scratch folder, recording platform
// services), a scripted pointer and keyboard, captured log lines and trace records, and a drawing
// back end whose frames are one known colour.
#include "tests/support/game_run_test.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/component.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/data_dirs.h"
#include "engine/platform/platform.h"
#include "engine/platform/recording_services.h"
#include "engine/render/renderer.h"
#include "engine/time/clock.h"
#include "engine/ui/graphic.h"
#include "game/shell/scene_change_controller.h"

namespace menutest {

constexpr float kStep = 1.0f / 60;
inline const std::string kFixtures = std::string(WR_SOURCE_DIR) + "/tests/fixtures/game/menu";

using testsupport::TempDir;

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Frames of one colour, so a capture of the screen can be told from a picture made in the test.
class SolidBackend : public eng::RenderBackend {
public:
    eng::Color32 colour{40, 160, 220, 255};
    void BeginFrame(int width, int height) override { m_frame = {0, 0, width, height}; }
    void DrawFrame() override {}
    void EndFrame() override {}
    bool ReadPixels(eng::PixelRect rect, eng::Picture& out) override {
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) out.SetPixel32(x, y, colour);
        return true;
    }
    eng::PixelRect FrameRect() const override { return m_frame; }

private:
    eng::PixelRect m_frame;
};

// Runs test code in the update phase of a frame, where button handlers and per-frame code run.
class FrameHook : public eng::Component {
public:
    void OnUpdate() override {
        if (update) update();
    }
    std::function<void()> update;
};

inline const bool kMenuTestTypes = [] {
    eng::Registry::Declare<FrameHook>("MenuTestFrameHook");
    return true;
}();

class MenuTest : public testsupport::GameRunTest {
protected:
    // The content folder of the run; tests of other settings files give their own.
    virtual std::string contentRoot() const { return kFixtures; }
    virtual uint64_t seed() const { return 1; }
    std::vector<std::string> ContentRoots() const override { return {contentRoot()}; }
    uint64_t Seed() const override { return seed(); }
    eng::RenderBackend& Backend() override { return backend; }

    // A fresh run in the same process with the same data folder, as when the app is started again.
    void Restart() {
        eng::FrameLoop::EndRun();
        eng::FrameLoop::StartRun(seed());
    }

    // The app opens on the fixture's first scene, which holds the loading screen and the sound
    // controller; its scene changer then brings up "MainMenu".
    static void OpenApp() {
        ASSERT_TRUE(eng::SceneManager::LoadScene("Splash", "direct"));
        eng::SceneManager::RunSwitchPhase();
    }
    // Steps until `name` is the active scene and no change is under way; false after `seconds`.
    static bool WaitForScene(const std::string& name, double seconds = 10) {
        const double until = eng::Time::time() + seconds;
        while (eng::Time::time() < until) {
            Step();
            auto* changer = game::SceneChangeController::Live();
            if (eng::SceneManager::activeSceneName() == name && !(changer && changer->IsChanging())) return true;
        }
        return false;
    }
    // An object of the running scenes by path from its scene root ("Canvas/PlayButton").
    static eng::GameObject* Find(const std::string& path) {
        for (eng::Scene* scene : eng::World::RunningScenes())
            if (eng::GameObject* go = scene->Find(path)) return go;
        ADD_FAILURE() << "no object " << path;
        return nullptr;
    }
    // The pointer taps the middle of a UI element as it shows on the screen.
    void Tap(const std::string& path) {
        eng::GameObject* go = Find(path);
        auto* graphic = go ? go->GetComponent<eng::Graphic>() : nullptr;
        eng::Vec2 corners[4];
        ASSERT_TRUE(graphic && graphic->GetScreenCorners(corners)) << path;
        input.Tap((corners[0] + corners[2]) * 0.5f);
        Step(2);
    }
    // Sound records of the trace for one source ("ClickSound") and action ("play", "mute" ...).
    int SoundRecords(const std::string& source, const std::string& action) const {
        int n = 0;
        for (auto& r : Records("sound", "source", source))
            if (r.value("action", "") == action) ++n;
        return n;
    }
    // What the content checker would report about a component, and about every component of the
    // running scenes.
    static std::vector<std::string> ContentProblems(eng::Component& c) {
        std::vector<std::string> problems;
        for (const eng::TypeInfo* t = c.Type(); t; t = t->base)
            for (auto& check : t->requirements) check(c, problems);
        return problems;
    }
    static std::vector<std::string> SceneContentProblems() {
        std::vector<std::string> problems;
        for (eng::Component* c : eng::World::FindAll<eng::Component>(true))
            for (auto& p : ContentProblems(*c)) problems.push_back(c->gameObject().Path() + ": " + p);
        return problems;
    }
    std::vector<eng::Json> LoadStarts() const { return Records("scene", "event", "load_start"); }

    static void Step(int frames = 1) { eng::FrameLoop::Steps(frames, kStep); }
    // Runs frames until the game clock has reached `seconds` since the start of the run.
    static void StepUntil(double seconds) {
        while (eng::Time::time() + eng::kTimeEpsilon < seconds) eng::FrameLoop::Step(kStep);
    }
    // The key is down for one frame and released in the next.
    void PressKey(eng::Key key) {
        input.KeyDown(key);
        Step();
        input.KeyUp(key);
        Step();
    }

    eng::RecordingLinkOpener& links() { return static_cast<eng::RecordingLinkOpener&>(eng::Platform::linkOpener()); }
    eng::RecordingShareSheet& shares() { return static_cast<eng::RecordingShareSheet&>(eng::Platform::shareSheet()); }

    // Trace records of one type, and those whose field `key` is `value`.
    std::vector<eng::Json> Records(const std::string& type) const {
        std::vector<eng::Json> out;
        for (auto& r : trace)
            if (r.value("type", "") == type) out.push_back(r);
        return out;
    }
    std::vector<eng::Json> Records(const std::string& type, const std::string& key, const std::string& value) const {
        std::vector<eng::Json> out;
        for (auto& r : Records(type))
            if (r.contains(key) && r[key] == value) out.push_back(r);
        return out;
    }
    bool Logged(const std::string& part) const {
        for (auto& l : logged)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    SolidBackend backend;
};

}  // namespace menutest
