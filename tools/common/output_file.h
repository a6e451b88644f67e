#pragma once
// Files written by the content tools. A file whose bytes are already what would be written is left
// untouched, so the build sees it unchanged and does not redo what depends on it; otherwise it is
// written beside its place and renamed over it, so a failed run never leaves half a file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// Returns false with *error set when the file could not be written.
bool WriteFileIfChanged(const std::filesystem::path& path, std::string_view bytes, std::string* error);

// The whole file, or nullopt with *error set. Content sources are small; larger files are refused.
std::optional<std::string> ReadSourceFile(const std::filesystem::path& path, std::string* error);

}  // namespace tools
