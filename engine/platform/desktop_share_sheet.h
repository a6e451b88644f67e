#pragma once
// The share sheet of a desktop, where no other app takes a picture from this one: the picture is
// kept in the gallery (never over another picture), the player is shown the subject and the text
// and where the picture now is, and the picture is opened with the desktop's own handler for it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/folder_gallery.h"
#include "engine/platform/services.h"

namespace eng {

class DesktopShareSheet : public ShareSheet {
public:
    // What the sheet does on the desktop; SDL's message box and URL opener unless replaced.
    struct Actions {
        // Shows the player a message under a title; false when it could not be shown.
        std::function<bool(const std::string& title, const std::string& message)> show;
        // Opens a file:// URL with the desktop's handler; false when it could not be opened.
        std::function<bool(const std::string& url)> open;
    };

    // Shared pictures are kept in `album` of `gallery`. An action left empty is SDL's.
    DesktopShareSheet(std::shared_ptr<FolderGallery> gallery, std::string album, Actions actions = {});

    // SDL_ShowSimpleMessageBox and SDL_OpenURL; neither goes through a shell.
    static Actions SdlActions();
    // The message shown for a picture kept at `keptPath`.
    static std::string Message(const std::string& text, const std::filesystem::path& keptPath);

protected:
    bool Offer(const std::string& filePath, const std::string& subject, const std::string& text) override;

private:
    std::shared_ptr<FolderGallery> m_gallery;
    std::string m_album;
    Actions m_actions;
};

// "file://" and the absolute path, each byte outside A-Z a-z 0-9 - . _ ~ / written as %XX.
std::string FileUrl(const std::filesystem::path& path);

}  // namespace eng
