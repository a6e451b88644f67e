#pragma once
// A test fixture that sets a run up as the program does headless: the runtime's modules, content
// roots, a data folder of its own, the recording platform back ends, scripted input, a drawing
// back end of the test's choice, and capture of warnings, errors and trace records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/data_dirs.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

class GameRunTest : public ::testing::Test {
public:
    void SetUp() override {
        BeforeRun();
        eng::InstallRuntimeModules();
        eng::SetContentRoots(ContentRoots());
        eng::DataDirs::UseRoot(data.path());
        eng::Platform::UseRecordingBackends();
        eng::FrameLoop::StartRun(Seed());
        AfterStart();
        eng::Input::SetScreenSize(1920, 1080);
        eng::FrameLoop::SetHook(eng::Phase::Input, [this] {
            input.Poll();
            eng::Input::BeginFrame();
        });
        eng::Renderer::Install(&Backend());
        eng::SetLogSink([this](eng::LogLevel level, std::string_view text) {
            if (level != eng::LogLevel::Info) logged.emplace_back(text);
        });
        m_traceSink = eng::Trace::AddSink([this](const eng::Json& record) { trace.push_back(record); });
    }
    void TearDown() override {
        eng::FrameLoop::EndRun();
        eng::Trace::RemoveSink(m_traceSink);
        eng::SetLogSink({});
        eng::Renderer::Install(nullptr);
        eng::FrameLoop::SetHook(eng::Phase::Input, {});
        eng::Platform::UseRecordingBackends();
        eng::DataDirs::UseDesktopDefaults();
        eng::SetContentRoots({});
    }

    // What a fixture gives the run.
    virtual std::vector<std::string> ContentRoots() const = 0;
    virtual uint64_t Seed() const { return 1; }
    virtual eng::RenderBackend& Backend() = 0;
    // Before the modules are installed (scratch content), and right after the run starts.
    virtual void BeforeRun() {}
    virtual void AfterStart() {}

    TempDir data;
    eng::ScriptedInput input;
    std::vector<std::string> logged;  // warnings and errors
    std::vector<eng::Json> trace;

private:
    int m_traceSink = 0;
};

}  // namespace testsupport
