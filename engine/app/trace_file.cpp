/*
 * Writes trace records to a text file, one line of JSON each, through a sink registered while the
 * file is open.
 */
#include "engine/app/trace_file.h"

#include <cerrno>
#include <cstring>

#include "engine/core/trace.h"

namespace eng {

bool TraceFile::Open(const std::string& path, std::string& error) {
    Close();
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) {
        error = "cannot write the trace to " + path + ": " + std::strerror(errno);
        return false;
    }
    std::FILE* f = m_file;
    m_sink = Trace::AddSink([f](const Json& rec) {
        std::string line = rec.dump(-1, ' ', false, Json::error_handler_t::replace);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), f);
        std::fflush(f);
    });
    return true;
}

void TraceFile::Close() {
    // The sink writes through the raw file pointer it captured, so it must be removed before the
    // file is closed.
    if (m_sink) Trace::RemoveSink(m_sink);
    m_sink = 0;
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace eng
