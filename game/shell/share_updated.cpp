#include "game/shell/share_updated.h"

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/platform/platform.h"
#include "engine/platform/private_storage.h"
#include "engine/render/png_codec.h"
#include "engine/render/screen_capture.h"
#include "engine/time/routine.h"
#include "game/decoration/picture_files.h"
#include "game/shell/settings.h"
#include "game/shell/share_sheet_panel.h"

namespace game {

namespace {

const bool registered = [] {
    eng::Registry::Declare<ShareUpdated>("ShareUpdated")
        .Field("ScreenshotName", &ShareUpdated::ScreenshotName)
        .Method("Screenshot", &ShareUpdated::Screenshot)
        .Method("Clear_SavedScreenShots", &ShareUpdated::Clear_SavedScreenShots);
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
    StartRoutine(WaitAndShare(fileName, path, kShareSubject, ShareText(url)));
}

eng::Routine ShareUpdated::WaitAndShare(std::string fileName, std::string path, std::string subject, std::string text) {
    while (!eng::PrivateStorage::Exists(fileName)) co_await eng::Seconds(kFileCheckInterval);
    std::string kept;
    if (!eng::Platform::shareSheet().Share(path, subject, text, &kept)) co_return;
    // The game's own sheet shows what was shared, read back from the file the platform was given.
    std::string error;
    auto shared = eng::LoadPng(path, &error);
    if (shared) shared->Apply();
    else eng::LogError("ShareUpdated: the shared picture cannot be shown: " + error);
    ShareSheetPanel::Show(std::move(shared), text, kept);
}

void ShareUpdated::Screenshot() { StartRoutine(CaptureScreen()); }

eng::Routine ShareUpdated::CaptureScreen() {
    co_await eng::EndOfFrame();
    // Asked for at the end of the frame, the capture is served in that same frame, after drawing;
    // by the next frame it is there unless nothing draws.
    auto captured = std::make_shared<std::shared_ptr<eng::Picture>>();
    const eng::PixelRect screen{0, 0, eng::Screen::width(), eng::Screen::height()};
    eng::ScreenCapture::Request(screen, [captured](std::shared_ptr<eng::Picture> picture) { *captured = std::move(picture); });
    co_await eng::NextFrame();
    if (!*captured) {
        eng::LogError("ShareUpdated: the screen could not be captured; nothing is shared");
        co_return;
    }
    Save_Screenshot(*captured);
}

void ShareUpdated::Save_Screenshot(std::shared_ptr<eng::Picture> picture) {
    if (!picture || picture->Empty()) {
        eng::LogError("ShareUpdated: Save_Screenshot without a picture; nothing is shared");
        return;
    }
    const std::string fileName = TimeStampedScreenName(PictureClock::Now(), ScreenshotName);
    std::string why;
    if (!eng::IsPlainFileName(fileName, &why)) {
        eng::LogError("ShareUpdated: refused the file name \"" + eng::PrintableText(fileName) + "\": " + why);
        return;
    }
    if (!WritePicture(*picture, fileName)) return;
    const std::string path = eng::PrivateStorage::Folder().string() + "/" + fileName;
    StartRoutine(WaitAndShare(fileName, path, kScreenshotSubject, kScreenshotText));
}

void ShareUpdated::Clear_SavedScreenShots() {
    // Only the pictures made for sharing go. Other PNG files of private storage, the colouring
    // progress pictures among them, hold the player's work.
    for (const std::string& name : eng::PrivateStorage::List()) {
        if (!name.ends_with(".png")) continue;
        if (name == ScreenshotName || IsTimeStampedScreenName(name)) eng::PrivateStorage::Delete(name);
    }
}

}  // namespace game
