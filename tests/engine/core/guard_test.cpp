/*
 * Runs a component whose update throws beside one that only counts, and checks over three frames
 * that the loop logs each error and goes on updating both. Both types are declared in the registry
 * first: the delayed call finds its method by the declared name, and the logged text carries that
 * name too.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace eng {
namespace {

class Thrower : public Component {
public:
    int updates = 0;
    void OnUpdate() override {
        ++updates;
        throw std::runtime_error("broken on purpose");
    }
    void Later() { throw std::runtime_error("late and broken"); }
};
class Counter : public Component {
public:
    int updates = 0;
    void OnUpdate() override { ++updates; }
};
const bool registered = [] {
    Registry::Declare<Thrower>("GuardThrower").Method("Later", &Thrower::Later);
    Registry::Declare<Counter>("GuardCounter");
    return true;
}();

TEST(Guard, AnErrorInOneComponentIsLoggedAndTheFrameGoesOn) {
    FrameLoop::StartRun(1);
    std::vector<std::string> errors;
    SetLogSink([&](LogLevel l, std::string_view t) {
        if (l == LogLevel::Error) errors.emplace_back(t);
    });
    auto* a = World::Create("a")->AddComponent<Thrower>();
    auto* b = World::Create("b")->AddComponent<Counter>();
    a->CallLater("Later", 0.0f);
    FrameLoop::Steps(3, 1.0f / 60);
    // The sink writes into a local vector by reference, so it is replaced before that vector goes
    // away.
    SetLogSink({});
    EXPECT_EQ(a->updates, 3);
    EXPECT_EQ(b->updates, 3) << "components after the broken one still update";
    // One error per frame from OnUpdate makes three, and the single delayed call adds the fourth.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("OnUpdate of GuardThrower on a"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("broken on purpose"), std::string::npos);
    bool late = false;
    for (auto& e : errors) late = late || e.find("late and broken") != std::string::npos;
    EXPECT_TRUE(late);
    FrameLoop::EndRun();
}

}  // namespace
}  // namespace eng
