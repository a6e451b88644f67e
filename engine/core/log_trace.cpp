/*
 * Routes each log line to the sink or standard error, and each trace record to the registered
 * trace sinks. Log feeds both: with a trace open, the line also becomes a record through
 * Trace::Write, which stamps it from the clock functions given to SetClock. All state sits in
 * function-local statics, created on first use, so static initializers elsewhere can already log.
 */
#include <cstdio>
#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace eng {

namespace {
struct TraceState {
    std::map<int, Trace::Sink> sinks;
    int nextId = 1;
    std::function<long long()> frame;
    std::function<double()> time;
};
TraceState& State() {
    static TraceState s;
    return s;
}
LogSink& Sink() {
    static LogSink s;
    return s;
}
bool& Echo() {
    static bool e = true;
    return e;
}
}  // namespace

void Log(LogLevel level, std::string_view text) {
    if (Echo()) {
        if (Sink()) {
            Sink()(level, text);
        } else {
            const char* tag = level == LogLevel::Error ? "error" : (level == LogLevel::Warning ? "warning" : "info");
            // The length is passed because a string_view need not end in a zero byte.
            std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
        }
    }
    if (Trace::Enabled()) {
        const char* lv = level == LogLevel::Error ? "error" : (level == LogLevel::Warning ? "warning" : "info");
        Trace::Write("log", {{"level", lv}, {"text", std::string(text)}});
    }
}

void SetLogSink(LogSink sink) { Sink() = std::move(sink); }
void SetLogEcho(bool echo) { Echo() = echo; }

void Trace::Write(const std::string& type, Json fields) {
    auto& s = State();
    if (s.sinks.empty()) return;
    Json rec = Json::object();
    // Until SetClock supplies functions, records carry frame 0 and time 0.
    rec["frame"] = s.frame ? s.frame() : 0;
    rec["t"] = s.time ? s.time() : 0.0;
    rec["type"] = type;
    // Copied last, so a field named "frame", "t" or "type" replaces the value set above.
    for (auto& [k, v] : fields.items()) rec[k] = v;
    // Copy: a sink may add or remove sinks while it runs.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(rec);
}

bool Trace::Enabled() { return !State().sinks.empty(); }

int Trace::AddSink(Sink sink) {
    auto& s = State();
    // Ids count up and are not reused, so a stale id cannot remove a newer sink.
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Trace::RemoveSink(int id) { State().sinks.erase(id); }
void Trace::ClearSinks() { State().sinks.clear(); }

void Trace::SetClock(std::function<long long()> frame, std::function<double()> time) {
    State().frame = std::move(frame);
    State().time = std::move(time);
}

}  // namespace eng
