#pragma once
// The trace of a scripted run, read back, with the questions the end-to-end tests ask of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

using Json = nlohmann::json;

// A JSON file, or null with a test failure when it is not JSON.
inline Json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        ADD_FAILURE() << file << " is not JSON";
        return Json();
    }
    return j;
}

struct TraceRecords {
    std::vector<Json> records;

    // Reads a trace file of JSON lines.
    void ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) records.push_back(Json::parse(line));
    }
    // Records holding all these fields with these values.
    std::vector<Json> Where(const Json& fields) const {
        std::vector<Json> out;
        for (const Json& r : records) {
            bool all = true;
            for (auto& [k, v] : fields.items()) all = all && r.contains(k) && r[k] == v;
            if (all) out.push_back(r);
        }
        return out;
    }
    std::vector<Json> Of(const std::string& type) const { return Where({{"type", type}}); }
    std::vector<Json> Events(const std::string& name) const { return Where({{"type", "event"}, {"name", name}}); }
    std::vector<Json> Sounds(const std::string& source, const std::string& action) const {
        return Where({{"type", "sound"}, {"source", source}, {"action", action}});
    }
    std::vector<Json> Dumps(const std::string& selector) const { return Where({{"type", "dump"}, {"selector", selector}}); }
    std::vector<Json> SceneRecords(const std::string& name) const { return Where({{"type", "scene"}, {"name", name}}); }
    // Log lines of that level holding `piece`.
    std::vector<Json> Logs(const std::string& level, const std::string& piece) const {
        std::vector<Json> out;
        for (const Json& r : Where({{"type", "log"}, {"level", level}}))
            if (r["text"].get<std::string>().find(piece) != std::string::npos) out.push_back(r);
        return out;
    }
    // Warnings and errors.
    std::vector<Json> Problems() const {
        std::vector<Json> out;
        for (const Json& r : Of("log"))
            if (r["level"] != "info") out.push_back(r);
        return out;
    }
    // The trace without its sound records, for failure messages.
    std::string Trace() const {
        std::string out;
        for (const Json& r : records)
            if (r["type"] != "sound") out += r.dump() + "\n";
        return out;
    }
};

}  // namespace testsupport
