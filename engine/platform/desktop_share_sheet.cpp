#include "engine/platform/desktop_share_sheet.h"

#if __has_include(<SDL.h>)
#include <SDL.h>
#else
#include <SDL2/SDL.h>
#endif

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;

std::string FileUrl(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    for (const char ch : absolute.lexically_normal().string()) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

DesktopShareSheet::Actions DesktopShareSheet::SdlActions() {
    Actions actions;
    actions.show = [](const std::string& title, const std::string& message) {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), nullptr) == 0) return true;
        LogError(std::string("ShareSheet: the message could not be shown: ") + SDL_GetError());
        return false;
    };
    actions.open = [](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        LogError("ShareSheet: " + url + " could not be opened: " + SDL_GetError());
        return false;
    };
    return actions;
}

DesktopShareSheet::DesktopShareSheet(std::shared_ptr<FolderGallery> gallery, std::string album, Actions actions)
    : m_gallery(std::move(gallery)), m_album(std::move(album)), m_actions(std::move(actions)) {
    const Actions sdl = SdlActions();
    if (!m_actions.show) m_actions.show = sdl.show;
    if (!m_actions.open) m_actions.open = sdl.open;
}

std::string DesktopShareSheet::Message(const std::string& text, const fs::path& keptPath) {
    std::string message = text;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message + "\n\nThe picture is here:\n" + keptPath.string();
}

bool DesktopShareSheet::Offer(const std::string& filePath, const std::string& subject, const std::string& text) {
    std::string error;
    const auto bytes = ReadWholeFile(filePath, &error);
    if (!bytes) {
        LogError("ShareSheet: cannot share " + filePath + ": " + error);
        return false;
    }
    // The file handed over is replaced by the next share, so the player gets a copy that stays.
    // Should that fail, the file itself is still shown.
    fs::path shown = filePath;
    std::string kept;
    const std::string name = fs::path(filePath).filename().string();
    if (m_gallery && m_gallery->SaveImage(m_album, name, *bytes, &kept)) shown = m_gallery->Root() / m_album / kept;
    else LogWarning("ShareSheet: no copy of " + filePath + " was kept; the file itself is shown");

    const bool told = m_actions.show(subject, Message(text, shown));
    const bool opened = m_actions.open(FileUrl(shown));
    return told || opened;
}

}  // namespace eng
