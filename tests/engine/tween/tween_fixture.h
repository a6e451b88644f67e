#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/color_target.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"

namespace eng {

constexpr float kStep = 1.0f / 60.0f;

// A colour of one kind, as UI images, sprites and materials offer it.
class FakeColor : public Component, public ColorTarget {
public:
    explicit FakeColor(int kind = 0) : m_kind(kind) {}
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    int ColorKind() const override { return m_kind; }
    Color color{1, 1, 1, 1};

private:
    int m_kind;
};

class FakeFill : public Component, public FillTarget {
public:
    float GetFill() const override { return fill; }
    void SetFill(float f) override { fill = f; }
    float fill = 0;
};

// Receives completion messages by name.
class TweenReceiver : public Component {
public:
    void Arrived() { ++arrived; }
    void ArrivedWith(int v) { values.push_back(v); }
    int arrived = 0;
    std::vector<int> values;
};

// Runs test code in the update and late update phases of a frame.
class FrameHook : public Component {
public:
    void OnUpdate() override {
        if (update) update();
    }
    void OnLateUpdate() override {
        if (lateUpdate) lateUpdate();
    }
    std::function<void()> update, lateUpdate;
};

inline const bool kTweenTestTypes = [] {
    Registry::Declare<FakeColor>("TweenTestColor");
    Registry::Declare<FakeFill>("TweenTestFill");
    Registry::Declare<TweenReceiver>("TweenTestReceiver")
        .Method("Arrived", &TweenReceiver::Arrived)
        .Method("ArrivedWith", &TweenReceiver::ArrivedWith);
    Registry::Declare<FrameHook>("TweenTestFrameHook");
    return true;
}();

// A fresh run with the tween phase installed; error lines are collected.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tweens::Install();
        FrameLoop::StartRun(1);
        SetLogSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        SetLogSink({});
        FrameLoop::EndRun();
    }
    static void Step(int frames = 1) { FrameLoop::Steps(frames, kStep); }
    // Steps until the frame count reaches `frame`.
    static void StepTo(long long frame) {
        while (Time::frameCount() < frame) FrameLoop::Step(kStep);
    }
    static GameObject* Make(const std::string& name, Vec3 position = {}) {
        GameObject* go = World::Create(name);
        go->transform().SetPosition(position);
        return go;
    }
    static float X(GameObject* go) { return go->transform().position().x; }

    std::vector<std::string> errors;
};

}  // namespace eng
