#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace eng {

// Writes every physics message its object receives into one shared log, as "Object:Message" or,
// with an argument, "Object:Message:Other". A shared log outlives the objects, so a test can see
// that a destroyed object heard nothing more.
class MessageRecorder : public Component {
public:
    static inline std::vector<std::string> log;
    // The object destroys itself when it hears this message.
    std::string destroySelfOn;

    void OnTriggerEnter(GameObject* other) { Note("OnTriggerEnter", other); }
    void OnTriggerExit(GameObject* other) { Note("OnTriggerExit", other); }
    void OnMouseDown() { Note("OnMouseDown"); }
    void OnMouseDrag() { Note("OnMouseDrag"); }
    void OnMouseUp() { Note("OnMouseUp"); }
    void OnMouseUpAsButton() { Note("OnMouseUpAsButton"); }

private:
    void Note(const std::string& message, GameObject* other = nullptr) {
        std::string line = gameObject().name + ":" + message;
        if (other) line += ":" + other->name;
        log.push_back(line);
        if (message == destroySelfOn) World::Destroy(&gameObject());
    }
};

// A fresh run with the physics phase installed, the input phase fed by a scripted back end, and
// the error lines of the test collected.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::StartRun(7);
        Input::SetScreenSize(1920, 1080);
        MessageRecorder::log.clear();
        Physics::Install();
        FrameLoop::SetHook(Phase::Input, [this] {
            scripted.Poll();
            Input::BeginFrame();
        });
        SetLogSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        SetLogSink({});
        FrameLoop::SetHook(Phase::Input, {});
        FrameLoop::SetHook(Phase::Physics, {});
        FrameLoop::EndRun();
    }

    void Step() { FrameLoop::Step(1.0f / 60); }
    // The messages logged since the last call.
    std::vector<std::string> TakeLog() { return std::exchange(MessageRecorder::log, {}); }

    static GameObject* MakeBox(const std::string& name, Vec3 position, Vec3 size = {1, 1, 1}, Vec3 euler = {},
                               GameObject* parent = nullptr) {
        GameObject* go = World::Create(name, parent);
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles(euler);
        go->AddComponent<BoxCollider>()->size = size;
        go->AddComponent<MessageRecorder>();
        return go;
    }
    static GameObject* MakeBall(const std::string& name, Vec3 position, float radius = 0.5f) {
        GameObject* go = World::Create(name);
        go->transform().SetPosition(position);
        go->AddComponent<SphereCollider>()->radius = radius;
        go->AddComponent<MessageRecorder>();
        return go;
    }

    ScriptedInput scripted;
    std::vector<std::string> errors;
};

using Messages = std::vector<std::string>;

}  // namespace eng
