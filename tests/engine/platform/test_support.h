#pragma once
// Helpers shared by the platform tests: a scratch folder, captured log lines and trace records.
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace test {

using testsupport::TempDir;

inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The id of a process that has ended, as a writer killed half-way has.
inline pid_t EndedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// The name a temporary file of `finalName` gets from the writer `pid`.
inline std::string TemporaryName(const std::string& finalName, pid_t pid, int n) {
    return "." + finalName + ".partial-" + std::to_string(pid) + "-" + std::to_string(n);
}

// Collects error and warning lines while it lives, instead of printing them.
class LogCapture {
public:
    LogCapture() {
        eng::SetLogSink([this](eng::LogLevel level, std::string_view text) {
            if (level != eng::LogLevel::Info) lines.emplace_back(text);
        });
    }
    ~LogCapture() { eng::SetLogSink({}); }
    bool Contains(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

// Collects the trace records of one type while it lives.
class TraceCapture {
public:
    explicit TraceCapture(std::string type) : m_type(std::move(type)) {
        m_id = eng::Trace::AddSink([this](const eng::Json& record) {
            if (record.value("type", "") == m_type) records.push_back(record);
        });
    }
    ~TraceCapture() { eng::Trace::RemoveSink(m_id); }
    std::vector<eng::Json> records;

private:
    std::string m_type;
    int m_id = 0;
};

}  // namespace test
