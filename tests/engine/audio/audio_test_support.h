#pragma once
// Helpers of the audio tests: captured log lines and trace records, and an output back end that
// remembers what it was told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace audiotest {

// Collects warning and error lines while it lives, instead of printing them.
class LogCapture {
public:
    LogCapture() {
        eng::SetLogSink([this](eng::LogLevel level, std::string_view text) {
            if (level == eng::LogLevel::Error) errors.emplace_back(text);
            else if (level == eng::LogLevel::Warning) warnings.emplace_back(text);
        });
    }
    ~LogCapture() { eng::SetLogSink({}); }
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Collects the `sound` trace records as "source:action" while it lives.
class SoundTrace {
public:
    SoundTrace() {
        m_id = eng::Trace::AddSink([this](const eng::Json& r) {
            if (r.value("type", "") == "sound")
                records.push_back(r.value("source", "?") + ":" + r.value("action", "?"));
        });
    }
    ~SoundTrace() { eng::Trace::RemoveSink(m_id); }
    std::vector<std::string> records;

private:
    int m_id = 0;
};

// Writes each call as one line, such as "play 12 v0.5 loop" or "stop 12".
class RecordingOutput final : public eng::AudioOutput {
public:
    explicit RecordingOutput(std::vector<std::string>* calls) : m_calls(calls) {}
    void Play(uint64_t id, const std::shared_ptr<eng::AudioClip>&, const eng::AudioSettings& s) override {
        m_calls->push_back("play " + Describe(id, s));
    }
    void Stop(uint64_t id) override { m_calls->push_back("stop " + std::to_string(id)); }
    void Change(uint64_t id, const std::shared_ptr<eng::AudioClip>&, const eng::AudioSettings& s) override {
        m_calls->push_back("change " + Describe(id, s));
    }

private:
    static std::string Describe(uint64_t id, const eng::AudioSettings& s) {
        char v[16];
        std::snprintf(v, sizeof v, "%.2f", s.volume);
        return std::to_string(id) + " v" + v + (s.loop ? " loop" : "") + (s.mute ? " mute" : "");
    }
    std::vector<std::string>* m_calls;
};

}  // namespace audiotest
