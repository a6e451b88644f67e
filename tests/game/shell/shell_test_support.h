#pragma once
// What the scene-changer, sound, shared-state and tweener tests share: a fresh run set up like the
// program over the fixture content of tests/fixtures/game/shell (scenes built one object per
// frame, so background loads take several frames), data folders in a scratch folder, a scripted
// pointer, and the log lines and trace records of the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/assets/json_scene_source.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/data_dirs.h"
#include "engine/time/clock.h"

namespace shelltest {

constexpr float kStep = 1.0f / 60;
inline const std::string kShellFixtures = std::string(WR_SOURCE_DIR) + "/tests/fixtures/game/shell";

// The fixture scenes' buttons are bound to this; each click notes the button's scene.
class ShellProbe : public eng::Component {
public:
    static inline std::vector<std::string> clicks;
    void Clicked(std::string scene) { clicks.push_back(scene); }
};

inline const bool kShellProbeRegistered = [] {
    eng::Registry::Declare<ShellProbe>("ShellProbe").Method("Clicked", &ShellProbe::Clicked);
    return true;
}();

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "wr-shell-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_data = pattern;
        eng::InstallRuntimeModules();
        eng::SetContentRoots({kShellFixtures});
        eng::SceneManager::SetSource(std::make_shared<eng::JsonSceneSource>(1));
        eng::DataDirs::UseRoot(m_data);
        eng::FrameLoop::StartRun(1);
        eng::Input::SetScreenSize(1920, 1080);
        eng::FrameLoop::SetHook(eng::Phase::Input, [this] {
            input.Poll();
            eng::Input::BeginFrame();
        });
        eng::SetLogSink([this](eng::LogLevel level, std::string_view text) {
            (level == eng::LogLevel::Info ? infos : problems).emplace_back(text);
        });
        m_traceSink = eng::Trace::AddSink([this](const eng::Json& record) { trace.push_back(record); });
        ShellProbe::clicks.clear();
    }
    void TearDown() override {
        eng::FrameLoop::EndRun();
        eng::Trace::RemoveSink(m_traceSink);
        eng::SetLogSink({});
        eng::FrameLoop::SetHook(eng::Phase::Input, {});
        eng::DataDirs::UseDesktopDefaults();
        eng::SetContentRoots({});
        eng::SceneManager::SetSource(std::make_shared<eng::JsonSceneSource>());
        std::error_code ec;
        std::filesystem::remove_all(m_data, ec);
    }

    // The app opens: its first scene is there before the first frame.
    static void OpenApp() {
        ASSERT_TRUE(eng::SceneManager::LoadScene("Splash", "direct"));
        eng::SceneManager::RunSwitchPhase();
    }
    // A fresh run in the same process with the same data folder, as when the app starts again.
    static void Restart() {
        eng::FrameLoop::EndRun();
        eng::FrameLoop::StartRun(1);
    }
    static void Step(int frames = 1) { eng::FrameLoop::Steps(frames, kStep); }
    // Steps until `done` holds (checked after each frame); false when it does not within `maxFrames`.
    template <class F>
    static bool StepUntil(F done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            Step();
            if (done()) return true;
        }
        return false;
    }
    void Tap(eng::Vec2 point) {
        input.Tap(point);
        Step(2);
    }

    std::vector<eng::Json> Records(const std::string& type) const {
        std::vector<eng::Json> out;
        for (auto& r : trace)
            if (r.value("type", "") == type) out.push_back(r);
        return out;
    }
    // Scene records of one event ("load_start" or "loaded").
    std::vector<eng::Json> SceneRecords(const std::string& event) const {
        std::vector<eng::Json> out;
        for (auto& r : Records("scene"))
            if (r.value("event", "") == event) out.push_back(r);
        return out;
    }
    bool HasRecord(const eng::Json& fields) const {
        for (auto& r : trace) {
            bool all = true;
            for (auto& [k, v] : fields.items())
                if (!r.contains(k) || r[k] != v) all = false;
            if (all) return true;
        }
        return false;
    }
    static int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
        int n = 0;
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }

    eng::ScriptedInput input;
    std::vector<std::string> infos;     // info lines
    std::vector<std::string> problems;  // warnings and errors
    std::vector<eng::Json> trace;

private:
    std::filesystem::path m_data;
    int m_traceSink = 0;
};

}  // namespace shelltest
