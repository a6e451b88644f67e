#pragma once
// The gallery as a folder of PNG files: <root>/<album>/<name>. A picture is never overwritten:
// when the name is taken it is stored as "name (2).png", "name (3).png" and so on. Temporary files
// that killed saves left in an album are removed at its next save.
#include <filesystem>
#include <optional>

#include "engine/platform/services.h"

namespace eng {

class FolderGallery : public Gallery {
public:
    // Without a root, each save uses DataDirs::gallery() as it is at that moment.
    explicit FolderGallery(std::optional<std::filesystem::path> root = std::nullopt) : m_root(std::move(root)) {}
    std::filesystem::path Root() const;
    // Writes `png` as <root>/<album>/<name>, over the picture of that name if there is one (the one
    // copy that is replaced each time, as the shared picture is). No trace record: it is no save of
    // the player's. The path written, or nullopt after a log line.
    std::optional<std::filesystem::path> Replace(const std::string& album, const std::string& name,
                                                 std::span<const uint8_t> png);
    // The album's folder.
    std::string AlbumLocation(const std::string& album) const override { return (Root() / album).string(); }

protected:
    bool Store(const std::string& album, const std::string& name, std::span<const uint8_t> png,
               std::string& savedName) override;

private:
    std::optional<std::filesystem::path> m_root;
};

// "name (n).ext" for a file name "name.ext"; n of 1 gives the name itself.
std::string NumberedFileName(const std::string& name, int n);

}  // namespace eng
