#include "game/decoration/desktop_picture_services.h"

#include <memory>

#include "engine/platform/desktop_share_sheet.h"
#include "engine/platform/folder_gallery.h"
#include "engine/platform/platform.h"
#include "game/decoration/picture_files.h"

namespace game {

void UseDesktopPictureServices() {
    // Without a fixed root the gallery follows the data folders as they are at each save.
    auto gallery = std::make_shared<eng::FolderGallery>();
    eng::Platform::SetGallery(gallery);
    eng::Platform::SetShareSheet(std::make_shared<eng::DesktopShareSheet>(gallery, kGalleryAlbum));
}

}  // namespace game
