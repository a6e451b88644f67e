#pragma once
// The share sheet of a desktop, where no other app takes a picture from this one: the picture is
// kept in the gallery's album as one shared copy, replaced by the next share, so sharing never
// fills the album with numbered copies. Nothing is shown or opened here: the game draws its own
// sheet with the picture, and opening the folder where it is kept is the game's to ask for.
#include <memory>
#include <string>

#include "engine/platform/folder_gallery.h"
#include "engine/platform/services.h"

namespace eng {

class DesktopShareSheet : public ShareSheet {
public:
    // Shared pictures are kept in `album` of `gallery`.
    DesktopShareSheet(std::shared_ptr<FolderGallery> gallery, std::string album);

protected:
    bool Offer(const std::string& filePath, const std::string& subject, const std::string& text,
               std::string& keptPath) override;

private:
    std::shared_ptr<FolderGallery> m_gallery;
    std::string m_album;
};

}  // namespace eng
