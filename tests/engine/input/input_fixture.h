#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"

namespace eng {

// A fresh input state, a scripted back end, and the error lines logged during the test. The screen
// size is put back afterwards.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        m_screenWidth = Input::screenWidth();
        m_screenHeight = Input::screenHeight();
        SetLogSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        SetLogSink({});
        Input::Reset();
        Input::SetScreenSize(m_screenWidth, m_screenHeight);
    }
    // One frame's input phase, as the frame loop runs it.
    void Step() {
        scripted.Poll();
        Input::BeginFrame();
    }

    ScriptedInput scripted;
    std::vector<std::string> errors;

private:
    int m_screenWidth = 0;
    int m_screenHeight = 0;
};

}  // namespace eng
