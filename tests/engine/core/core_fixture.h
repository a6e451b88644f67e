#pragma once
// Shared pieces of the core tests: a fresh run per test with the error lines it logged, a list of
// callbacks in the order they happened, and a component that writes its lifecycle into that list.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/time/clock.h"

namespace eng::test {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
inline void Note(std::string what) { Calls().push_back(std::move(what)); }
// The recorded calls since the last take.
inline std::vector<std::string> TakeCalls() {
    std::vector<std::string> out;
    out.swap(Calls());
    return out;
}

inline constexpr float kStep = 1.0f / 60;

// Writes "<label>.<Callback>" for each lifecycle callback. Updates are noted only when asked, so
// most tests see the transitions alone.
class Recorder : public Component {
public:
    Recorder() = default;
    explicit Recorder(std::string l, bool updates = false) : label(std::move(l)), noteUpdates(updates) {}

    std::string label;
    bool noteUpdates = false;
    int updates = 0;

    void OnCreate() override { Note(label + ".Create"); }
    void OnEnable() override { Note(label + ".Enable"); }
    void OnStart() override { Note(label + ".Start"); }
    void OnUpdate() override {
        ++updates;
        if (noteUpdates) Note(label + ".Update");
    }
    void OnLateUpdate() override {
        if (noteUpdates) Note(label + ".LateUpdate");
    }
    void OnDisable() override { Note(label + ".Disable"); }
    void OnDestroy() override { Note(label + ".Destroy"); }

    void Ping() { Note(label + ".Ping"); }
    void Pong() { Note(label + ".Pong"); }
    void Say(std::string s) { Note(label + ".Say:" + s); }
    void Count(int n) { Note(label + ".Count:" + std::to_string(n)); }
    void Point(GameObject* go) { Note(label + ".Point:" + (go ? go->name : std::string("null"))); }
};

inline const bool kRecorderRegistered = [] {
    Registry::Declare<Recorder>("Recorder")
        .Method("Ping", &Recorder::Ping)
        .Method("Pong", &Recorder::Pong)
        .Method("Say", &Recorder::Say)
        .Method("Count", &Recorder::Count)
        .Method("Point", &Recorder::Point);
    return true;
}();

// A fresh run for every test, with the error lines of that test in `errors`. Hooks installed by a
// test and trace sinks are removed afterwards.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::StartRun(1);
        Calls().clear();
        SetLogSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        FrameLoop::EndRun();
        for (int p = 0; p < static_cast<int>(Phase::Count); ++p) FrameLoop::SetHook(static_cast<Phase>(p), {});
        Trace::ClearSinks();
        SetLogSink({});
        Calls().clear();
    }
    bool LoggedErrorWith(std::string_view part) const {
        for (auto& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    static void Step(int frames = 1) { FrameLoop::Steps(frames, kStep); }

    std::vector<std::string> errors;
};

}  // namespace eng::test
