#include "game/shell/share_updated.h"

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/platform/platform.h"
#include "engine/platform/private_storage.h"
#include "engine/render/png_codec.h"
#include "engine/render/screen_capture.h"
#include "game/shell/settings.h"

namespace game {

namespace {

const bool registered = [] {
    eng::Registry::Declare<ShareUpdated>("ShareUpdated").Field("ScreenshotName", &ShareUpdated::ScreenshotName);
    return true;
}();

// Encodes and stores the picture; false, with a log line, when nothing was written.
bool WritePicture(const eng::Picture& picture, const std::string& fileName) {
    std::vector<uint8_t> png = eng::EncodePng(picture);
    if (png.empty()) {
        eng::LogError("ShareUpdated: the picture to share could not be encoded; nothing is shared");
        return false;
    }
    return eng::PrivateStorage::Write(fileName, png);
}

}  // namespace

std::string ShareUpdated::ShareText(const std::string& storeLink) {
    return "My Super Cool Wash Room.\n" + storeLink + "\n";
}

void ShareUpdated::ShareScreenshotWithText(std::shared_ptr<eng::Picture> texture) {
    url = Settings::Get(Settings::kStoreLink).value_or("");
    const std::string fileName = ScreenshotName;
    std::string why;
    if (!eng::IsPlainFileName(fileName, &why)) {
        eng::LogError("ShareUpdated: refused the file name \"" + eng::PrintableText(fileName) + "\": " + why);
        return;
    }
    const std::string path = eng::PrivateStorage::Folder().string() + "/" + fileName;
    // The old picture goes first, so the wait below cannot mistake it for the new one.
    if (eng::PrivateStorage::Exists(fileName)) eng::PrivateStorage::Delete(fileName);

    if (texture && !texture->Empty()) {
        // A picture that cannot be written would leave the wait polling for ever for nothing.
        if (!WritePicture(*texture, fileName)) return;
    } else {
        const eng::PixelRect screen{0, 0, eng::Screen::width(), eng::Screen::height()};
        eng::ScreenCapture::Request(screen, [fileName](std::shared_ptr<eng::Picture> capture) {
            if (capture) WritePicture(*capture, fileName);
        });
    }
    StartRoutine(WaitAndShare(fileName, path, ShareText(url)));
}

eng::Routine ShareUpdated::WaitAndShare(std::string fileName, std::string path, std::string text) {
    while (!eng::PrivateStorage::Exists(fileName)) co_await eng::Seconds(kFileCheckInterval);
    eng::Platform::shareSheet().Share(path, kShareSubject, text);
}

}  // namespace game
