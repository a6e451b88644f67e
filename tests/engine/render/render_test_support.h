#pragma once
// Helpers of the render tests: captured error lines, and components set up as a scene file
// would set them (fields first, then the object becomes active).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace rendertest {

class ErrorCapture {
public:
    ErrorCapture() {
        eng::SetLogSink([this](eng::LogLevel level, std::string_view text) {
            if (level == eng::LogLevel::Error) lines.emplace_back(text);
        });
    }
    ~ErrorCapture() { eng::SetLogSink({}); }
    std::vector<std::string> lines;
};

// Makes an object with a component of type T, lets `setup` fill its fields while the object is
// still inactive, then activates it.
template <class T, class F>
T* MakeActive(const std::string& name, F setup) {
    eng::GameObject* go = eng::World::Create(name);
    go->SetActive(false);
    T* c = go->AddComponent<T>();
    setup(*c);
    go->SetActive(true);
    return c;
}

}  // namespace rendertest
