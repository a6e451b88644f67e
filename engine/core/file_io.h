#pragma once
// File helpers: whole-file writes that never leave a half-written file
// under the final name, and the checks that keep names from outside input inside their folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Writes the bytes to a hidden temporary file in the target's folder, flushes it to the disk
// (fflush and fsync), then renames it over the target. After a crash the target holds either its
// old or its new content. On failure the temporary file is removed and *error says why.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error = nullptr);

// Writes a flushed temporary file in `folder` for a file to be called `finalName`; its path, or
// nullopt with *error set. The caller publishes it with PublishFile or removes it.
std::optional<std::filesystem::path> WriteTemporaryFile(const std::filesystem::path& folder, std::string_view finalName,
                                                        std::span<const uint8_t> bytes, std::string* error = nullptr);

enum class PublishResult { Published, NameTaken, Failed };
// Gives the file `from` the name `to` unless `to` already exists, which is never replaced. On
// success `from` is gone; otherwise it stays where it was.
PublishResult PublishFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr);

// Moves a damaged file to the first free "<name>.damaged-N" (N from 1 to 1000), so no earlier
// damaged file is lost. The new path, or nullopt with *error set when the file stays where it is.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string* error = nullptr);

// The whole file, or nullopt with *error set (a missing file sets *error to "not found").
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

// True for the names WriteTemporaryFile gives; listings skip them, since after a crash one may be
// left behind.
bool IsTemporaryFileName(std::string_view name);

// The process id of the writer of a temporary file, read from its name; nullopt for other names.
std::optional<long> TemporaryFileWriter(std::string_view name);

// True while a process with that id runs (or this user may not signal it): a temporary file of
// such a writer is kept. Ids are reused, so this may be a later process than the writer.
bool TemporaryFileWriterRuns(long pid);

// Removes the temporary files in `folder` whose writer is no longer running (a program killed
// while it wrote), and returns how many went. Files of live writers, this one included, stay.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

// A plain file name: not empty, no path separator or NUL, not "." and not starting with "..",
// valid UTF-8, at most 200 bytes and not a temporary file's name. *why says what is wrong.
bool IsPlainFileName(std::string_view name, std::string* why = nullptr);

bool IsValidUtf8(std::string_view text);
// The text with control characters and bytes that are not UTF-8 written as \xNN, for log lines
// that quote outside input. Text beyond `limit` bytes is cut, and the cut says how long it was.
std::string PrintableText(std::string_view text, size_t limit = SIZE_MAX);

// A fresh folder under the system's temporary folder, named from `prefix`, removed with everything
// in it when this goes. path() is empty when no folder could be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace eng
