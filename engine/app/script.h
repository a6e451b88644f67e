#pragma once
// Scripts: a JSON array of steps, played one after another, each advancing the frame loop.
// The steps and their meaning are documented in docs/automation.md.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/trace.h"
#include "engine/input/scripted_input.h"

namespace eng {

class ScriptRunner {
public:
    // Screenshots are written by whoever draws; the runner only asks.
    using ScreenshotFn = std::function<bool(const std::string& path, std::string& error)>;

    explicit ScriptRunner(ScriptedInput& input);
    ~ScriptRunner();

    // Reads and checks the script; false with an error naming the step when it is malformed.
    bool Load(const Json& steps, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);
    void SetScreenshotDir(std::string dir) { m_screenshotDir = std::move(dir); }
    void SetScreenshotFn(ScreenshotFn fn) { m_screenshot = std::move(fn); }

    // Around each frame: BeforeFrame feeds this frame's input, AfterFrame checks what the frame did.
    void BeforeFrame();
    void AfterFrame();

    bool finished() const { return m_index >= m_steps.size() || m_failed; }
    bool failed() const { return m_failed; }
    size_t currentStep() const { return m_index; }

private:
    struct Step;
    void Fail(const std::string& error);
    void Next();
    std::optional<Vec2> Point(const Json& target, bool required);

    ScriptedInput& m_input;
    std::vector<std::unique_ptr<Step>> m_steps;
    size_t m_index = 0;
    bool m_failed = false;
    std::string m_screenshotDir;
    ScreenshotFn m_screenshot;
    int m_sink = 0;
    // The trace after the read position: every record written since the runner was made, up to
    // the last one an `until` matched, is behind it. `until` reads from here, as `expect` reads
    // output, so a record written in an earlier step's frames still counts, and once.
    std::deque<Json> m_unread;
    Vec2 m_pointer{};

    // Moves the read position past the first unread record holding all `fields`; false when
    // there is none yet.
    bool ReadUntil(const Json& fields);
};

}  // namespace eng
