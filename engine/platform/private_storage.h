#pragma once
// The app's private folder (DataDirs::storage()): whole files by plain name. Names may come from
// outside input, so anything that could point elsewhere (a path separator, "..", NUL) is refused
// with a log line. Writes are atomic; writes and deletions leave a `file` trace record. The first
// use of the folder in a run removes the temporary files of writers killed half-way.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

class PrivateStorage {
public:
    static bool Write(const std::string& name, std::span<const uint8_t> bytes);
    // nullopt when the file does not exist, cannot be read or the name is refused.
    static std::optional<std::vector<uint8_t>> Read(const std::string& name);
    // False when there was nothing to delete or the name is refused.
    static bool Delete(const std::string& name);
    static bool Exists(const std::string& name);
    // Moves a damaged file out of the way to "<name>.damaged-N", as damaged preferences are kept,
    // and logs a line with `why`. False (with a log line) when it stays where it is.
    static bool KeepAside(const std::string& name, const std::string& why);
    // The names of the files in the folder, sorted; files left half-written by a crash are skipped.
    static std::vector<std::string> List();
    static std::filesystem::path Folder();
};

}  // namespace eng
