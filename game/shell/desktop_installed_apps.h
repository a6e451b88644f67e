#pragma once
// Whether another app is installed, on a Linux desktop: an app counts as installed when one of the
// XDG application folders holds a desktop entry named exactly "<package id>.desktop". The folders
// are $XDG_DATA_HOME/applications (else ~/.local/share/applications) and <dir>/applications for
// each dir of $XDG_DATA_DIRS (else /usr/local/share and /usr/share); relative folders are ignored,
// as the XDG rules ask.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/services.h"

namespace game {

class DesktopInstalledApps : public eng::InstalledApps {
public:
    // Reads an environment variable; nullopt when unset.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    // Without an environment the process's own is read at each question.
    explicit DesktopInstalledApps(Environment environment = {});

    // An identifier that is not a plain file name (a path separator, "..", NUL, not UTF-8) is never
    // installed: it comes from the settings and must not reach outside the application folders.
    bool IsInstalled(const std::string& packageId) override;

    // The application folders for this environment, in lookup order.
    static std::vector<std::filesystem::path> ApplicationFolders(const Environment& environment);

private:
    Environment m_environment;
};

// Makes the desktop check the platform's answer to "is this app installed".
void UseDesktopInstalledApps();

}  // namespace game
