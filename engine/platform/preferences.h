#pragma once
// Saved settings and progress: string keys to 32-bit integers, kept in prefs.json in the
// preferences folder. Every change is written at once and atomically, so after a crash the file
// holds the old or the new value. A damaged file reads as empty and is kept aside, never overwritten.
#include <cstdint>
#include <filesystem>
#include <string>

namespace eng {

class Preferences {
public:
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    // Stores the value in memory and on disk and writes a `pref` trace record. False (with a log
    // line) when the key is not valid UTF-8, which is refused, or when the file could not be written,
    // in which case the value still holds for this run.
    static bool SetInt(const std::string& key, int32_t value);
    static bool HasKey(const std::string& key);

    // Reads the file again, as a restart of the app would.
    static void Reload();
    // prefs.json in DataDirs::preferences().
    static std::filesystem::path FilePath();
};

}  // namespace eng
