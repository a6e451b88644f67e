/*
 * Holds one shared back end for each service and hands out references to it. The getters
 * dereference without a check, which works because every slot starts with a recording back end and
 * the setters go through Install, which never leaves a slot null.
 */
#include "engine/platform/platform.h"

#include "engine/platform/recording_services.h"

namespace eng {

namespace {

struct Backends {
    std::shared_ptr<Gallery> gallery = std::make_shared<RecordingGallery>();
    std::shared_ptr<ShareSheet> shareSheet = std::make_shared<RecordingShareSheet>();
    std::shared_ptr<LinkOpener> linkOpener = std::make_shared<RecordingLinkOpener>();
    std::shared_ptr<InstalledApps> installedApps = std::make_shared<RecordingInstalledApps>();
};

// Built on the first call, so the getters work even during the start-up of other static objects.
Backends& Current() {
    static Backends backends;
    return backends;
}

// `Recording` appears in no parameter, so callers must name it; `Service` is deduced from the
// slot.
template <class Recording, class Service>
void Install(std::shared_ptr<Service>& slot, std::shared_ptr<Service> backend) {
    slot = backend ? std::move(backend) : std::make_shared<Recording>();
}

}  // namespace

// A returned reference lasts only while its back end stays installed or another shared_ptr owns
// it.
Gallery& Platform::gallery() { return *Current().gallery; }
ShareSheet& Platform::shareSheet() { return *Current().shareSheet; }
LinkOpener& Platform::linkOpener() { return *Current().linkOpener; }
InstalledApps& Platform::installedApps() { return *Current().installedApps; }

void Platform::SetGallery(std::shared_ptr<Gallery> gallery) { Install<RecordingGallery>(Current().gallery, std::move(gallery)); }
void Platform::SetShareSheet(std::shared_ptr<ShareSheet> shareSheet) {
    Install<RecordingShareSheet>(Current().shareSheet, std::move(shareSheet));
}
void Platform::SetLinkOpener(std::shared_ptr<LinkOpener> linkOpener) {
    Install<RecordingLinkOpener>(Current().linkOpener, std::move(linkOpener));
}
void Platform::SetInstalledApps(std::shared_ptr<InstalledApps> installedApps) {
    Install<RecordingInstalledApps>(Current().installedApps, std::move(installedApps));
}

void Platform::UseRecordingBackends() { Current() = Backends{}; }

}  // namespace eng
