#pragma once
// The services the platform gives the game besides storage: the gallery of saved pictures, the
// share sheet, opening links and asking whether another app is installed. Each is an interface
// with one back end per platform; the checks and trace records that every back end owes are made
// here, once, and the back ends only carry out what passed them.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace eng {

class Gallery {
public:
    virtual ~Gallery() = default;
    // Saves PNG bytes as picture `name` in `album`. Both must be plain file names, and the bytes a
    // PNG; otherwise the call is refused with a log line. A back end that must not overwrite may
    // store under another name, which is put in *savedName. A saved picture leaves a `gallery`
    // trace record (album, name, and the file name used).
    bool SaveImage(const std::string& album, const std::string& name, std::span<const uint8_t> png,
                   std::string* savedName = nullptr);
    // Where a player finds `album`, to tell them: a folder's path where the gallery is a folder,
    // else the album's name.
    virtual std::string AlbumLocation(const std::string& album) const { return album; }

protected:
    // Returns false, after logging why, when the picture was not saved.
    virtual bool Store(const std::string& album, const std::string& name, std::span<const uint8_t> png,
                       std::string& savedName) = 0;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Offers a saved file with a subject and a text to the player's other apps. An empty path or
    // text that is not UTF-8 is refused with a log line. A shared file leaves a `share` trace record.
    // Where the picture now stays for the player goes to *keptPath: the file itself unless the back
    // end keeps a copy of its own.
    bool Share(const std::string& filePath, const std::string& subject, const std::string& text,
               std::string* keptPath = nullptr);

protected:
    // `keptPath` comes in as the file itself; a back end that keeps a copy names the copy.
    virtual bool Offer(const std::string& filePath, const std::string& subject, const std::string& text,
                       std::string& keptPath) = 0;
};

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Opens an https link in the browser. Anything else (another scheme, no host, spaces or
    // control characters) is refused with a log line. An opened link leaves a `link` trace record.
    bool Open(const std::string& url);
    static bool IsOpenableLink(const std::string& url);
    // Opens a folder of this device in the desktop's file manager, through the same back end as
    // links (a file:// link the runtime builds itself). A path that is not an existing folder is
    // refused with a log line. An opened folder leaves a `link` trace record.
    bool OpenFolder(const std::filesystem::path& folder);

protected:
    virtual bool Launch(const std::string& url) = 0;
};

// "file://" and the absolute path, each byte outside A-Z a-z 0-9 - . _ ~ / written as %XX.
std::string FileUrl(const std::filesystem::path& path);

class InstalledApps {
public:
    virtual ~InstalledApps() = default;
    // Whether the app with exactly this package id is installed; no case folding, no prefixes.
    virtual bool IsInstalled(const std::string& packageId) = 0;
};

}  // namespace eng
