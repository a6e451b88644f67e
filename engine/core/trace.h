#pragma once
// The run's trace: JSON lines, each stamped with the frame number and the game time.
// Any part of the runtime or the game may write a record; with no trace open nothing happens.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace eng {

using Json = nlohmann::json;

class Trace {
public:
    // A record gets "frame" and "t" added; `type` names its kind (scene, sound, event, log ...).
    static void Write(const std::string& type, Json fields = Json::object());
    static bool Enabled();
    // The sink sees every finished record (the file writer, the script's `until` watcher).
    using Sink = std::function<void(const Json&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void ClearSinks();
    // The clock the stamps come from; set by the runtime.
    static void SetClock(std::function<long long()> frame, std::function<double()> time);
};

}  // namespace eng
