#pragma once
// The service point: the back end of each platform service in use. Until the app installs the
// desktop ones, every service is a recording back end, so tests and headless runs touch nothing
// outside the data folders.
#include <memory>

#include "engine/platform/services.h"

namespace eng {

class Platform {
public:
    static Gallery& gallery();
    static ShareSheet& shareSheet();
    static LinkOpener& linkOpener();
    static InstalledApps& installedApps();

    // A null back end puts a fresh recording one in its place.
    static void SetGallery(std::shared_ptr<Gallery> gallery);
    static void SetShareSheet(std::shared_ptr<ShareSheet> shareSheet);
    static void SetLinkOpener(std::shared_ptr<LinkOpener> linkOpener);
    static void SetInstalledApps(std::shared_ptr<InstalledApps> installedApps);
    // Fresh recording back ends for every service.
    static void UseRecordingBackends();
};

}  // namespace eng
