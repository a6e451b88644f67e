#pragma once
// Diagnostic lines. Every line goes to standard error and, when a trace is open, into it as a `log`
// record, so scripted runs can wait for and check them.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, std::string_view text);
inline void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }
inline void LogWarning(std::string_view text) { Log(LogLevel::Warning, text); }
inline void LogError(std::string_view text) { Log(LogLevel::Error, text); }

// Where lines go besides the trace. The default writes to standard error; tests may capture.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void SetLogSink(LogSink sink);  // an empty sink restores the default
// Lines below this level are not printed to the sink (they still reach the trace).
void SetLogEcho(bool echo);

}  // namespace eng
