#pragma once
// The services the platform gives the game besides storage: the gallery of saved pictures, the
// share sheet, opening links and asking whether another app is installed. Each is an interface
// with one back end per platform; the checks and trace records that every back end owes are made
// here, once, and the back ends only carry out what passed them.
#include <cstdint>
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
    bool Share(const std::string& filePath, const std::string& subject, const std::string& text);

protected:
    virtual bool Offer(const std::string& filePath, const std::string& subject, const std::string& text) = 0;
};

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Opens an https link in the browser. Anything else (another scheme, no host, spaces or
    // control characters) is refused with a log line. An opened link leaves a `link` trace record.
    bool Open(const std::string& url);
    static bool IsOpenableLink(const std::string& url);

protected:
    virtual bool Launch(const std::string& url) = 0;
};

class InstalledApps {
public:
    virtual ~InstalledApps() = default;
    // Whether the app with exactly this package id is installed; no case folding, no prefixes.
    virtual bool IsInstalled(const std::string& packageId) = 0;
};

}  // namespace eng
