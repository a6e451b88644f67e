#pragma once
// Writes the run's trace to a file, one JSON record per line, flushed as it goes so a run that ends
// abruptly still leaves everything up to its last frame.
#include <cstdio>
#include <string>

namespace eng {

class TraceFile {
public:
    ~TraceFile() { Close(); }
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

private:
    std::FILE* m_file = nullptr;
    int m_sink = 0;
};

}  // namespace eng
