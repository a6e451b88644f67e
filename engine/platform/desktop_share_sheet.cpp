#include "engine/platform/desktop_share_sheet.h"

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;

DesktopShareSheet::DesktopShareSheet(std::shared_ptr<FolderGallery> gallery, std::string album)
    : m_gallery(std::move(gallery)), m_album(std::move(album)) {}

bool DesktopShareSheet::Offer(const std::string& filePath, const std::string&, const std::string&,
                              std::string& keptPath) {
    std::string error;
    const auto bytes = ReadWholeFile(filePath, &error);
    if (!bytes) {
        LogError("ShareSheet: cannot share " + filePath + ": " + error);
        return false;
    }
    // The file handed over is replaced by the next share, and private storage is out of the
    // player's sight, so the player gets the copy in the album. Should that fail, the file itself
    // is where the picture is.
    const std::string name = fs::path(filePath).filename().string();
    if (auto kept = m_gallery ? m_gallery->Replace(m_album, name, *bytes) : std::nullopt) keptPath = kept->string();
    else LogWarning("ShareSheet: no copy of " + filePath + " was kept; the file itself is where the picture is");
    return true;
}

}  // namespace eng
